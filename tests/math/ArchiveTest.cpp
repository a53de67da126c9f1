/*
 * Round-trips SPM math values through Boost XML and binary archives, and checks the XML readers
 * and raw stream reads. SaveXml wraps a value in an element named "value", LoadXml reads it back
 * from that text, and BinaryRoundTrip writes and then reads one shared buffer. The tests check the
 * order of elements in the XML, equality after both kinds of round trip, that key rates are
 * recomputed when a track loads, that components stay as they were when the XML lacks them or
 * garbles them, and the order in which raw reads take their floats.
 */
#include "math/SPM/Archive.h"

#include "MathTestSupport.h"
#include "support/XmlText.h"

#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>
#include <boost/archive/xml_iarchive.hpp>
#include <boost/archive/xml_oarchive.hpp>
#include <cstring>
#include <memory>
#include <sstream>

using namespace SPM;

namespace
{
// The XML archive writes its closing tags when it is destroyed, so it sits in its own scope and is
// gone before out is read.
template <class T> std::string SaveXml(const T& value)
{
    std::ostringstream out;
    {
        boost::archive::xml_oarchive archive(out);
        archive << boost::serialization::make_nvp("value", value);
    }
    return out.str();
}

template <class T> T LoadXml(const std::string& text)
{
    std::istringstream in(text);
    boost::archive::xml_iarchive archive(in);
    T value;
    archive >> boost::serialization::make_nvp("value", value);
    return value;
}

// The output archive is closed before the input archive starts reading the same stream.
template <class T> T BinaryRoundTrip(const T& value)
{
    std::stringstream buffer;
    {
        boost::archive::binary_oarchive archive(buffer);
        archive << value;
    }
    boost::archive::binary_iarchive archive(buffer);
    T back;
    archive >> back;
    return back;
}

Mtx4 SampleTransform()
{
    Mtx4 m;
    m.rot.SetPitchYawRoll(10.0f, 20.0f, 30.0f);
    m.pos = {1.5f, -2.25f, 1e-7f};
    return m;
}

} // namespace

TEST(Archive, TransformXmlHoldsTheRowsThenThePosition)
{
    const std::string xml = SaveXml(SampleTransform());
    // Each element is searched for from where the previous one was found, so all of them must
    // appear in this order.
    const char* order[] = {"<rot", "<right", "<x>", "<y>", "<z>", "</right>", "<up", "<at", "</rot>", "<pos", "</pos>"};
    std::size_t at = 0;
    for (const char* element : order)
    {
        const std::size_t found = xml.find(element, at);
        ASSERT_NE(std::string::npos, found) << element << " in " << xml;
        at = found;
    }
    const Mtx4 back = LoadXml<Mtx4>(xml);
    EXPECT_FALSE(back != SampleTransform());
    EXPECT_FALSE(BinaryRoundTrip(SampleTransform()) != SampleTransform());
}

TEST(Archive, ValueTypesRoundTrip)
{
    Quat q;
    q.SetAxisAngle({1, 2, 3}, 77.0f);
    const Plane plane({0, 1, 0}, -4.5f);
    EXPECT_EQ(q, LoadXml<Quat>(SaveXml(q)));
    EXPECT_EQ(q, BinaryRoundTrip(q));
    EXPECT_EQ(plane.Normal, LoadXml<Plane>(SaveXml(plane)).Normal);
    EXPECT_EQ(plane.Distance, BinaryRoundTrip(plane).Distance);
    EXPECT_EQ(V2d(0.25f, -8), LoadXml<V2d>(SaveXml(V2d(0.25f, -8))));
    EXPECT_NE(std::string::npos, SaveXml(q).find("<ImaginaryPart"));
    EXPECT_NE(std::string::npos, SaveXml(plane).find("<Distance>"));
}

TEST(Archive, TracksRecomputeKeyRatesOnLoad)
{
    TrackLinear<V2d> track;
    track.Keys.resize(3);
    track.Keys[0].Time = 0.0f;
    track.Keys[1].Time = 0.5f;
    track.Keys[1].Value = {1, 1};
    track.Keys[2].Time = 2.0f;
    track.Keys[2].Value = {4, 1};
    track.Loop = true;
    track.Duration = 2.0f;
    std::string xml = SaveXml(track);
    EXPECT_NE(std::string::npos, xml.find("<Track_ABC"));
    // A file holding wrong rates still evaluates correctly.
    const std::string good = "<InvDeltaTime>2.000000000e+00</InvDeltaTime>";
    ASSERT_NE(std::string::npos, xml.find(good)) << xml;
    // Key 0's rate is 1 / (0.5 - 0) = 2. The saved text is overwritten with 99 before loading.
    xml.replace(xml.find(good), good.size(), "<InvDeltaTime>99</InvDeltaTime>");

    const auto back = LoadXml<TrackLinear<V2d>>(xml);
    ASSERT_EQ(3u, back.Keys.size());
    EXPECT_FLOAT_EQ(2.0f, back.Keys[0].InvDeltaTime);
    EXPECT_TRUE(back.Loop);
    V2d out;
    // Time 0.25 is halfway from key 0 at time 0 to key 1 at 0.5. Key 0's value is left unset, and
    // the expected (0.5, 0.5) puts it at the origin.
    back.Evaluate(out, 0.25f, 0);
    EXPECT_EQ(V2d(0.5f, 0.5f), out);
}

TEST(Archive, XmlReadersLeaveMissingComponents)
{
    // x is absent and z does not parse, so both keep 1, while the spaces around 2.5 are skipped.
    ZephTest::XmlText doc("<e><y> 2.5 </y><z>oops</z></e>");
    V3d v(1, 1, 1);
    EXPECT_TRUE(V3d::ReadXml(v, doc.Root()));
    EXPECT_EQ(V3d(1, 2.5f, 1), v);

    ZephTest::XmlText transform(
        "<m><rot><right><x>1</x><y>0</y><z>0</z></right><up><y>1</y></up><at><z>1</z></at></rot>"
        "<pos><x>3</x><y>-4</y><z>5e-1</z></pos></m>");
    Mtx4 m;
    EXPECT_TRUE(Mtx4::ReadXml(m, transform.Root()));
    // The up and at rows give only their diagonal entries, yet the whole rotation comes out as the
    // identity.
    ExpectNear(Mtx4(Mtx3::GetIdentity(), {3, -4, 0.5f}), m);
    // A null node still returns true.
    EXPECT_TRUE(V3d::ReadXml(v, nullptr));
}

namespace
{
struct ByteStream
{
    std::string bytes;
    std::size_t position = 0;

    // Copies at most the bytes left after position and returns how many it copied; at the end it
    // returns 0.
    std::size_t Read(void* buffer, std::size_t size)
    {
        const std::size_t n = std::min(size, bytes.size() - position);
        std::memcpy(buffer, bytes.data() + position, n);
        position += n;
        return n;
    }
};
} // namespace

TEST(Archive, RawReadsTakeRowsAndQuaternionsInOrder)
{
    const float values[13] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0.1f, 0.2f, 0.3f, 0.9f};
    ByteStream stream{std::string(reinterpret_cast<const char*>(values), sizeof values)};
    Mtx3 m;
    Quat q;
    // Mtx3::Read returns the stream, so Quat::Read continues from byte 36: nine floats of rows,
    // then four floats of the quaternion.
    Quat::Read(q, Mtx3::Read(m, stream));
    EXPECT_EQ(Mtx3({1, 2, 3}, {4, 5, 6}, {7, 8, 9}), m);
    EXPECT_EQ(Quat(0.1f, 0.2f, 0.3f, 0.9f), q);
    // All 52 bytes have been taken, so this read copies nothing, and m is expected to keep its
    // values.
    Mtx3::Read(m, stream);
    EXPECT_EQ(Mtx3({1, 2, 3}, {4, 5, 6}, {7, 8, 9}), m);
}

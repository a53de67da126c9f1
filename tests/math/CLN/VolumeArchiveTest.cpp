/*
 * Round-trips each volume kind through Boost serialization via a Volume_ABC pointer, so the
 * archive must record and restore the dynamic type. RoundTrip writes to a string stream and can
 * capture its text. It then reads a new object back into a null pointer, and ExpectSameVolume
 * compares the type and the derived geometry. The XML test also pins class names and the element
 * order of the frustum and capsule.
 */
#include "math/CLN/VolumeArchive.h"

#include "CollisionTestSupport.h"

#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>
#include <boost/archive/xml_iarchive.hpp>
#include <boost/archive/xml_oarchive.hpp>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <typeinfo>
#include <vector>

namespace
{
std::vector<CLN::Volume_ABC*> EachVolume()
{
    // Each clone is a heap object owned by the caller, and the test deletes it after its round
    // trips.
    const ShapeSet shapes;
    return {shapes.sphere.Clone(),   shapes.box.Clone(),     shapes.obox.Clone(),
            shapes.cylinder.Clone(), shapes.frustum.Clone(), shapes.capsule.Clone()};
}

template <class Out, class In> CLN::Volume_ABC* RoundTrip(CLN::Volume_ABC* volume, std::string* text = nullptr)
{
    std::stringstream stream;
    {
        Out out(stream);
        out << boost::serialization::make_nvp("Volume", volume);
    }
    if (text)
        *text = stream.str();
    CLN::Volume_ABC* loaded = nullptr;
    In in(stream);
    in >> boost::serialization::make_nvp("Volume", loaded);
    return loaded;
}

void ExpectSameVolume(const CLN::Volume_ABC& expected, const CLN::Volume_ABC& actual)
{
    ASSERT_EQ(typeid(expected), typeid(actual));
    EXPECT_EQ(expected.GetCenter(), actual.GetCenter());
    EXPECT_EQ(expected.GetSize(), actual.GetSize());
    // These exact comparisons need values that come back bit for bit equal.
    EXPECT_EQ(expected.GetBoundingSphere().SquareRadius, actual.GetBoundingSphere().SquareRadius);
    SPM::V3d min0, max0, min1, max1;
    expected.GetBounds(min0, max0);
    actual.GetBounds(min1, max1);
    EXPECT_EQ(min0, min1);
    EXPECT_EQ(max0, max1);
}

TEST(VolumeArchive, EveryVolumeThroughItsBasePointer)
{
    for (CLN::Volume_ABC* volume : EachVolume())
    {
        std::string xml;
        std::unique_ptr<CLN::Volume_ABC> fromXml(
            RoundTrip<boost::archive::xml_oarchive, boost::archive::xml_iarchive>(volume, &xml));
        ExpectSameVolume(*volume, *fromXml);
        EXPECT_NE(xml.find(std::string("class_name=\"") + "CLN::"), std::string::npos) << xml;
        EXPECT_NE(xml.find("<Volume_ABC"), std::string::npos);

        std::unique_ptr<CLN::Volume_ABC> fromBinary(
            RoundTrip<boost::archive::binary_oarchive, boost::archive::binary_iarchive>(volume));
        ExpectSameVolume(*volume, *fromBinary);
        delete volume;
    }
    // A null pointer round-trips to null.
    EXPECT_EQ((RoundTrip<boost::archive::xml_oarchive, boost::archive::xml_iarchive>(nullptr)), nullptr);
}

TEST(VolumeArchive, MemberNamesOfTheXmlForm)
{
    const ShapeSet shapes;
    std::unique_ptr<CLN::Volume_ABC> frustum(shapes.frustum.Clone());
    std::string xml;
    delete RoundTrip<boost::archive::xml_oarchive, boost::archive::xml_iarchive>(frustum.get(), &xml);
    EXPECT_NE(xml.find("class_name=\"CLN::Frustum\""), std::string::npos);
    const size_t plane = xml.find("<Plane>");
    ASSERT_NE(plane, std::string::npos) << xml;
    // The first count after <Plane> must be the one that reads 6, so the frustum's planes are
    // stored as a counted item list.
    EXPECT_EQ(xml.find("<count>6</count>", plane), xml.find("<count>", plane));
    EXPECT_NE(xml.find("<item>", plane), std::string::npos);
    EXPECT_NE(xml.find("<Normal>", plane), std::string::npos);

    std::unique_ptr<CLN::Volume_ABC> capsule(shapes.capsule.Clone());
    delete RoundTrip<boost::archive::xml_oarchive, boost::archive::xml_iarchive>(capsule.get(), &xml);
    // rfind picks the capsule's own Radius, because the bounding sphere's Radius element appears
    // earlier.
    const size_t order[] = {xml.find("<BoundingSphere"), xml.find("<Segment"), xml.find("<Origin"),
                            xml.find("<Direction"),      xml.find("<Length>"), xml.rfind("<Radius>")};
    for (size_t i = 1; i < std::size(order); ++i)
        EXPECT_LT(order[i - 1], order[i]) << xml;
}
} // namespace

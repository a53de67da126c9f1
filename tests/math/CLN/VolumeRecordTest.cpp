/*
 * Covers the binary volume record, the VolumeDesc helpers and the rigid transformation dispatcher.
 * RecordBytes builds a fixed-size record by hand in little-endian order and fills every byte it
 * does not set with 0xCD. Read parses the record through ReadBoundingVolume and checks that the
 * whole record was consumed. Further tests check that bad input leaves the caller's pointer
 * untouched and that VolumeDesc creates, sets and translates box data. The last test checks that
 * each volume kind is moved by one turn-and-shift transform, or makes Apply throw runtime_error.
 */
#include "core/SYS/Stream.h"
#include "math/CLN/RigidTransformation.h"
#include "math/CLN/VolumeDesc.h"
#include "support/MemoryStream.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <vector>

namespace
{
using SPM::V3d;

// A little-endian record written byte by byte, independent of the host's layout.
class RecordBytes
{
public:
    // Byte 0 holds the type, and bytes 2 and 3 the data size with the low byte first: 236 gives
    // 0xEC, then 0x00.
    RecordBytes(std::uint8_t type, std::uint16_t dataSize) : bytes_(CLN::VolumeDesc::kFileSize, 0xCD)
    {
        bytes_[0] = type;
        bytes_[2] = std::uint8_t(dataSize & 0xFF);
        bytes_[3] = std::uint8_t(dataSize >> 8);
    }
    RecordBytes& Float(std::size_t offset, float value)
    {
        std::uint32_t bits;
        // memcpy copies the float's bit pattern, and the shifts then emit it low byte first
        // whatever the host's order.
        std::memcpy(&bits, &value, sizeof bits);
        for (int i = 0; i < 4; ++i)
            bytes_[offset + i] = std::uint8_t(bits >> (8 * i));
        return *this;
    }
    RecordBytes& Vector(std::size_t offset, const V3d& v)
    {
        return Float(offset, v.x).Float(offset + 4, v.y).Float(offset + 8, v.z);
    }

    std::vector<std::uint8_t> bytes_;
};

using ZephTest::MemoryStream;

std::unique_ptr<CLN::Volume_ABC> Read(const RecordBytes& record)
{
    MemoryStream stream(record.bytes_);
    CLN::Volume_ABC* volume = nullptr;
    EXPECT_TRUE(CLN::ReadBoundingVolume(stream, volume));
    // Every record is consumed up to kFileSize, whatever its data size.
    EXPECT_EQ(stream.position, CLN::VolumeDesc::kFileSize);
    return std::unique_ptr<CLN::Volume_ABC>(volume);
}

TEST(VolumeRecord, EachTypeFromItsBytes)
{
    // The float at offset 20 is set to 99, so reading a stored square radius would give a wrong
    // value instead of 2² = 4.
    const auto sphere = Read(RecordBytes(0, 20).Vector(4, {1, 2, 3}).Float(16, 2.0f).Float(20, 99.0f));
    auto* s = dynamic_cast<CLN::Sphere*>(sphere.get());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Center, V3d(1, 2, 3));
    EXPECT_EQ(s->SquareRadius, 4.0f) << "recomputed, not read";

    SPM::Mtx3 turn;
    turn.SetRotationY(90.0f);
    // Offset 24 gives the half size and offsets 132, 144 and 156 the three axes; the bounding
    // radius follows as |(1,2,3)| = sqrt(14) ≈ 3.74.
    const auto obox = Read(RecordBytes(1, 236)
                               .Vector(4, {1, 0, 0})
                               .Vector(24, {1, 2, 3})
                               .Vector(132, turn.right)
                               .Vector(144, turn.up)
                               .Vector(156, turn.at));
    auto* o = dynamic_cast<CLN::OBox*>(obox.get());
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->HalfSize, V3d(1, 2, 3));
    EXPECT_EQ(o->Orientation, turn);
    EXPECT_FLOAT_EQ(o->BoundingSphere.Radius, V3d(1, 2, 3).Length());

    // Offset 4 is the centre and offset 24 the half size, so the size is twice that: (8,10,12).
    const auto aabox = Read(RecordBytes(2, 32).Vector(4, {0, 1, 0}).Vector(24, {4, 5, 6}));
    auto* b = dynamic_cast<CLN::AABox*>(aabox.get());
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetSize(), V3d(8, 10, 12));
    EXPECT_EQ(b->GetCenter(), V3d(0, 1, 0));

    // The centre is at offset 4, with the half height and the radius as the first two floats at
    // offset 24.
    const auto cylinder = Read(RecordBytes(3, 28).Vector(4, {0, 0, 5}).Vector(24, {2.0f, 0.5f, 0.0f}));
    auto* c = dynamic_cast<CLN::AACylinder*>(cylinder.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->HalfHeight, 2.0f);
    EXPECT_EQ(c->Radius, 0.5f);
    EXPECT_EQ(c->GetCenter(), V3d(0, 0, 5));
}

TEST(VolumeRecord, UnknownTypeOrShortStreamLeavesTheVolume)
{
    CLN::Sphere original({1, 1, 1}, 1.0f);
    CLN::Volume_ABC* volume = &original;
    MemoryStream unknown(RecordBytes(4, 0).bytes_);
    EXPECT_FALSE(CLN::ReadBoundingVolume(unknown, volume));
    EXPECT_EQ(volume, &original);

    MemoryStream cut(RecordBytes(0, 20).Float(16, 1.0f).bytes_);
    // Cutting the stream to 100 bytes leaves it shorter than a record, so reading fails even
    // though the type is valid.
    cut.data.resize(100);
    EXPECT_FALSE(CLN::ReadBoundingVolume(cut, volume));
    EXPECT_EQ(volume, &original);
}

TEST(VolumeRecord, CreateTranslateAndBoxData)
{
    EXPECT_FALSE(CLN::VolumeDesc::Create(4));
    EXPECT_EQ(CLN::VolumeDesc::Create(3)->DataSize, 28);
    EXPECT_EQ(CLN::VolumeDesc::Create(1)->DataSize, 236);

    CLN::VolumeDesc box = *CLN::VolumeDesc::Create(CLN::VolumeDesc::kOBox);
    // Full sizes 600, 600 and 800 give the half size (300,300,400), and corner 2 is centre plus
    // half size; the square radius is 300² + 300² + 400² = 340000.
    box.Data.SetOBox({600.0f, 600.0f, 800.0f}, SPM::Mtx3::GetIdentity(), {10.0f, 0.0f, 0.0f});
    EXPECT_EQ(box.Data.Corners[2], V3d(310.0f, 300.0f, 400.0f));
    EXPECT_EQ(box.Data.FaceNormals[1], V3d(-1.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(box.Data.SquareRadius, 300.0f * 300.0f * 2.0f + 400.0f * 400.0f);

    CLN::VolumeDesc moved;
    // Translate shifts the centre and the corners by the offset and keeps the half size.
    CLN::VolumeDesc::Translate(box, {0.0f, 5.0f, 0.0f}, moved);
    EXPECT_EQ(moved.Data.Center, V3d(10.0f, 5.0f, 0.0f));
    EXPECT_EQ(moved.Data.Corners[2], V3d(310.0f, 305.0f, 400.0f));
    EXPECT_EQ(moved.Data.HalfSize, box.Data.HalfSize);
}

TEST(RigidTransformation, MovesEachVolumeTheWayItCan)
{
    CLN::RigidTransformationDispatcher& dispatcher = CLN::RigidTransformationDispatcher::Instance();
    SPM::Mtx3 quarter;
    quarter.SetRotationZ(90.0f);
    // A quarter turn about z, then a shift of 10 in z: (1,0,0) becomes (0,1,10).
    const CLN::RigidTransformationExecutor turn(SPM::Mtx4(quarter, {0.0f, 0.0f, 10.0f}));

    const CLN::Sphere sphere({1.0f, 0.0f, 0.0f}, 0.5f);
    CLN::Sphere movedSphere = sphere;
    dispatcher.Apply(sphere, movedSphere, turn);
    EXPECT_TRUE(movedSphere.Center.IsEqualWithin({0.0f, 1.0f, 10.0f}, 1e-5f));
    EXPECT_EQ(movedSphere.Radius, 0.5f);

    CLN::Capsule capsule;
    capsule.Set(CLN::Segment({2.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, 3.0f), 0.5f);
    CLN::Capsule movedCapsule = capsule;
    dispatcher.Apply(capsule, movedCapsule, turn);
    EXPECT_EQ(movedCapsule.Segment.Origin, V3d(2.0f, 0.0f, 10.0f)) << "translated, not turned";
    // The direction still turns, from x to y.
    EXPECT_TRUE(movedCapsule.Segment.Direction.IsEqualWithin({0.0f, 1.0f, 0.0f}, 1e-6f));

    CLN::OBox obox;
    obox.Set(SPM::Mtx3::GetIdentity(), {2.0f, 4.0f, 6.0f}, {1.0f, 0.0f, 0.0f});
    CLN::OBox movedOBox = obox;
    dispatcher.Apply(obox, movedOBox, turn);
    // The box started at identity, so its orientation becomes the turn itself.
    EXPECT_EQ(movedOBox.Orientation, quarter);

    CLN::AACylinder cylinder;
    cylinder.Set({1.0f, 0.0f, 0.0f}, 2.0f, 1.0f);
    CLN::AACylinder movedCylinder = cylinder;
    dispatcher.Apply(cylinder, movedCylinder, turn);
    EXPECT_TRUE(movedCylinder.GetCenter().IsEqualWithin({0.0f, 1.0f, 10.0f}, 1e-5f));
    EXPECT_EQ(movedCylinder.HalfHeight, 1.0f);

    // A box read from a model file encloses its turned self.
    CLN::AABox box;
    box.Set({2.0f, 4.0f, 6.0f}, {1.0f, 0.0f, 0.0f});
    CLN::AABox movedBox = box;
    dispatcher.Apply(box, movedBox, turn);
    // Turning the half size (1,2,3) a quarter about z swaps x and y, giving (2,1,3).
    EXPECT_TRUE(movedBox.HalfSize.IsEqualWithin({2.0f, 1.0f, 3.0f}, 1e-5f));
    EXPECT_TRUE(movedBox.GetCenter().IsEqualWithin({0.0f, 1.0f, 10.0f}, 1e-5f));

    CLN::Frustum frustum;
    EXPECT_THROW(dispatcher.Apply(frustum, frustum, turn), std::runtime_error);
    try
    {
        // A source and destination of different kinds also throw, and the message is checked
        // exactly.
        dispatcher.Apply(sphere, movedBox, turn);
        ADD_FAILURE() << "a sphere into a box";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), "Function not found");
    }
    CLN::RigidTransformationDispatcher::Release();
}
} // namespace

/*
 * Checks the collision volumes through their shared Volume_ABC interface. A parameterised table
 * gives each shape a fixed instance, its expected size and bounds, one boundary point counted
 * inside and one point just beyond. The table test reads size, bounds, containment, containment in
 * itself and in a box, and heap copies, all through base-class calls. Two further tests cover
 * setter edge cases and the static ContainsVolume. Each shape comes from a function holding a
 * function-local static, so every case shares one instance built on first use, and the tests only
 * read it.
 */
#include "CollisionTestSupport.h"
#include "math/CLN/IntersectionTester.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace
{
using CLN::Volume_ABC;
using SPM::V3d;

// EXPECT_FLOAT_EQ allows a few units in the last place, so values computed with square roots still
// match.
void ExpectVector(const V3d& expected, const V3d& actual)
{
    EXPECT_FLOAT_EQ(expected.x, actual.x);
    EXPECT_FLOAT_EQ(expected.y, actual.y);
    EXPECT_FLOAT_EQ(expected.z, actual.z);
}

// One row of the table. make returns a reference to a static instance, so the row owns no volume
// and gtest can copy it freely.
struct VolumeCase
{
    const char* name;
    std::function<const Volume_ABC&()> make;
    V3d size;
    V3d min;
    V3d max;
    V3d inside;  // on the boundary where the volume counts it in
    V3d outside; // just beyond it
};

const CLN::Sphere& UnitSphereAt123()
{
    static const CLN::Sphere sphere({1.0f, 2.0f, 3.0f}, 1.0f);
    return sphere;
}

const CLN::AABox& Box()
{
    // An immediately invoked lambda is used because the box is filled by SetMinMax after default
    // construction, while a static const needs one initialising expression.
    static const CLN::AABox box = []
    {
        CLN::AABox b;
        b.SetMinMax({-1.0f, 0.0f, 2.0f}, {1.0f, 4.0f, 3.0f});
        return b;
    }();
    return box;
}

const CLN::OBox& TurnedBox()
{
    static const CLN::OBox box = []
    {
        CLN::OBox b;
        SPM::Mtx3 turn;
        // This is a quarter turn about y. With size {2,4,6}, the 2 along local x ends up along z
        // and the 6 along local z ends up along x, which gives the expected bounds of ±3 in x, ±2
        // in y and ±1 in z.
        turn.SetRotationY(90.0f);
        b.Set(turn, {2.0f, 4.0f, 6.0f}, {0.0f, 0.0f, 0.0f});
        return b;
    }();
    return box;
}

const CLN::AACylinder& Cylinder()
{
    static const CLN::AACylinder cylinder = []
    {
        CLN::AACylinder c;
        // The expected size {6,4,6} implies centre (0,1,0), height 4 and radius 3. The expected
        // bounds are those of its bounding sphere, not the tight box.
        c.Set({0.0f, 1.0f, 0.0f}, 4.0f, 3.0f);
        return c;
    }();
    return cylinder;
}

const CLN::Capsule& LyingCapsule()
{
    static const CLN::Capsule capsule = []
    {
        CLN::Capsule c;
        // The segment runs 4 along x from the origin with radius 1. Its bounds are those of its
        // bounding sphere, centre (2,0,0) and radius 3, and the setter test checks that sphere
        // directly.
        c.Set(CLN::Segment({0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, 4.0f), 1.0f);
        return c;
    }();
    return capsule;
}

const CLN::Frustum& BoxFrustum()
{
    // The expected bounds of ±√3 equal the half diagonal of a cube of size 2, which matches the
    // expected size {2,2,2}.
    static const CLN::Frustum frustum = MakeBoxFrustum({1.0f, 1.0f, 1.0f});
    return frustum;
}

// gtest finds this overload by argument-dependent lookup, so a failing case prints its name
// instead of raw bytes.
void PrintTo(const VolumeCase& c, std::ostream* os)
{
    *os << c.name;
}

class VolumeTable : public testing::TestWithParam<VolumeCase>
{
};

TEST_P(VolumeTable, SizeBoundsContainsAndIsInside)
{
    const VolumeCase& c = GetParam();
    const Volume_ABC& volume = c.make();
    ExpectVector(c.size, volume.GetSize());
    V3d min, max;
    volume.GetBounds(min, max);
    ExpectVector(c.min, min);
    ExpectVector(c.max, max);
    EXPECT_TRUE(volume.Contains(c.inside));
    EXPECT_FALSE(volume.Contains(c.outside));
    // The addresses are compared, so GetCenter must return a reference to the bounding sphere's
    // own Center, not to a copy.
    EXPECT_EQ(&volume.GetCenter(), &volume.GetBoundingSphere().Center);

    EXPECT_TRUE(volume.IsInside(volume));
    CLN::AABox around;
    around.SetMinMax(min, max);
    // A box spanning exactly the reported bounds must hold the volume. Lowering its top by 0.01
    // must not, so the check works right at the edge of the bounds, with no slack.
    EXPECT_TRUE(volume.IsInside(around));
    around.SetMinMax(min, max - V3d(0.0f, 0.01f, 0.0f));
    EXPECT_FALSE(volume.IsInside(around));

    // Copies are independent heap values of the same class.
    std::unique_ptr<Volume_ABC> clone(volume.Clone());
    std::unique_ptr<Volume_ABC> duplicate(volume.Duplicate());
    // typeid of a dereferenced polymorphic base gives the dynamic type, so this fails if a copy
    // comes back as another class.
    EXPECT_EQ(typeid(volume), typeid(*clone));
    EXPECT_EQ(typeid(volume), typeid(*duplicate));
    ExpectVector(volume.GetSize(), duplicate->GetSize());
    // A different address shows the clone is a separate object, and equal values show its state
    // was copied.
    EXPECT_NE(&volume.GetCenter(), &clone->GetCenter());
    ExpectVector(volume.GetCenter(), clone->GetCenter());
}

// kR is √13 ≈ 3.606, the distance from the cylinder's centre to its rim for half height 2 and
// radius 3. The cylinder's expected bounds are a cube of that half size around (0,1,0).
const float kR = V3d(0.0f, 2.0f, 3.0f).Length();

// Each case's inside point sits exactly on a surface, for example the sphere's top (1,2,4) or the
// capsule's end cap tip (5,0,0). The cylinder's outside point (2.2,1,2.2) lies within its bounds
// but 3.11 from the axis, past the radius of 3.
INSTANTIATE_TEST_SUITE_P(
    Volumes, VolumeTable,
    testing::Values(
        VolumeCase{"Sphere", UnitSphereAt123, {2, 2, 2}, {0, 1, 2}, {2, 3, 4}, {1, 2, 4}, {1, 2, 4.01f}},
        VolumeCase{"AABox", Box, {2, 4, 1}, {-1, 0, 2}, {1, 4, 3}, {1, 4, 2.5f}, {1.01f, 4, 2.5f}},
        // Turned a quarter about y: its x axis runs along -z, its z axis along x.
        VolumeCase{"OBox", TurnedBox, {2, 4, 6}, {-3, -2, -1}, {3, 2, 1}, {3, 0, 0}, {3.01f, 0, 0}},
        VolumeCase{"AACylinder", Cylinder, {6, 4, 6}, {-kR, 1 - kR, -kR}, {kR, 1 + kR, kR}, {3, 3, 0}, {2.2f, 1, 2.2f}},
        VolumeCase{"Capsule", LyingCapsule, {2, 6, 2}, {-1, -3, -3}, {5, 3, 3}, {5, 0, 0}, {5.01f, 0, 0}},
        VolumeCase{"Frustum",
                   BoxFrustum,
                   {2, 2, 2},
                   {-std::sqrt(3.0f), -std::sqrt(3.0f), -std::sqrt(3.0f)},
                   {std::sqrt(3.0f), std::sqrt(3.0f), std::sqrt(3.0f)},
                   {1, -1, 1},
                   {1, -1.01f, 1}}),
    [](const testing::TestParamInfo<VolumeCase>& info) { return std::string(info.param.name); });

// A sphere of zero radius still contains its exact centre, and nothing 0.001 away.
TEST(Volume, SettersKeepTheirInvariants)
{
    const CLN::Sphere point({1.0f, 1.0f, 1.0f}, 0.0f);
    EXPECT_TRUE(point.Contains({1.0f, 1.0f, 1.0f}));
    EXPECT_FALSE(point.Contains({1.0f, 1.0f, 1.001f}));

    CLN::AACylinder pole;
    // With height 2 and radius 0, the bounding radius is the half height, 1.
    pole.Set({}, 2.0f, 0.0f);
    EXPECT_FLOAT_EQ(pole.BoundingSphere.Radius, 1.0f);

    CLN::Segment segment;
    // Equal end points must give a zero direction and zero length rather than the result of
    // normalising a zero vector.
    segment.Set({2.0f, 2.0f, 2.0f}, {2.0f, 2.0f, 2.0f});
    ExpectVector({0.0f, 0.0f, 0.0f}, segment.Direction);
    EXPECT_EQ(segment.Length, 0.0f);
    // A 3-4-5 triangle gives length 5 and middle (0,1.5,2).
    segment.Set({0.0f, 0.0f, 0.0f}, {0.0f, 3.0f, 4.0f});
    EXPECT_NEAR(segment.Length, 5.0f, 1e-4f);
    EXPECT_TRUE(segment.GetMiddle().IsEqualWithin({0.0f, 1.5f, 2.0f}, 1e-4f));

    // Default construction leaves an OBox orientation of all zeros, not the identity, and zero
    // plane distances in a Frustum.
    const CLN::OBox fresh;
    EXPECT_EQ(fresh.Orientation, SPM::Mtx3::GetZero());
    const CLN::Frustum frustum;
    for (const SPM::Plane& plane : frustum.Plane)
        EXPECT_EQ(plane.Distance, 0.0f);

    // The radius 3 is the half length 2 plus the capsule radius 1, centred on the segment's
    // middle.
    EXPECT_FLOAT_EQ(LyingCapsule().BoundingSphere.Radius, 3.0f);
    ExpectVector({2.0f, 0.0f, 0.0f}, LyingCapsule().GetCenter());
}

TEST(Volume, ContainsVolumeTakesCentreRadiusOverlapAndBounds)
{
    EXPECT_TRUE(Volume_ABC::ContainsVolume(UnitSphereAt123(), UnitSphereAt123()));
    EXPECT_TRUE(Volume_ABC::ContainsVolume(Box(), Box()));

    CLN::AABox cell;
    // Going by these cases, the cell spans ±5 about the origin. small reaches 4.5 and fits, across
    // reaches 5.3 and fails, huge fails, and a sphere never holds the larger cell.
    cell.Set({10.0f, 10.0f, 10.0f}, {});
    const CLN::Sphere small({4.0f, 0.0f, 0.0f}, 0.5f);
    const CLN::Sphere across({4.8f, 0.0f, 0.0f}, 0.5f);
    const CLN::Sphere huge({0.0f, 0.0f, 0.0f}, 9.0f);
    EXPECT_TRUE(Volume_ABC::ContainsVolume(cell, small));
    EXPECT_FALSE(Volume_ABC::ContainsVolume(cell, across));
    EXPECT_FALSE(Volume_ABC::ContainsVolume(cell, huge));
    EXPECT_FALSE(Volume_ABC::ContainsVolume(small, cell));
}
} // namespace

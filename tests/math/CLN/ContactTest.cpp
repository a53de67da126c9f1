/*
 * Checks the contacts that IntersectionCalculator produces. Contacts dispatches a pair through
 * Accept and returns the list the pair gave. A parameterised suite over volume pairs checks that
 * each normal has unit length and each depth is positive. It also checks that the reversed pair
 * gives the negated normal, and that moving the first volume by its depth separates the pair.
 * Hand-worked cases then pin exact positions, normals and depths for each kind of shape. Two
 * randomised runs compare oriented-box overlap tests and box-box contacts against the ODE
 * reference functions.
 */
#include "../MathTestSupport.h"
#include "CollisionTestSupport.h"
#include "OdeReference.h"
#include "math/CLN/IntersectionCalculator.h"
#include "math/CLN/IntersectionTester.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <random>

namespace
{
using SPM::V3d;

// A fresh calculator for each call keeps each pair's contacts apart. Accept dispatches on the
// types of both volumes.
CLN::ContactList Contacts(const CLN::GeometricObject_ABC& a, const CLN::GeometricObject_ABC& b)
{
    CLN::IntersectionCalculator calculator;
    a.Accept(calculator, b);
    return calculator.Contacts;
}

// Contact positions and normals come out of several float steps.
constexpr float kTolerance = 1e-4f;

// These helpers build each volume through its Set method, so that a case can be written as one
// expression.
CLN::Capsule MakeCapsule(const V3d& from, const V3d& to, float radius)
{
    CLN::Segment axis;
    axis.Set(from, to);
    CLN::Capsule capsule;
    capsule.Set(axis, radius);
    return capsule;
}

CLN::AABox MakeBox(const V3d& size, const V3d& center)
{
    CLN::AABox box;
    box.Set(size, center);
    return box;
}

CLN::AACylinder MakeCylinder(const V3d& center, float height, float radius)
{
    CLN::AACylinder cylinder;
    cylinder.Set(center, height, radius);
    return cylinder;
}

// A volume pair with a shallow overlap, and how far the pair's depth pushes the first out.
struct PushCase
{
    const char* name;
    std::function<CLN::Volume_ABC*()> first;
    std::function<CLN::Volume_ABC*()> second;
    float depthShare; // cylinder pairs give half the overlap: each side moves by its half
};

void PrintTo(const PushCase& c, std::ostream* os)
{
    *os << c.name;
}

// Moving the first volume along the normal by its depth separates the pair, and the
// reversed pair gives the same contact with the normal turned round.
class PushOut : public testing::TestWithParam<PushCase>
{
};

TEST_P(PushOut, DepthAlongTheNormalSeparatesAndReversedPairNegates)
{
    const PushCase& c = GetParam();
    std::unique_ptr<CLN::Volume_ABC> first(c.first());
    std::unique_ptr<CLN::Volume_ABC> second(c.second());
    const CLN::ContactList contacts = Contacts(*first, *second);
    ASSERT_FALSE(contacts.empty());
    // The deepest contact sets how far the first volume is pushed.
    float depth = 0.0f;
    for (const CLN::Contact& contact : contacts)
    {
        EXPECT_NEAR(contact.Normal.Length(), 1.0f, 1e-3f);
        EXPECT_GT(contact.Depth, 0.0f);
        depth = std::max(depth, contact.Depth);
    }

    const CLN::ContactList reversed = Contacts(*second, *first);
    ASSERT_FALSE(reversed.empty());
    // A single contact must match its reversed contact in depth and in negated normal. With
    // several contacts, only the first normals are compared.
    if (contacts.size() == 1)
    {
        // Pairs of one type are not computed through each other: their points may differ.
        if (typeid(*first) != typeid(*second))
            ExpectNear(contacts[0].Position, reversed[0].Position, kTolerance);
        ExpectNear(-contacts[0].Normal, reversed[0].Normal, kTolerance);
        EXPECT_NEAR(contacts[0].Depth, reversed[0].Depth, 1e-4f);
    }
    else
        ExpectNear(-contacts[0].Normal, reversed[0].Normal, kTolerance);

    std::unique_ptr<CLN::Volume_ABC> moved(first->Clone());
    // GetCenter gives a const reference, which is cast away to move the clone in place. The extra
    // 0.002 goes past the depth to clear float error. For cylinders, depth / 0.5 moves by the
    // whole overlap.
    const_cast<V3d&>(moved->GetCenter()) += contacts[0].Normal * (depth / c.depthShare + 0.002f);
    if (auto* capsule = dynamic_cast<CLN::Capsule*>(moved.get()))
        capsule->Segment.Origin += contacts[0].Normal * (depth / c.depthShare + 0.002f);
    EXPECT_TRUE(Contacts(*moved, *second).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, PushOut,
    testing::Values(PushCase{"SphereSphere",
                             [] {
                                 // Worked: the centres are sqrt(1.4² + 0.2²) = sqrt 2, about
                                 // 1.414, apart, and the radii sum to 1.5, so the overlap is about
                                 // 0.086.
                                 return new CLN::Sphere({1.4f, 0.2f, 0.0f}, 0.5f);
                             },
                             [] {
                                 return new CLN::Sphere({0.0f, 0.0f, 0.0f}, 1.0f);
                             },
                             1.0f},
                    PushCase{"SphereAABox",
                             [] {
                                 return new CLN::Sphere({1.2f, 0.3f, 0.1f}, 0.5f);
                             },
                             [] {
                                 return MakeBox({2.0f, 2.0f, 2.0f}, {}).Clone();
                             },
                             1.0f},
                    PushCase{"SphereOBox",
                             [] {
                                 return new CLN::Sphere({1.2f, 1.0f, 0.1f}, 0.5f);
                             },
                             [] {
                                 return MakeOBox({}, {2.0f, 2.0f, 2.0f}, 10.0f, 30.0f, 5.0f).Clone();
                             },
                             1.0f},
                    PushCase{"SphereAACylinder",
                             [] {
                                 return new CLN::Sphere({1.2f, 0.5f, 0.3f}, 0.5f);
                             },
                             [] {
                                 return MakeCylinder({0.0f, 0.5f, 0.0f}, 2.0f, 1.0f).Clone();
                             },
                             1.0f},
                    PushCase{"SphereCapsule",
                             [] {
                                 return new CLN::Sphere({0.3f, 0.7f, 1.2f}, 0.5f);
                             },
                             [] {
                                 return MakeCapsule({-1.0f, 0.0f, 0.0f}, {1.0f, 0.5f, 0.0f}, 0.8f).Clone();
                             },
                             1.0f},
                    PushCase{"AABoxAABox",
                             [] {
                                 // The unit box spans y 0.9 to 1.9 and the size-2 box ends at y 1,
                                 // so they overlap by 0.1 along y, their smallest overlap.
                                 return MakeBox({1.0f, 1.0f, 1.0f}, {0.3f, 1.4f, 0.2f}).Clone();
                             },
                             [] {
                                 return MakeBox({2.0f, 2.0f, 2.0f}, {}).Clone();
                             },
                             1.0f},
                    PushCase{"AABoxOBox",
                             [] {
                                 return MakeBox({1.0f, 1.0f, 1.0f}, {0.3f, 1.4f, 0.2f}).Clone();
                             },
                             [] {
                                 return MakeOBox({}, {2.0f, 2.0f, 2.0f}, 0.0f, 30.0f, 0.0f).Clone();
                             },
                             1.0f},
                    PushCase{"OBoxOBox",
                             [] {
                                 return MakeOBox({1.5f, 1.2f, 0.3f}, {1.0f, 1.5f, 1.0f}, 20.0f, 10.0f, 40.0f).Clone();
                             },
                             [] {
                                 return MakeOBox({}, {2.0f, 2.0f, 2.0f}, 0.0f, 30.0f, 10.0f).Clone();
                             },
                             1.0f},
                    PushCase{"AACylinderSide",
                             [] {
                                 // Side by side, the axes are sqrt(1.5² + 0.3²), about 1.530,
                                 // apart against radii summing to 1.6, an overlap of about 0.070,
                                 // which is reported halved.
                                 return MakeCylinder({1.5f, 0.2f, 0.3f}, 2.0f, 0.6f).Clone();
                             },
                             [] { return MakeCylinder({}, 2.0f, 1.0f).Clone(); }, 0.5f},
                    PushCase{"AACylinderStacked",
                             [] {
                                 // Stacked, the heights of 2 with centres 1.8 apart overlap by
                                 // 0.2, and the reported depth is 0.1, as the cylinder test below
                                 // also expects.
                                 return MakeCylinder({0.1f, 1.8f, 0.0f}, 2.0f, 0.6f).Clone();
                             },
                             [] { return MakeCylinder({}, 2.0f, 1.0f).Clone(); }, 0.5f},
                    PushCase{"CapsuleOBox",
                             [] {
                                 return MakeCapsule({-1.0f, 1.3f, 0.0f}, {1.0f, 1.4f, 0.2f}, 0.5f).Clone();
                             },
                             [] {
                                 return MakeOBox({}, {2.0f, 2.0f, 2.0f}, 0.0f, 10.0f, 0.0f).Clone();
                             },
                             1.0f},
                    PushCase{"CapsuleAABox",
                             [] {
                                 return MakeCapsule({1.3f, -1.0f, 0.0f}, {1.4f, 1.0f, 0.2f}, 0.5f).Clone();
                             },
                             [] {
                                 return MakeBox({2.0f, 2.0f, 2.0f}, {}).Clone();
                             },
                             1.0f},
                    PushCase{"CapsuleCapsuleCrossed",
                             [] {
                                 // The first axis passes x = 0 at y 0.55, above the second axis,
                                 // against radii summing to 0.7, an overlap of about 0.15.
                                 return MakeCapsule({-1.0f, 0.5f, 0.0f}, {1.0f, 0.6f, 0.0f}, 0.3f).Clone();
                             },
                             [] {
                                 return MakeCapsule({0.0f, 0.0f, -1.0f}, {0.0f, 0.0f, 1.0f}, 0.4f).Clone();
                             },
                             1.0f},
                    PushCase{"CapsuleCapsuleParallel",
                             [] {
                                 // Parallel, the axes are 0.6 apart in y against radii summing to
                                 // 0.7, and they run side by side from x 0.5 to x 1.
                                 return MakeCapsule({0.5f, 0.6f, 0.0f}, {2.5f, 0.6f, 0.0f}, 0.3f).Clone();
                             },
                             [] {
                                 return MakeCapsule({1.0f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}, 0.4f).Clone();
                             },
                             1.0f}),
    [](const testing::TestParamInfo<PushCase>& info) { return std::string(info.param.name); });

TEST(Contact, SphereCases)
{
    const CLN::Sphere unit({0.0f, 0.0f, 0.0f}, 1.0f);
    // Radius-1 spheres 1.5 apart overlap by 0.5. The contact sits halfway, at x 0.75, and the
    // normal points from the unit sphere to the first sphere.
    auto c = Contacts(CLN::Sphere({1.5f, 0.0f, 0.0f}, 1.0f), unit);
    ASSERT_EQ(c.size(), 1u);
    ExpectNear({1.0f, 0.0f, 0.0f}, c[0].Normal, kTolerance);
    EXPECT_NEAR(c[0].Position.x, 0.75f, 1e-5f);
    EXPECT_NEAR(c[0].Depth, 0.5f, 1e-5f);

    // For concentric spheres the depth is the radius sum, 1 + 0.5 = 1.5. The normal comes out as
    // +x, since no direction separates the centres.
    c = Contacts(CLN::Sphere({}, 0.5f), unit);
    ASSERT_EQ(c.size(), 1u);
    ExpectNear({1.0f, 0.0f, 0.0f}, c[0].Normal, kTolerance);
    EXPECT_FLOAT_EQ(c[0].Depth, 1.5f);

    // A ray from inside leaves through the far side; the normal points back to the centre.
    const CLN::Segment fromInside({0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, 5.0f);
    c = Contacts(fromInside, unit);
    ASSERT_EQ(c.size(), 1u);
    ExpectNear({0.0f, 1.0f, 0.0f}, c[0].Position, kTolerance);
    ExpectNear({0.0f, -1.0f, 0.0f}, c[0].Normal, kTolerance);
    // The depth is the length along the segment to where it leaves the sphere, which is 1.
    EXPECT_NEAR(c[0].Depth, 1.0f, 1e-4f);
    const auto reversed = Contacts(unit, fromInside);
    ASSERT_EQ(reversed.size(), 1u);
    // Reversed, the normal turns to +y.
    ExpectNear({0.0f, 1.0f, 0.0f}, reversed[0].Normal, kTolerance);

    // Starting from -5, a length of 3.9 ends at -1.1, short of the surface at -1.
    EXPECT_TRUE(Contacts(CLN::Segment({-5.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, 3.9f), unit).empty())
        << "too short to reach";
}

TEST(Contact, SegmentAgainstBoxesAndTriangle)
{
    const CLN::AABox box = MakeBox({2.0f, 2.0f, 2.0f}, {});
    // The segment from x -5 at y 0.5 enters the size-2 box at its x = -1 face after 4 units, which
    // is the depth, with that face's outward normal.
    auto c = Contacts(CLN::Segment({-5.0f, 0.5f, 0.0f}, {1.0f, 0.0f, 0.0f}, 10.0f), box);
    ASSERT_EQ(c.size(), 1u);
    ExpectNear({-1.0f, 0.5f, 0.0f}, c[0].Position, kTolerance);
    ExpectNear({-1.0f, 0.0f, 0.0f}, c[0].Normal, kTolerance);
    EXPECT_NEAR(c[0].Depth, 4.0f, 1e-5f);

    // Starting from the box's centre, the segment leaves through z = 1.
    c = Contacts(CLN::Segment({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, 10.0f), box);
    ASSERT_EQ(c.size(), 1u);
    ExpectNear({0.0f, 0.0f, 1.0f}, c[0].Position, kTolerance);
    ExpectNear({0.0f, 0.0f, -1.0f}, c[0].Normal, kTolerance); // back into the box

    const CLN::OBox turned = MakeOBox({}, {2.0f, 2.0f, 2.0f}, 0.0f, 45.0f, 0.0f);
    c = Contacts(CLN::Segment({-5.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, 10.0f), turned);
    ASSERT_EQ(c.size(), 1u);
    // Turned 45 degrees about y, the box meets the segment at its edge, at x = -sqrt 2, the half
    // diagonal of a square with side 2.
    EXPECT_NEAR(c[0].Position.x, -std::sqrt(2.0f), 1e-4f);

    const CLN::Triangle floor({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 4.0f}, {4.0f, 0.0f, 0.0f});
    // Going straight down from height 2, the segment meets the floor triangle at (1, 0, 1) after 2
    // units, and the normal is the triangle's upward side.
    c = Contacts(CLN::Segment({1.0f, 2.0f, 1.0f}, {0.0f, -1.0f, 0.0f}, 5.0f), floor);
    ASSERT_EQ(c.size(), 1u);
    ExpectNear({1.0f, 0.0f, 1.0f}, c[0].Position, kTolerance);
    ExpectNear({0.0f, 1.0f, 0.0f}, c[0].Normal, kTolerance);
    EXPECT_NEAR(c[0].Depth, 2.0f, 1e-5f);
}

// A segment along the axis never crosses the side; one from inside leaves through a cap.
TEST(Contact, SegmentAlongACapsuleOrFromInsideMeetsItsCaps)
{
    const CLN::Capsule upright = MakeCapsule({0.0f, 0.0f, 0.0f}, {0.0f, 2.0f, 0.0f}, 0.5f);
    const V3d down(0.0f, -1.0f, 0.0f);

    EXPECT_TRUE(Contacts(CLN::Segment({2.0f, 5.0f, 0.0f}, down, 10.0f), upright).empty()) << "beside it";

    auto c = Contacts(CLN::Segment({0.2f, 5.0f, 0.0f}, down, 10.0f), upright);
    ASSERT_EQ(c.size(), 1u) << "from above";
    // At x 0.2, the top cap's sphere of radius 0.5 around (0, 2, 0) is reached at height 2 +
    // sqrt(0.25 - 0.04), about 2.458.
    EXPECT_NEAR(c[0].Position.y, 2.0f + std::sqrt(0.25f - 0.04f), 1e-4f);

    // From inside, out through the cap it runs to, whether or not it starts within the cap's sphere.
    for (const V3d& direction : {down, V3d(0.1f, -1.0f, 0.0f).GetNormalized()})
        for (const float height : {1.0f, 0.1f})
        {
            const CLN::Segment fromInside({0.2f, height, 0.0f}, direction, 2.0f);
            c = Contacts(fromInside, upright);
            ASSERT_EQ(c.size(), 1u) << "from inside at " << height;
            EXPECT_NEAR(V3d::SquareDistance(c[0].Position, {}), 0.25f, 1e-4f);
            EXPECT_LT(c[0].Position.y, 0.0f);
            EXPECT_GT(c[0].Normal.y, 0.0f); // back into the capsule
            EXPECT_NEAR(c[0].Depth, fromInside.GetDistanceFromOrigin(c[0].Position), 1e-4f);
        }
}

TEST(Contact, CylinderCases)
{
    const CLN::AACylinder lower = MakeCylinder({}, 2.0f, 1.0f);
    // Stacked cylinders of height 2 with centres 1.8 apart overlap by 0.2 and report half of it,
    // 0.1, with the normal pushing the upper cylinder up.
    auto c = Contacts(MakeCylinder({0.0f, 1.8f, 0.0f}, 2.0f, 1.0f), lower);
    ASSERT_EQ(c.size(), 1u);
    ExpectNear({0.0f, 1.0f, 0.0f}, c[0].Normal, kTolerance);
    EXPECT_NEAR(c[0].Depth, 0.1f, 1e-5f);

    // Coaxial cylinders overlapping along their whole height.
    c = Contacts(MakeCylinder({}, 2.0f, 0.5f), lower);
    ASSERT_EQ(c.size(), 1u);
    // For coaxial cylinders no direction separates the centres, yet the normal must still be
    // finite, of unit length and horizontal.
    EXPECT_TRUE(std::isfinite(c[0].Normal.x) && std::isfinite(c[0].Position.x));
    EXPECT_NEAR(c[0].Normal.Length(), 1.0f, 1e-4f);
    EXPECT_FLOAT_EQ(c[0].Normal.y, 0.0f);
}

TEST(Contact, SphereSunkIntoACylinderCapReachesPastTheCapPoint)
{
    // Worked by hand: depth r - |c_sph - Q|, normal from the cap point Q towards
    // the cylinder's centre, position Q + normal * depth / (r + R).
    const CLN::AACylinder cylinder = MakeCylinder({}, 4.0f, 1.0f);
    struct Case
    {
        const char* name;
        CLN::Sphere sphere;
        float depth;
        V3d normal;
        V3d position;
    };
    // Top: Q (0, 2, 0) is 0.5 below the centre, so the depth is 1 - 0.5 = 0.5 and the position is
    // 2 - 0.5 / 2 = 1.75. Bottom: Q (0, -2, 0), depth 0.5 - 0.25 = 0.25, position -2 + 0.25 / 1.5.
    // Rim: Q (1, 2, 0) is sqrt 0.13, about 0.3606, away, giving depth 0.1394 and normal (-1, -2,
    // 0) / sqrt 5.
    const Case cases[] = {
        {"top cap, centred", CLN::Sphere({0.0f, 2.5f, 0.0f}, 1.0f), 0.5f, {0.0f, -1.0f, 0.0f}, {0.0f, 1.75f, 0.0f}},
        {"bottom cap", CLN::Sphere({0.0f, -2.25f, 0.0f}, 0.5f), 0.25f, {0.0f, 1.0f, 0.0f}, {0.0f, -1.8333333f, 0.0f}},
        {"over the rim",
         CLN::Sphere({1.2f, 2.3f, 0.0f}, 0.5f),
         0.1394449f,
         {-0.4472136f, -0.8944272f, 0.0f},
         {0.9584256f, 1.9168511f, 0.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto contacts = Contacts(c.sphere, cylinder);
        ASSERT_EQ(contacts.size(), 1u);
        EXPECT_NEAR(contacts[0].Depth, c.depth, 1e-5f);
        ExpectNear(c.normal, contacts[0].Normal, kTolerance);
        ExpectNear(c.position, contacts[0].Position, kTolerance);
        const auto reversed = Contacts(cylinder, c.sphere);
        ASSERT_EQ(reversed.size(), 1u);
        EXPECT_NEAR(reversed[0].Depth, c.depth, 1e-5f);
        ExpectNear(-c.normal, reversed[0].Normal, kTolerance);
    }
    // A sphere of radius 1 at height 3.1 is 1.1 above the cap at height 2.
    EXPECT_TRUE(Contacts(CLN::Sphere({0.0f, 3.1f, 0.0f}, 1.0f), cylinder).empty()) << "clear of the cap";
}

TEST(Contact, BoxOnBoxGivesItsBottomCornersAndEdgeOnEdgeOnePoint)
{
    // The ground box's top face is at y = 0. The unit box centred at 0.45 reaches down to -0.05,
    // so each of its four bottom corners, at x and z ±0.5, is 0.05 deep.
    const CLN::AABox ground = MakeBox({4.0f, 2.0f, 4.0f}, {0.0f, -1.0f, 0.0f});
    auto c = Contacts(MakeBox({1.0f, 1.0f, 1.0f}, {0.0f, 0.45f, 0.0f}), ground);
    ASSERT_EQ(c.size(), 4u);
    // The small box's face is the reference; the points lie on the ground's face.
    for (const CLN::Contact& contact : c)
    {
        EXPECT_NEAR(contact.Position.y, 0.0f, 1e-5f);
        EXPECT_NEAR(std::fabs(contact.Position.z), 0.5f, 1e-5f);
        EXPECT_NEAR(std::fabs(contact.Position.x), 0.5f, 1e-5f);
        EXPECT_NEAR(contact.Depth, 0.05f, 1e-5f);
        ExpectNear({0.0f, 1.0f, 0.0f}, contact.Normal, kTolerance);
    }

    // Pitched 45 degrees, the ridge's top edge sits at sqrt 2. The box across it, rolled 45
    // degrees and centred at 2.8, has its bottom edge at 2.8 - sqrt 2, so the edges cross with
    // depth 2 sqrt 2 - 2.8, about 0.028.
    const CLN::OBox ridge = MakeOBox({0.0f, 0.0f, 0.0f}, {2.0f, 2.0f, 2.0f}, 45.0f, 0.0f, 0.0f);
    const CLN::OBox across = MakeOBox({0.0f, 2.8f, 0.0f}, {2.0f, 2.0f, 2.0f}, 0.0f, 0.0f, 45.0f);
    c = Contacts(across, ridge);
    ASSERT_EQ(c.size(), 1u);
    ExpectNear({0.0f, 1.0f, 0.0f}, c[0].Normal, 1e-3f);
    EXPECT_NEAR(c[0].Depth, 2.0f * std::sqrt(2.0f) - 2.8f, 1e-4f);
}

// Returns a uniform point in the cube spanning ±extent on each axis.
SPM::V3d RandomPoint(std::mt19937& random, float extent)
{
    std::uniform_real_distribution<float> d(-extent, extent);
    return {d(random), d(random), d(random)};
}

// Returns a turned box whose centre lies within ±1.2, with each size between 0.2 and 2 and each
// angle within ±180 degrees.
CLN::OBox RandomBox(std::mt19937& random)
{
    std::uniform_real_distribution<float> angle(-180.0f, 180.0f);
    std::uniform_real_distribution<float> size(0.2f, 2.0f);
    return MakeOBox(RandomPoint(random, 1.2f), {size(random), size(random), size(random)}, angle(random), angle(random),
                    angle(random));
}

// The fixed seed makes the 5000 pairs the same on every run. Any disagreement with ODE must come
// from a pair that stops intersecting once a is shrunk by 0.0001 on each half size.
TEST(OdeReference, OrientedBoxOverlapAgreesWithDBoxTouchesBox)
{
    std::mt19937 random(8);
    int overlapping = 0;
    for (int n = 0; n < 5000; ++n)
    {
        const CLN::OBox a = RandomBox(random);
        const CLN::OBox b = RandomBox(random);
        const bool ours = CLN::TestIntersection(a, b);
        if (ours != OdeBoxesTouch(OdeBox(a), OdeBox(b)))
        {
            // Only boxes within our 0.0001 tolerance of touching may differ.
            CLN::OBox smaller = a;
            smaller.HalfSize = a.HalfSize - SPM::V3d(0.0001f, 0.0001f, 0.0001f);
            EXPECT_FALSE(CLN::TestIntersection(smaller, b)) << "pair " << n;
        }
        overlapping += ours;
    }
    // These bounds on the overlap count keep the sample mixed between touching and separate pairs.
    EXPECT_GT(overlapping, 1000);
    EXPECT_LT(overlapping, 4000);
}

// For each random pair, the contact count must equal ODE's, every normal must match within 1e-3,
// and every point must match some reference point and depth, in any order.
TEST(OdeReference, BoxContactsAgreeWithDBoxBox)
{
    std::mt19937 random(16);
    int compared = 0;
    for (int n = 0; n < 3000; ++n)
    {
        const CLN::OBox a = RandomBox(random);
        const CLN::OBox b = RandomBox(random);
        dContactGeom reference[8];
        dVector3 normal;
        const int count = OdeBoxContacts(OdeBox(a), OdeBox(b), reference, normal);
        const CLN::ContactList ours = Contacts(a, b);
        ASSERT_EQ(int(ours.size()), count) << "pair " << n;
        for (const CLN::Contact& contact : ours)
        {
            ExpectNear({float(normal[0]), float(normal[1]), float(normal[2])}, contact.Normal, 1e-3f);
            // Same points in any order.
            bool found = false;
            for (int k = 0; k < count && !found; ++k)
                found =
                    contact.Position.IsEqualWithin(
                        {float(reference[k].pos[0]), float(reference[k].pos[1]), float(reference[k].pos[2])}, 1e-3f) &&
                    std::fabs(contact.Depth - float(reference[k].depth)) < 1e-3f;
            EXPECT_TRUE(found) << "pair " << n;
        }
        compared += count > 0;
    }
    // More than 500 of the 3000 pairs must have contacts for the comparison to count.
    EXPECT_GT(compared, 500);
}
} // namespace

/*
 * Checks the boolean TestIntersection overloads pair by pair, mostly at the edge of contact: where
 * one shape just touches another, just misses it, or starts inside it. StandingAgent builds the
 * upright cylinder shared by the cylinder tests, and MakeOBox comes from the test support header.
 * The last test draws random segment and box pairs. It checks that ComputeSegmentOBoxClosestPoints
 * returns a pair whose distance matches the box's own distance to the segment point and is no
 * larger than any sampled point along the segment gives.
 */
#include "CollisionTestSupport.h"
#include "math/CLN/IntersectionTester.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <random>

namespace
{
using CLN::TestIntersection;
using SPM::V3d;

CLN::AACylinder StandingAgent()
{
    CLN::AACylinder agent;
    // With centre (0,1,0), height 2 and radius 0.5, the agent spans y from 0 to 2.
    agent.Set({0.0f, 1.0f, 0.0f}, 2.0f, 0.5f);
    return agent;
}

TEST(Intersection, SphereTolerances)
{
    const CLN::Sphere a({0.0f, 0.0f, 0.0f}, 0.5f);
    // Centres 1.00004 apart, against radii that sum to 1, still count as touching while 1.0001
    // does not, so the tolerance lies between these two gaps.
    EXPECT_TRUE(TestIntersection(a, CLN::Sphere({1.00004f, 0.0f, 0.0f}, 0.5f)));
    EXPECT_FALSE(TestIntersection(a, CLN::Sphere({1.0001f, 0.0f, 0.0f}, 0.5f)));

    const V3d x(1.0f, 0.0f, 0.0f);
    const CLN::Sphere target({5.0f, 0.0f, 0.0f}, 1.0f);
    // Starting at 4.5, inside the sphere, and pointing away still counts.
    EXPECT_TRUE(TestIntersection(CLN::Segment({4.5f, 0.0f, 0.0f}, -x, 1.0f), target)) << "starts inside";
    // Stopping after 3.999 leaves the segment short of the sphere's near surface at x = 4.
    EXPECT_FALSE(TestIntersection(CLN::Segment({0.0f, 0.0f, 0.0f}, x, 3.999f), target));
    EXPECT_TRUE(TestIntersection(CLN::Segment({0.0f, 0.0f, 0.0f}, x, CLN::Segment::kUnboundedLength), target));
    // Even an unbounded segment runs only forward from its origin, so pointing away misses.
    EXPECT_FALSE(TestIntersection(CLN::Segment({0.0f, 0.0f, 0.0f}, -x, CLN::Segment::kUnboundedLength), target));
}

TEST(Intersection, BoxTolerances)
{
    CLN::AABox a, b;
    a.Set({2.0f, 2.0f, 2.0f}, {});
    b.Set({2.0f, 2.0f, 2.0f}, {2.0f, 0.0f, 0.0f});
    // Box a spans -1 to 1 and b, centred at x = 2, spans 1 to 3, so they share only the face at x
    // = 1.
    EXPECT_TRUE(TestIntersection(a, b)) << "faces touching";

    const CLN::OBox o1 = MakeOBox({}, {2.0f, 2.0f, 2.0f}, 0.0f, 30.0f, 0.0f);
    CLN::OBox o2 = o1;
    // A shift of 2 along o1's own right axis brings the faces together; 2.00005 is within the
    // tolerance and 2.001 is not.
    o2.BoundingSphere.Center = o1.Orientation.right * 2.00005f;
    EXPECT_TRUE(TestIntersection(o1, o2));
    o2.BoundingSphere.Center = o1.Orientation.right * 2.001f;
    EXPECT_FALSE(TestIntersection(o1, o2));
    // Mixed axis-aligned and oriented pairs are tested in both argument orders.
    EXPECT_TRUE(TestIntersection(a, o1));
    EXPECT_TRUE(TestIntersection(o1, a));
}

TEST(Intersection, SegmentAgainstTriangleAndBoxes)
{
    const CLN::Triangle floor({0.0f, 0.0f, 0.0f}, {4.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 4.0f});
    const V3d down(0.0f, -1.0f, 0.0f);
    // Going down from one unit above the floor, a length of 2 reaches it, 0.9 stops short, and
    // (3,_,3) lies beyond the edge x + z = 4.
    EXPECT_TRUE(TestIntersection(CLN::Segment({1.0f, 1.0f, 1.0f}, down, 2.0f), floor));
    EXPECT_FALSE(TestIntersection(CLN::Segment({1.0f, 1.0f, 1.0f}, down, 0.9f), floor));
    EXPECT_FALSE(TestIntersection(CLN::Segment({3.0f, 1.0f, 3.0f}, down, 2.0f), floor));
    EXPECT_FALSE(TestIntersection(CLN::Segment({-1.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f}, 5.0f), floor))
        << "in the triangle's plane";

    CLN::AABox box;
    box.Set({2.0f, 2.0f, 2.0f}, {});
    const CLN::OBox turned = MakeOBox({}, {2.0f, 2.0f, 2.0f}, 0.0f, 45.0f, 0.0f);
    // The segment from x 1.2 to 1.3 lies outside the axis-aligned box, whose face is at x = 1, but
    // the turned box's corner reaches sqrt(2) ≈ 1.414 along x.
    const CLN::Segment corner({1.2f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, 0.1f);
    EXPECT_FALSE(TestIntersection(corner, box));
    EXPECT_TRUE(TestIntersection(corner, turned));
}

// A standing agent is picked by a sloping ray through its body or its top cap, and not by
// one passing over its head or stopping short.
TEST(Intersection, SegmentAgainstCylinderFollowsTheSegment)
{
    const CLN::AACylinder agent = StandingAgent();
    CLN::Segment s;
    // This Set form takes two end points; the ray ends at the agent's centre.
    s.Set({-5.0f, 10.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    EXPECT_TRUE(TestIntersection(s, agent)) << "sloping through the body";
    s.Set({0.0f, 10.0f, 0.0f}, {0.0f, -10.0f, 0.0f});
    EXPECT_TRUE(TestIntersection(s, agent)) << "vertical through the middle";
    // It ends at y 2.1, just above the top cap at y 2.
    s.Set({0.2f, 10.0f, 0.0f}, {0.2f, 2.1f, 0.0f});
    EXPECT_FALSE(TestIntersection(s, agent)) << "vertical, stops above the top cap";
    // An offset of 0.6 in z keeps the whole path outside the 0.5 radius.
    s.Set({-5.0f, 10.0f, 0.6f}, {5.0f, -8.0f, 0.6f});
    EXPECT_FALSE(TestIntersection(s, agent)) << "passes beside";
    s.Set({-5.0f, 3.0f, 0.0f}, {5.0f, 3.0f, 0.0f});
    EXPECT_FALSE(TestIntersection(s, agent)) << "horizontal over the head";
    // It ends at x -1, half a unit before the side at x -0.5.
    s.Set({-5.0f, 1.0f, 0.0f}, {-1.0f, 1.0f, 0.0f});
    EXPECT_FALSE(TestIntersection(s, agent)) << "stops short";
    // Ending at x -0.4 reaches 0.1 inside, and putting the agent first covers the other argument
    // order.
    s.Set({-5.0f, 1.0f, 0.0f}, {-0.4f, 1.0f, 0.0f});
    EXPECT_TRUE(TestIntersection(agent, s));
}

TEST(Intersection, CylinderPairs)
{
    const CLN::AACylinder agent = StandingAgent();
    CLN::AACylinder other;
    other.Set({1.0f, 1.0f, 0.0f}, 2.0f, 0.5f);
    // Centres exactly two radii apart at the same height do not count, unlike the touching boxes
    // above.
    EXPECT_FALSE(TestIntersection(agent, other)) << "sides touching";
    // The other cylinder spans y 1.5 to 3.5 and sits 0.99 away, so the two overlap by 0.5 in
    // height and 0.01 in radius.
    other.Set({0.99f, 2.5f, 0.0f}, 2.0f, 0.5f);
    EXPECT_TRUE(TestIntersection(agent, other));

    EXPECT_TRUE(TestIntersection(CLN::Sphere({0.0f, 2.4f, 0.3f}, 0.5f), agent)) << "over the cap";
    // The centre is about 0.85 from the axis and 0.4 above the cap, so the rim is about 0.53 away,
    // more than the 0.5 radius.
    EXPECT_FALSE(TestIntersection(CLN::Sphere({0.6f, 2.4f, 0.6f}, 0.5f), agent)) << "beyond the cap's rim";
    EXPECT_TRUE(TestIntersection(agent, CLN::Sphere({0.9f, 1.0f, 0.0f}, 0.5f)));

    CLN::AABox crate;
    // The crate's nearest edge is at x, z (0.8, 0.8), about 1.13 from the axis.
    crate.Set({1.0f, 1.0f, 1.0f}, {1.3f, 0.5f, 1.3f});
    EXPECT_FALSE(TestIntersection(agent, crate)) << "near the corner but outside the circle";
    crate.Set({1.0f, 1.0f, 1.0f}, {0.9f, 0.5f, 0.0f});
    EXPECT_TRUE(TestIntersection(crate, agent));
}

TEST(Intersection, CapsulePairs)
{
    CLN::Capsule capsule;
    // The capsule reaches y 2.5, so a 0.5 sphere at 2.9 overlaps by 0.1 and one at 3.1 misses by
    // 0.1.
    capsule.Set(CLN::Segment({0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, 2.0f), 0.5f);
    EXPECT_TRUE(TestIntersection(CLN::Sphere({0.0f, 2.9f, 0.0f}, 0.5f), capsule));
    EXPECT_FALSE(TestIntersection(CLN::Sphere({0.0f, 3.1f, 0.0f}, 0.5f), capsule));
    CLN::Segment across;
    // At y 1 the crossing line passes 0.4 from the axis, inside the 0.5 radius, while at 0.6 it
    // passes outside.
    across.Set({-1.0f, 1.0f, 0.4f}, {1.0f, 1.0f, 0.4f});
    EXPECT_TRUE(TestIntersection(capsule, across));
    across.Set({-1.0f, 1.0f, 0.6f}, {1.0f, 1.0f, 0.6f});
    EXPECT_FALSE(TestIntersection(across, capsule));
}

TEST(Intersection, SphereAgainstBoxes)
{
    CLN::AABox box;
    box.Set({2.0f, 2.0f, 2.0f}, {});
    EXPECT_TRUE(TestIntersection(CLN::Sphere({}, 0.1f), box)) << "centre inside";
    EXPECT_TRUE(TestIntersection(CLN::Sphere({1.5f, 0.0f, 0.0f}, 0.5f), box));
    // The corner (1,1,1) is sqrt(0.75) ≈ 0.866 from (1.5,1.5,1.5), so radius 0.8 misses it and 0.9
    // reaches it.
    EXPECT_FALSE(TestIntersection(CLN::Sphere({1.5f, 1.5f, 1.5f}, 0.8f), box)) << "off the corner";
    EXPECT_TRUE(TestIntersection(box, CLN::Sphere({1.5f, 1.5f, 1.5f}, 0.9f)));
    const CLN::OBox turned = MakeOBox({}, {2.0f, 2.0f, 2.0f}, 0.0f, 45.0f, 0.0f);
    EXPECT_TRUE(TestIntersection(CLN::Sphere({1.5f, 0.0f, 0.0f}, 0.1f), turned));
    EXPECT_FALSE(TestIntersection(turned, CLN::Sphere({1.0f, 0.0f, 1.0f}, 0.4f)));
}
} // namespace

namespace
{
// Works in the box's frame: each axis adds the square of how far |local| exceeds the half size,
// and inside gives 0. For half size 1 and local (2, 0.5, -3) the result is 1 + 0 + 4 = 5.
float SquareDistanceToBox(const CLN::OBox& box, const SPM::V3d& p)
{
    const SPM::V3d d = p - box.GetCenter();
    const float local[3] = {box.Orientation.right.Dot(d), box.Orientation.up.Dot(d), box.Orientation.at.Dot(d)};
    const float half[3] = {box.HalfSize.x, box.HalfSize.y, box.HalfSize.z};
    float sum = 0.0f;
    for (int k = 0; k < 3; ++k)
    {
        const float outside = std::fabs(local[k]) - half[k];
        if (outside > 0.0f)
            sum += outside * outside;
    }
    return sum;
}

// The closest points of a segment and a box against a dense sampling of the segment.
TEST(Intersection, SegmentBoxClosestPointsAreTheClosest)
{
    std::mt19937 random(31);
    std::uniform_real_distribution<float> coordinate(-3.0f, 3.0f);
    std::uniform_real_distribution<float> angle(-180.0f, 180.0f);
    std::uniform_real_distribution<float> size(0.2f, 2.0f);
    for (int n = 0; n < 300; ++n)
    {
        const CLN::OBox box =
            MakeOBox({coordinate(random), coordinate(random), coordinate(random)},
                     {size(random), size(random), size(random)}, angle(random), angle(random), angle(random));
        CLN::Segment segment;
        segment.Set({coordinate(random), coordinate(random), coordinate(random)},
                    {coordinate(random), coordinate(random), coordinate(random)});
        V3d onSegment, onBox;
        CLN::ComputeSegmentOBoxClosestPoints(box, segment, onSegment, onBox);
        const float found = SPM::V3d::SquareDistance(onSegment, onBox);
        // The box's distance to onSegment must equal the distance of the reported pair.
        EXPECT_NEAR(found, SquareDistanceToBox(box, onSegment), 1e-3f);
        float sampled = 3.4e38f;
        // The found distance may not exceed the best of the 2001 samples and may fall below it by
        // no more than 0.01, which allows for spacing between samples.
        for (int i = 0; i <= 2000; ++i)
            sampled = std::min(
                sampled, SquareDistanceToBox(box, segment.Origin + segment.Direction * (segment.Length * i / 2000.0f)));
        EXPECT_LE(found, sampled + 1e-4f) << "pair " << n;
        EXPECT_GE(found, sampled - 0.01f) << "pair " << n;
    }
}
} // namespace

/*
 * Exercises IntersectionCalculator2D through double dispatch: Intersect calls Accept on the first
 * shape with the second, and the calculator's PointCount and Contacts are read afterwards. The
 * cases cover segments against axis-aligned rectangles, against other segments, against circles
 * and against a rectangle turned 45 degrees. Circle pairs are also tested, and their single
 * contact carries a normal and a depth. The order of the reported points is checked as well as
 * their positions.
 */
#include "math/CLN/IntersectionCalculator2D.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{
using CLN::IntersectionCalculator2D;
using SPM::V2d;

CLN::Segment2D Between(const V2d& from, const V2d& to)
{
    CLN::Segment2D segment;
    segment.Set(from, to);
    return segment;
}

IntersectionCalculator2D Intersect(const CLN::GeometricObject2D_ABC& a, const CLN::GeometricObject2D_ABC& b)
{
    IntersectionCalculator2D calculator;
    // Accept dispatches on both shapes, so swapping a and b goes through a different entry point;
    // several cases below test both orders.
    a.Accept(calculator, b);
    return calculator;
}

void ExpectPoint(const V2d& expected, const CLN::Contact2D& contact)
{
    EXPECT_NEAR(expected.x, contact.Position.x, 1e-4f);
    EXPECT_NEAR(expected.y, contact.Position.y, 1e-4f);
}

TEST(Intersection2D, SegmentAgainstAxisAlignedRectangle)
{
    const CLN::AARect rect({-1.0f, -1.0f}, {1.0f, 1.0f});
    auto c = Intersect(Between({0.0f, 0.5f}, {3.0f, 0.5f}), rect);
    ASSERT_EQ(c.PointCount, 1u);
    ExpectPoint({1.0f, 0.5f}, c.Contacts[0]);

    // Edges are walked from corner 3: top, right, bottom, left.
    c = Intersect(rect, Between({-3.0f, 0.5f}, {3.0f, 0.5f}));
    // The segment runs left to right, yet the right-edge crossing comes first, which follows the
    // edge order and not the segment's direction.
    ASSERT_EQ(c.PointCount, 2u);
    ExpectPoint({1.0f, 0.5f}, c.Contacts[0]);
    ExpectPoint({-1.0f, 0.5f}, c.Contacts[1]);
    // A vertical segment meets the top before the bottom, which agrees with both its own direction
    // and the edge order.
    c = Intersect(Between({-0.5f, 3.0f}, {-0.5f, -3.0f}), rect);
    ASSERT_EQ(c.PointCount, 2u);
    ExpectPoint({-0.5f, 1.0f}, c.Contacts[0]);
    ExpectPoint({-0.5f, -1.0f}, c.Contacts[1]);

    // A segment wholly inside crosses no edge, so no points are reported even though the shapes
    // overlap.
    EXPECT_EQ(Intersect(Between({-0.5f, 0.0f}, {0.5f, 0.0f}), rect).PointCount, 0u) << "wholly inside";
}

TEST(Intersection2D, SegmentAgainstSegment)
{
    auto c = Intersect(Between({0.0f, 0.0f}, {2.0f, 2.0f}), Between({0.0f, 2.0f}, {2.0f, 0.0f}));
    ASSERT_EQ(c.PointCount, 1u);
    ExpectPoint({1.0f, 1.0f}, c.Contacts[0]);
    EXPECT_EQ(Intersect(Between({0.0f, 0.0f}, {2.0f, 0.0f}), Between({0.0f, 1.0f}, {2.0f, 1.0f})).PointCount, 0u);

    // The second segment runs backwards, yet the overlap is reported as 1 then 3, along the first
    // segment.
    c = Intersect(Between({0.0f, 0.0f}, {4.0f, 0.0f}), Between({3.0f, 0.0f}, {1.0f, 0.0f}));
    ASSERT_EQ(c.PointCount, 2u) << "collinear overlap";
    ExpectPoint({1.0f, 0.0f}, c.Contacts[0]);
    ExpectPoint({3.0f, 0.0f}, c.Contacts[1]);
    // Segments that share only an endpoint give a single point, not two equal ones.
    c = Intersect(Between({0.0f, 0.0f}, {2.0f, 0.0f}), Between({2.0f, 0.0f}, {5.0f, 0.0f}));
    ASSERT_EQ(c.PointCount, 1u) << "end to end";
    ExpectPoint({2.0f, 0.0f}, c.Contacts[0]);
    // Collinear segments with a gap of one unit between them give nothing.
    EXPECT_EQ(Intersect(Between({0.0f, 0.0f}, {2.0f, 0.0f}), Between({3.0f, 0.0f}, {5.0f, 0.0f})).PointCount, 0u);
}

TEST(Intersection2D, CirclesAndOrientedRectangles)
{
    const CLN::Circle circle({0.0f, 0.0f}, 1.0f);
    auto c = Intersect(Between({-3.0f, 0.0f}, {3.0f, 0.0f}), circle);
    ASSERT_EQ(c.PointCount, 2u);
    ExpectPoint({-1.0f, 0.0f}, c.Contacts[0]);
    ExpectPoint({1.0f, 0.0f}, c.Contacts[1]);
    // Starting at the centre, the segment crosses the circle once, at (0,1).
    c = Intersect(circle, Between({0.0f, 0.0f}, {0.0f, 3.0f}));
    ASSERT_EQ(c.PointCount, 1u);
    ExpectPoint({0.0f, 1.0f}, c.Contacts[0]);
    // A segment wholly inside the circle yields no points, as with the rectangle.
    EXPECT_EQ(Intersect(Between({-0.5f, 0.0f}, {0.5f, 0.0f}), circle).PointCount, 0u);

    // For concentric circles of radius 2 and 1, the expected depth is the sum of the radii, 3,
    // scaled by 1.001.
    c = Intersect(CLN::Circle({0.0f, 0.0f}, 2.0f), CLN::Circle({0.0f, 0.0f}, 1.0f));
    ASSERT_EQ(c.PointCount, 1u);
    EXPECT_EQ(c.Contacts[0].Normal.x, 1.0f);
    EXPECT_FLOAT_EQ(c.Contacts[0].Depth, 3.0f * 1.001f);
    // Centres 1.5 apart with radii of 1 each overlap by 0.5; the contact sits at 0.75, halfway
    // between the centres, with the same 1.001 factor on the depth.
    c = Intersect(CLN::Circle({1.5f, 0.0f}, 1.0f), circle);
    ASSERT_EQ(c.PointCount, 1u);
    EXPECT_FLOAT_EQ(c.Contacts[0].Position.x, 0.75f);
    EXPECT_FLOAT_EQ(c.Contacts[0].Depth, 0.5f * 1.001f);

    CLN::ORect diamond;
    diamond.HalfSize = {1.0f, 1.0f};
    const float s = std::sqrt(0.5f);
    // Axes at 45 degrees with half-size 1 put the diamond's corners on the x axis at sqrt(2) ≈
    // 1.414, where the horizontal segment enters and leaves.
    diamond.Orientation[0] = {s, s};
    diamond.Orientation[1] = {-s, s};
    c = Intersect(Between({-3.0f, 0.0f}, {3.0f, 0.0f}), diamond);
    ASSERT_EQ(c.PointCount, 2u);
    ExpectPoint({-std::sqrt(2.0f), 0.0f}, c.Contacts[0]);
    ExpectPoint({std::sqrt(2.0f), 0.0f}, c.Contacts[1]);
    c = Intersect(diamond, Between({0.0f, 0.0f}, {3.0f, 0.0f}));
    ASSERT_EQ(c.PointCount, 1u);
    // A short segment inside reports nothing, and one at y = 2 passes above the top corner at y ≈
    // 1.414.
    EXPECT_EQ(Intersect(Between({-0.2f, 0.0f}, {0.2f, 0.0f}), diamond).PointCount, 0u);
    EXPECT_EQ(Intersect(Between({-3.0f, 2.0f}, {3.0f, 2.0f}), diamond).PointCount, 0u);
}
} // namespace

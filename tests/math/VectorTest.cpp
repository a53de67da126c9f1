/*
 * Tests scalar, vector and planar helpers at their thresholds: the inverse square root and its
 * cut-off, V3d length and normalising, lerp snapping to its ends, ordering and tolerance
 * comparisons, the closest point on a segment, angle and modulo helpers, the 2D signed angle,
 * octants, polygon area, point in triangle, and plane–segment intersection.
 */
#include "MathTestSupport.h"
#include "math/SPM/Planar.h"
#include "math/SPM/Plane.h"

#include <cmath>

using namespace SPM;

TEST(InvSqrt, CutOffIsStrictAtOneTenThousandth)
{
    // Inputs of 0.0001 or more give 1/sqrt(x), here 100; anything smaller, negatives included,
    // gives 0.
    EXPECT_NEAR(100.0f, InvSqrt(0.0001f), 0.001f);
    EXPECT_EQ(0.0f, InvSqrt(0.0000999f));
    EXPECT_EQ(0.0f, InvSqrt(-4.0f));
}

TEST(InvSqrt, TwoNewtonStepsAreAccurateAcrossExponents)
{
    // The tolerance scales with the true result, so this checks a relative error of 1e-5 for
    // inputs from 1e-4 to 1e20.
    for (float x : {0.0001f, 0.37f, 1.0f, 2.0f, 3.99f, 1000.0f, 123456.0f, 1e20f})
        EXPECT_NEAR(1.0 / std::sqrt(double(x)), InvSqrt(x), 1e-5 / std::sqrt(double(x))) << x;
}

TEST(V3d, ShortVectorsHaveNoLengthAndNormaliseToZero)
{
    // A length of 0.005 reads as zero and a 0.009 vector normalises to zero; NormalizeSafe gives
    // +Z for the zero vector but zero for (0.001, 0, 0).
    EXPECT_EQ(0.0f, V3d(0.005f, 0.0f, 0.0f).Length());
    EXPECT_EQ(V3d(), V3d(0.0f, 0.009f, 0.0f).Normalize());
    EXPECT_NEAR(5.0f, V3d(3.0f, 4.0f, 0.0f).Length(), 1e-5f);
    EXPECT_EQ(V3d(0.0f, 0.0f, 1.0f), V3d().NormalizeSafe());
    EXPECT_EQ(V3d(), V3d(0.001f, 0.0f, 0.0f).NormalizeSafe());
}

TEST(V3d, LerpReturnsTheEndsExactly)
{
    const V3d a(1.0f, 2.0f, 3.0f), b(-7.0f, 0.1f, 9.3f);
    // A t of 0.0001 or 0.9999 snaps exactly to the end, and a t beyond 1 gives b.
    EXPECT_EQ(a, V3d::Lerp(a, b, 0.0001f));
    EXPECT_EQ(b, V3d::Lerp(a, b, 0.9999f));
    EXPECT_EQ(b, V3d::Lerp(a, b, 2.0f));
    ExpectNear(V3d(-3.0f, 1.05f, 6.15f), V3d::Lerp(a, b, 0.5f));
}

TEST(V3d, ComparisonsAndClosestPoint)
{
    // Ordering compares x first and then y when x ties; equal vectors are not greater.
    EXPECT_TRUE(V3d(1, 0, 0) > V3d(0, 5, 5));
    EXPECT_TRUE(V3d(1, 2, 1) > V3d(1, 1, 5));
    EXPECT_FALSE(V3d(1, 1, 1) > V3d(1, 1, 1));
    EXPECT_TRUE(V3d(1, 1, 1).IsEqualWithin(V3d(1.09f, 0.91f, 1), 0.1f));
    EXPECT_FALSE(V3d(1, 1, 1).IsEqualWithin(V3d(1.5f, 1, 1), 0.5f));
    // A gap of 0.5 passes at 100000 while 0.001 fails at 1, so the allowed gap grows with the size
    // of the values.
    EXPECT_TRUE(V3d(100000, 0, 1).IsNearlyEqual(V3d(100000.5f, 0, 1)));
    EXPECT_FALSE(V3d(1, 0, 1).IsNearlyEqual(V3d(1.001f, 0, 1)));

    const V3d a(0, 0, 0), b(10, 0, 0);
    // Points beyond either end clamp to that end; points inside the span project onto it, so (4,
    // 2, 0) gives (4, 0, 0).
    EXPECT_EQ(a, ClosestPointOnSegment(a, b, V3d(-3, 2, 0)));
    EXPECT_EQ(b, ClosestPointOnSegment(a, b, V3d(13, 2, 0)));
    ExpectNear(V3d(4, 0, 0), ClosestPointOnSegment(a, b, V3d(4, 2, 0)));
}

TEST(Scalar, AnglesModuloAndTolerance)
{
    // Angles map into 0 to 360, so -30 gives 330 and 720 gives 0; Modulo(-1, 4) is 3; Clamp with
    // minimum 3 above maximum 2 returns 2; the zero tolerance lies between 1e-11 and 1e-9.
    EXPECT_FLOAT_EQ(330.0f, NormalizeAngle(-30.0f));
    EXPECT_FLOAT_EQ(0.0f, NormalizeAngle(720.0f));
    EXPECT_FLOAT_EQ(3.0f, Modulo(-1.0f, 4.0f));
    EXPECT_FLOAT_EQ(90.0f, Atan2Degrees(1.0f, 0.0f));
    EXPECT_FLOAT_EQ(2.0f, Clamp(5.0f, 3.0f, 2.0f));
    EXPECT_TRUE(IsNearlyEqual(1e-11f, 0.0f));
    EXPECT_FALSE(IsNearlyEqual(1e-9f, 0.0f));
}

TEST(Planar, SignedAngleOctantsAreaAndTriangle)
{
    // The sign is positive counter-clockwise; against a vector only 0.001 long the angle is 0.
    EXPECT_NEAR(90.0f, V2d::GetSignedAngle({1, 0}, {0, 1}), 1e-4f);
    EXPECT_NEAR(-90.0f, V2d::GetSignedAngle({0, 1}, {1, 0}), 1e-4f);
    EXPECT_EQ(0.0f, V2d::GetSignedAngle({1, 0}, {0.001f, 0}));

    // Octant 0 covers -22.5 up to 22.5, so -22.6 falls into 7 and 337.5 wraps to 0; from
    // directions, -X is 2, +X is 6 and -Y is 4.
    EXPECT_EQ(0, Octant().SetFromAngle(-22.5f).Value);
    EXPECT_EQ(7, Octant().SetFromAngle(-22.6f).Value);
    EXPECT_EQ(0, Octant().SetFromAngle(337.5f).Value);
    EXPECT_EQ(2, Octant().SetFromDirection({-1, 0}).Value);
    EXPECT_EQ(6, Octant().SetFromDirection({1, 0}).Value);
    EXPECT_EQ(4, Octant().SetFromDirection({0, -1}).Value);
    // -1 is stored as 7 and compares equal to 15.
    Octant a{-1}, b{15};
    EXPECT_TRUE(Octant::IsEqual(a, b));
    EXPECT_EQ(7, a.Value);

    // A counter-clockwise unit square gives +1, the clockwise one -1, and an empty list 0.
    EXPECT_FLOAT_EQ(1.0f, ComputeSignedArea({{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
    EXPECT_FLOAT_EQ(-1.0f, ComputeSignedArea({{0, 1}, {1, 1}, {1, 0}, {0, 0}}));
    EXPECT_EQ(0.0f, ComputeSignedArea({}));

    // A point on an edge counts as inside, vertex order does not matter, and a collinear triangle
    // reports true for (5, 5) on its line.
    EXPECT_TRUE(IsPointInTriangle2D({0.5f, 0}, {0, 0}, {1, 0}, {0, 1}));
    EXPECT_TRUE(IsPointInTriangle2D({0.2f, 0.2f}, {0, 1}, {1, 0}, {0, 0}));
    EXPECT_FALSE(IsPointInTriangle2D({1, 1}, {0, 0}, {1, 0}, {0, 1}));
    EXPECT_TRUE(IsPointInTriangle2D({5, 5}, {0, 0}, {1, 1}, {2, 2}));
}

TEST(Plane, IntersectSegmentIsIndependentOfEndpointOrder)
{
    Plane plane;
    plane.SetFromPoints({0.3f, 0.1f, 0.7f}, {1.1f, 0.9f, 0.2f}, {-0.4f, 1.3f, 0.5f});
    const V3d p0(0.123f, -2.7f, 1.9f), p1(0.77f, 3.1f, -1.3f);
    V3d forward, backward;
    // Both endpoint orders must give bit-identical points, and the point must satisfy normal · p =
    // Distance.
    ASSERT_TRUE(plane.IntersectSegment(p0, p1, forward));
    ASSERT_TRUE(plane.IntersectSegment(p1, p0, backward));
    EXPECT_EQ(forward, backward);
    EXPECT_NEAR(plane.Distance, plane.Normal.Dot(forward), 1e-5f);

    const Plane ground({0, 1, 0}, 0.0f);
    V3d out(9, 9, 9);
    // A segment parallel to the plane, or wholly on one side of it, returns false and leaves out
    // unchanged.
    EXPECT_FALSE(ground.IntersectSegment({0, 1, 0}, {5, 1, 0}, out));
    EXPECT_FALSE(ground.IntersectSegment({0, 1, 0}, {0, 2, 0}, out));
    EXPECT_EQ(V3d(9, 9, 9), out);
}

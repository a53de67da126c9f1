/*
 * Tests Frustum classification of spheres, axis-aligned boxes and volumes against its planes, and
 * tests building a frustum from a camera. MakeBoxFrustum gives known planes for the tolerance
 * cases. The four-lane FrustumBoxClassifier is checked against the scalar ClassifyBox for both a
 * camera frustum and a cube, and ClassifyVolume is checked against the visitor-based
 * TestVisibility. Random points are projected through the camera's screen matrix and compared with
 * Contains. A camera without a viewport must leave an existing frustum untouched.
 */
#include "CollisionTestSupport.h"
#include "math/CLN/VisibilityTester.h"
#include "math/SPM/Camera.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <random>

namespace
{
using CLN::Frustum;
using SPM::V3d;

TEST(Frustum, SphereClassificationTolerances)
{
    const Frustum box = MakeBoxFrustum({10.0f, 10.0f, 10.0f});
    // The cube's face is at x = 10, so a unit sphere centred at 11 just touches it, and a centre
    // at 11.001 is clear by 0.001.
    EXPECT_EQ(Frustum::ClassifySphere(box, CLN::Sphere({11.0f, 0.0f, 0.0f}, 1.0f)), CLN::kIntersecting)
        << "touching from outside";
    EXPECT_EQ(Frustum::ClassifySphere(box, CLN::Sphere({11.001f, 0.0f, 0.0f}, 1.0f)), CLN::kOutside);
    // A centre at 8.99 keeps the sphere's farthest point at 9.99, fully inside, while a centre at
    // 8.99995 reaches 9.99995 and falls within the tolerance of straddling.
    EXPECT_EQ(Frustum::ClassifySphere(box, CLN::Sphere({8.99f, 0.0f, 0.0f}, 1.0f)), CLN::kInside);
    EXPECT_EQ(Frustum::ClassifySphere(box, CLN::Sphere({8.99995f, 0.0f, 0.0f}, 1.0f)), CLN::kIntersecting);
    // The sphere straddles the x = 10 plane but lies 19 beyond the z = 10 plane, more than its
    // radius.
    EXPECT_EQ(Frustum::ClassifySphere(box, CLN::Sphere({9.5f, 0.0f, 30.0f}, 1.0f)), CLN::kOutside)
        << "a later plane turns straddling into outside";
}

TEST(Frustum, BoxClassificationByCorners)
{
    const Frustum box = MakeBoxFrustum({10.0f, 10.0f, 10.0f});
    CLN::AABox inside;
    inside.Set({18.0f, 18.0f, 18.0f}, {}); // its sphere straddles, its corners do not
    EXPECT_EQ(Frustum::ClassifyAABox(inside, box), CLN::kInside);

    // A pyramid-like frustum: a box by its sharp corner is outside two planes, never all of one.
    Frustum wedge = MakeBoxFrustum({10.0f, 10.0f, 10.0f});
    // A slanted plane replaces the first one, so a box near the cube's edge can lie beyond both
    // that plane and a side plane.
    wedge.Plane[0] = SPM::Plane(V3d(-1.0f, -1.0f, 0.0f).GetNormalized(), -5.0f);
    CLN::AABox corner;
    corner.Set({4.0f, 4.0f, 4.0f}, {4.5f, 4.5f, 0.0f});
    EXPECT_EQ(Frustum::ClassifyAABox(corner, wedge), CLN::kIntersecting);
    // Moving the box's centre out from 4.5 to 6 on x and y turns intersecting into outside.
    corner.Set({2.0f, 2.0f, 2.0f}, {6.0f, 6.0f, 0.0f});
    EXPECT_EQ(Frustum::ClassifyAABox(corner, wedge), CLN::kOutside);
    // The visitor path must reach the same corner-based answer as the direct call.
    EXPECT_EQ(CLN::TestVisibility(corner, wedge), CLN::kOutside);
}

// The four-lane classifier gives the scalar box test's answer and leaves the same cut planes, for
// boxes on every side of a camera's frustum and any subset of its planes, including boxes that
// only touch a plane.
TEST(Frustum, BoxClassifierAgreesWithTheScalarTest)
{
    SPM::Camera camera;
    camera.SetViewportSize(800, 600);
    SPM::Mtx3 turn;
    turn.SetDirAtAndUp(V3d(0.3f, -0.2f, 0.9f).GetNormalized(), {0.0f, 1.0f, 0.0f});
    camera.Node.SetLocalMatrix(SPM::Mtx4(turn, {5.0f, 3.0f, -2.0f}));
    Frustum camerasView;
    Frustum::SetFromCamera(camerasView, camera);
    const Frustum box = MakeBoxFrustum({10.0f, 10.0f, 10.0f});

    std::mt19937 random(11u);
    std::uniform_real_distribution<float> position(-300.0f, 300.0f);
    std::uniform_real_distribution<float> size(0.0f, 80.0f);
    // The same random boxes run against a turned camera frustum and the axis-aligned cube.
    for (const Frustum* frustum : {static_cast<const Frustum*>(&camerasView), &box})
    {
        const CLN::FrustumBoxClassifier classifier(*frustum);
        for (int i = 0; i < 4000; ++i)
        {
            // Every fourth box sits on the cube's face x = 10 exactly.
            const V3d half(size(random), size(random), size(random));
            // For the fourth boxes the minimum x face sits exactly on x = 10; for example, half.x
            // = 3 gives centre 13.
            const V3d center = i % 4 == 0 ? V3d(10.0f + half.x, 0.0f, 0.0f)
                                          : V3d(position(random), position(random), position(random));
            // Odd boxes test all planes, and even boxes test a random subset, passed as an in-out
            // mask that both routines may change.
            const unsigned given = i % 2 ? Frustum::kAllPlanes : unsigned(random()) & Frustum::kAllPlanes;
            unsigned scalarPlanes = given;
            unsigned lanePlanes = given;
            const int scalar = Frustum::ClassifyBox(center, half, *frustum, scalarPlanes);
            ASSERT_EQ(classifier.Classify(center, half, lanePlanes), scalar) << "box " << i;
            // The masks are compared only when the box is not outside.
            if (scalar != CLN::kOutside)
            {
                ASSERT_EQ(lanePlanes, scalarPlanes) << "box " << i;
            }
        }
    }
}

// The culling shortcut answers as the visitor does for every volume type, on every side of a plane.
TEST(Frustum, ClassifyVolumeAgreesWithTheVisitor)
{
    const ShapeSet shapes;
    // answers counts each classification value seen, indexed by that value.
    int answers[3] = {};
    for (const float half : {0.3f, 1.0f, 3.0f})
        for (float x = -4.0f; x <= 4.0f; x += 0.25f)
            for (const float y : {-1.0f, 0.05f, 0.7f})
            {
                Frustum frustum = MakeBoxFrustum({half, 1.5f * half, 2.0f * half});
                const V3d shift(x, y, 0.5f * x);
                // Every plane is offset by the shift projected onto its normal, so the box frustum
                // moves as a whole across the fixed shapes.
                for (SPM::Plane& plane : frustum.Plane)
                    plane.Distance += plane.Normal.Dot(shift);
                // Types 2 to 7 are the volumes; Segment and Triangle are not Volume_ABC shapes
                // here.
                for (int type = 2; type < 8; ++type)
                {
                    const auto& volume = static_cast<const CLN::Volume_ABC&>(shapes[type]);
                    const int expected = CLN::TestVisibility(frustum, volume);
                    EXPECT_EQ(CLN::ClassifyVolume(frustum, volume), expected) << type << " " << half << " " << x;
                    ++answers[expected];
                }
            }
    for (const int count : answers)
        EXPECT_GT(count, 50);
}

SPM::Camera MakeCamera()
{
    SPM::Camera camera;
    camera.SetViewportSize(800, 600);
    SPM::Mtx3 turn;
    turn.SetPitchYawRoll(15.0f, 40.0f, 5.0f);
    camera.Node.SetLocalMatrix(SPM::Mtx4(turn, {3.0f, 2.0f, -4.0f}));
    return camera;
}

// A point is inside the frustum exactly when the camera sees it in the unit square of
// the screen between the near and far distances.
TEST(Frustum, FromCameraHoldsWhatTheCameraSees)
{
    SPM::Camera camera = MakeCamera();
    Frustum frustum;
    Frustum::SetFromCamera(frustum, camera);
    const SPM::Mtx4 screen = camera.ComputeScreenMatrix();

    std::mt19937 random(125);
    std::uniform_real_distribution<float> coordinate(-300.0f, 300.0f);
    int inside = 0;
    int checked = 0;
    for (int n = 0; n < 20000; ++n)
    {
        const V3d p(coordinate(random), coordinate(random), coordinate(random));
        const V3d q = screen.TransformPoint(p);
        // Dividing by the depth q.z gives the screen coordinates, which must fall in the open unit
        // square.
        const float u = q.x / q.z;
        const float v = q.y / q.z;
        // Points within 0.01 of any boundary are skipped, because float error there could flip
        // either answer.
        const float margin = std::min({std::fabs(q.z - camera.Near), std::fabs(q.z - camera.Far), std::fabs(q.x),
                                       std::fabs(q.z - q.x), std::fabs(q.y), std::fabs(q.z - q.y)});
        if (margin < 0.01f)
            continue;
        const bool seen = q.z > camera.Near && q.z < camera.Far && u > 0.0f && u < 1.0f && v > 0.0f && v < 1.0f;
        EXPECT_EQ(frustum.Contains(p), seen) << p.x << " " << p.y << " " << p.z;
        inside += seen;
        ++checked;
    }
    EXPECT_GT(inside, 100);
    // At most 1000 of the 20000 points may be skipped.
    EXPECT_GT(checked, 19000);
    // A point 100 units along the camera's viewing direction must lie within the frustum's
    // bounding sphere.
    EXPECT_TRUE(frustum.BoundingSphere.Contains(camera.Node.GetWorldMatrix().pos +
                                                camera.Node.GetWorldMatrix().rot.at * 100.0f));
}

TEST(Frustum, CameraWithoutViewportLeavesTheFrustumAlone)
{
    // A default camera has no viewport size, so SetFromCamera must leave every plane and HalfSize
    // as they were.
    SPM::Camera camera;
    const Frustum before = MakeBoxFrustum({1.0f, 2.0f, 3.0f});
    Frustum frustum = before;
    Frustum::SetFromCamera(frustum, camera);
    for (int k = 0; k < 6; ++k)
    {
        EXPECT_EQ(frustum.Plane[k].Normal, before.Plane[k].Normal);
        EXPECT_EQ(frustum.Plane[k].Distance, before.Plane[k].Distance);
    }
    EXPECT_EQ(frustum.HalfSize, before.HalfSize);
}
} // namespace

/*
 * Compares Camera's projection, view and screen matrices against glm's left-handed, zero-to-one
 * depth references. It then checks pixel projection, picking rays, unprojection, frustum corners,
 * and how copying treats the scene node. ExpectSameMatrix bridges glm's column-vector layout and
 * the row-vector Matrix4x4 by reading both with the same [c][r] indices. Placement builds local
 * node matrices that the tests set on camera.Node, and the camera then works from the node's world
 * matrix. CameraPlacement is only checked for its starting state.
 */
#include "math/SPM/Camera.h"

#include "MathTestSupport.h"

#include <cmath>
#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>

using namespace SPM;

namespace
{
void ExpectSameMatrix(const glm::mat4& reference, const Matrix4x4& ours, float tolerance = 1e-5f)
{
    // glm's column c, row r for column vectors is row c, column r for row vectors.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            EXPECT_NEAR(reference[c][r], ours.m[c][r], tolerance) << c << "," << r;
}

// The rot rows come from SetDirAtAndUp and pos is the translation row, so the result places the
// camera at position, facing direction.
Mtx4 Placement(const V3d& position, const V3d& direction, const V3d& up)
{
    Mtx4 m;
    m.rot.SetDirAtAndUp(direction, up);
    m.pos = position;
    return m;
}
} // namespace

// The numbers imply a 60° vertical field, aspect 4/3, near 10 and far 250. The y scale is
// 1/tan(30°) = √3, and the x scale is √3 divided by 4/3. Depth uses far/(far−near) = 250/240 and
// −near·far/(far−near). m[2][3] = 1 copies view z into w.
TEST(Camera, NewCameraProjectsWithSixtyDegreesAndFourThirds)
{
    const Camera camera;
    const Matrix4x4 p = camera.GetProjectionMatrix();
    EXPECT_NEAR(1.7320508f / 1.3333334f, p.m[0][0], 1e-5f);
    EXPECT_NEAR(1.7320508f, p.m[1][1], 1e-5f);
    EXPECT_NEAR(250.0f / 240.0f, p.m[2][2], 1e-6f);
    EXPECT_NEAR(-10.0f * 250.0f / 240.0f, p.m[3][2], 1e-5f);
    EXPECT_EQ(1.0f, p.m[2][3]);
    EXPECT_EQ(0.0f, p.m[3][3]);
}

TEST(Camera, ProjectionsMatchLeftHandedZeroToOneProjections)
{
    Camera camera;
    // SetViewportSize replaces the aspect with 640/360, as the glm reference assumes.
    camera.Reset(75.0f, 1.0f);
    camera.SetViewportSize(640, 360);
    camera.Near = 0.5f;
    camera.Far = 900.0f;
    const float fovy = float(DegreesToRadians(75.0f));
    ExpectSameMatrix(glm::perspectiveLH_ZO(fovy, 640.0f / 360.0f, 0.5f, 900.0f), camera.GetProjectionMatrix());

    camera.Type = Camera::MirroredPerspective;
    glm::mat4 mirrored = glm::perspectiveLH_ZO(fovy, 640.0f / 360.0f, 0.5f, 900.0f);
    // The mirrored projection differs only in the sign of the x scale.
    mirrored[0][0] = -mirrored[0][0];
    ExpectSameMatrix(mirrored, camera.GetProjectionMatrix());

    camera.Type = Camera::Orthographic;
    // Orthographic spans the viewport in pixels around the origin, ±320 by ±180.
    // ScreenOrthographic swaps the x limits to 0 and −640 and runs y from 360 down to 0.
    ExpectSameMatrix(glm::orthoLH_ZO(-320.0f, 320.0f, -180.0f, 180.0f, 0.5f, 900.0f), camera.GetProjectionMatrix());
    camera.Type = Camera::ScreenOrthographic;
    ExpectSameMatrix(glm::orthoLH_ZO(0.0f, -640.0f, 360.0f, 0.0f, 0.5f, 900.0f), camera.GetProjectionMatrix());

    // An unknown projection type gives the identity.
    camera.Type = 9;
    ExpectSameMatrix(glm::mat4(1.0f), camera.GetProjectionMatrix());

    Mtx4 custom = Mtx4::GetIdentity();
    custom.pos = {1, 2, 3};
    camera.SetProjectionMatrix(custom);
    const Matrix4x4 p = camera.GetProjectionMatrix();
    EXPECT_EQ(1.0f, p.m[1][3]);
    EXPECT_EQ(0.0f, p.m[3][3]);
    EXPECT_EQ(3.0f, p.m[3][2]);
}

TEST(Camera, ViewMatrixIsLookAtWithZNegated)
{
    Camera camera;
    camera.Node.SetLocalMatrix(Placement({3, -2, 8}, {-0.4f, 0.3f, -1.0f}, {0.1f, 1.0f, 0.2f}));
    const Mtx4& world = camera.Node.GetWorldMatrix();
    const glm::vec3 eye(3, -2, 8);
    const glm::vec3 at(world.rot.at.x, world.rot.at.y, world.rot.at.z);
    const glm::vec3 up(world.rot.up.x, world.rot.up.y, world.rot.up.z);
    // Negating glm's third row turns the right-handed look-at into a view in which forward is +z.
    // That is why an unmoved camera maps world +x to view −x.
    glm::mat4 reference = glm::lookAtRH(eye, eye + at, up);
    for (int c = 0; c < 4; ++c)
        reference[c][2] = -reference[c][2];
    ExpectSameMatrix(reference, camera.GetViewMatrix().GetMatrix4x4());

    Camera identity;
    ExpectNear(V3d(-1, 0, 0), identity.GetViewMatrix().TransformPoint({1, 0, 0}));
}

TEST(Camera, ScreenMatrixProjectAndPickingRay)
{
    Camera camera;
    camera.SetViewportSize(800, 600);
    EXPECT_FLOAT_EQ(1.3333334f, camera.GetAspectRatio());
    camera.Reset(60.0f, 2.0f);
    EXPECT_FLOAT_EQ(2.0f, camera.GetAspectRatio());
    camera.SetViewportSize(800, 600);

    // The screen matrix gives homogeneous coordinates, so x/z and y/z are the normalised screen
    // position, with 0.5 at the centre.
    const Mtx4 screen = camera.ComputeScreenMatrix();
    const V3d centre = screen.TransformPoint({0, 0, 100});
    EXPECT_NEAR(0.5f, centre.x / centre.z, 1e-6f);
    EXPECT_NEAR(0.5f, centre.y / centre.z, 1e-6f);
    // Up goes up the screen (v falls) and right goes left (the mirrored x).
    EXPECT_LT(screen.TransformPoint({0, 10, 100}).y, centre.y);
    EXPECT_LT(screen.TransformPoint({10, 0, 100}).x, centre.x);

    ScreenPoint out;
    out.x = 7;
    // Project takes screen-matrix output. It marks the z values 10 and 250 with depths −1 and −2,
    // and leaves x at its earlier value 7 when it returns false.
    EXPECT_FALSE(camera.Project({0, 0, 10}, out));
    EXPECT_EQ(-1.0f, out.depth);
    EXPECT_FALSE(camera.Project({0, 0, 250}, out));
    EXPECT_EQ(-2.0f, out.depth);
    EXPECT_EQ(7.0f, out.x);
    ASSERT_TRUE(camera.Project(centre, out));
    // The centre of an 800×600 viewport is pixel (400,300).
    EXPECT_NEAR(400.0f, out.x, 1e-3f);
    EXPECT_NEAR(300.0f, out.y, 1e-3f);

    V3d direction, origin;
    // Through the inverse screen matrix, the centre pixel gives a ray along +z that starts at z
    // 10.
    camera.ComputeRay({400, 300}, Mtx4().Invert(screen), direction, origin);
    ExpectNear(V3d(0, 0, 1), direction);
    ExpectNear(V3d(0, 0, 10), origin, 1e-4f);

    // A moved camera finds the world point it sees at a pixel again.
    camera.Node.SetLocalMatrix(Placement({5, 1, -3}, {1, -0.2f, 0.4f}, {0, 1, 0}));
    const Mtx4 moved = camera.ComputeScreenMatrix();
    const V3d world(40, -3, 12);
    ASSERT_TRUE(camera.Project(moved.TransformPoint(world), out));
    // Unproject needs the screen-space z from the forward transform as well as the pixel, and it
    // recovers the world point within 1e-3.
    ExpectNear(world, camera.Unproject({out.x, out.y}, moved.TransformPoint(world).z, Mtx4().Invert(moved)), 1e-3f);
}

TEST(Camera, FrustumCornersUseTheWorldTransform)
{
    TNode parent;
    parent.SetLocalMatrix(Mtx4(Mtx3::GetIdentity(), {100, 0, 0}));
    Camera camera;
    camera.Node.SetParent(&parent);
    BoxCorners corners;
    camera.ComputeFrustumCorners(corners);
    // At near 10, the half height is 10·tan30° and the half width is that times 4/3. Corners 0 to
    // 3 circle the near plane starting at +x,+y, and the far corner at 250 is 25 times as far out.
    // The parent's x of 100 shifts every corner.
    const float hv = 10.0f * std::tan(float(DegreesToRadians(30.0f)));
    const float hh = hv * 1.3333334f;
    ExpectNear(V3d(100 + hh, hv, 10), corners[0], 1e-4f);
    ExpectNear(V3d(100 - hh, hv, 10), corners[1], 1e-4f);
    ExpectNear(V3d(100 - hh, -hv, 10), corners[2], 1e-4f);
    ExpectNear(V3d(100 + hh, -hv, 10), corners[3], 1e-4f);
    ExpectNear(V3d(100 + 25 * hh, 25 * hv, 250), corners[4], 1e-3f);

    // A copied camera's node has no parent, and the original stays the parent's only child with no
    // sibling added.
    const Camera copy = camera;
    EXPECT_EQ(nullptr, copy.Node.GetParent());
    EXPECT_EQ(&camera.Node, parent.GetFirstChild());
    EXPECT_EQ(nullptr, camera.Node.GetNextSibling());
}

TEST(CameraPlacement, StartsAtTheIdentityWithOrWithoutTarget)
{
    Camera camera;
    const V3d target(1, 2, 3);
    // With a target, the value is copied and both flags are set. With a null target, both stay
    // false, Target stays zero and Placement starts at the identity.
    const CameraPlacement aimed(&target, &camera);
    EXPECT_TRUE(aimed.HasTarget && aimed.TargetSet);
    EXPECT_EQ(target, aimed.Target);
    EXPECT_EQ(&camera, aimed.DrivenCamera);
    const CameraPlacement free(nullptr, &camera);
    EXPECT_FALSE(free.HasTarget || free.TargetSet);
    EXPECT_EQ(V3d(), free.Target);
    EXPECT_FALSE(free.Placement != Mtx4::GetIdentity());
}

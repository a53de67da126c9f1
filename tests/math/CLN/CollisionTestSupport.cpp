/*
 * Builds the shapes that the collision tests share. ShapeSet makes one overlapping volume of each
 * type around the origin and lists them in objects, in the order that operator[] indexes.
 * MakeBoxFrustum and MakeOBox build a box-shaped frustum and a turned box.
 */
#include "CollisionTestSupport.h"

ShapeSet::ShapeSet()
    : segment({-1.0f, -0.7f, -0.4f}, SPM::V3d(2.0f, 1.4f, 0.8f).GetNormalized(), 2.6f),
      triangle({-1.0f, 0.0f, -1.0f}, {1.0f, 0.0f, -1.0f}, {0.0f, 0.2f, 1.0f}), sphere({0.1f, 0.0f, 0.0f}, 0.5f),
      frustum(MakeBoxFrustum({2.0f, 2.0f, 2.0f}))
{
    box.Set({1.0f, 1.0f, 1.0f}, {0.0f, 0.1f, 0.0f});
    SPM::Mtx3 turn;
    turn.SetPitchYawRoll(10.0f, 20.0f, 30.0f);
    obox.Set(turn, {1.0f, 0.8f, 0.6f}, {0.0f, 0.0f, 0.1f});
    cylinder.Set({0.1f, 0.0f, 0.1f}, 1.0f, 0.4f);
    capsule.Set(CLN::Segment({-0.5f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, 1.0f), 0.3f);
    objects = {&segment, &triangle, &sphere, &box, &obox, &cylinder, &frustum, &capsule};
}

CLN::Frustum MakeBoxFrustum(const SPM::V3d& h)
{
    CLN::Frustum f;
    const SPM::V3d normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    const float reach[6] = {h.x, h.x, h.y, h.y, h.z, h.z};
    for (int k = 0; k < 6; ++k)
        f.Plane[k] = SPM::Plane(normals[k], -reach[k]);
    f.HalfSize = h;
    f.BoundingSphere.Set({}, h.Length());
    return f;
}

CLN::OBox MakeOBox(const SPM::V3d& center, const SPM::V3d& size, float pitch, float yaw, float roll)
{
    SPM::Mtx3 turn;
    turn.SetPitchYawRoll(pitch, yaw, roll);
    CLN::OBox box;
    box.Set(turn, size, center);
    return box;
}

#include "math/CLN/Frustum.h"

#include "math/SPM/Camera.h"

#include <cmath>

namespace CLN
{
bool Frustum::Contains(const SPM::V3d& point) const
{
    for (const SPM::Plane& plane : Plane)
        if (!(plane.Normal.Dot(point) >= plane.Distance))
            return false;
    return true;
}

int Frustum::ClassifySphere(const Frustum& frustum, const Sphere& sphere)
{
    int result = kInside;
    for (const SPM::Plane& plane : frustum.Plane)
    {
        const float s = plane.Normal.Dot(sphere.Center) - plane.Distance;
        const float reach = sphere.Radius + 0.0001f;
        if (s < -reach)
            return kOutside;
        if (s <= reach)
            result = kIntersecting;
    }
    return result;
}

int Frustum::ClassifyAABox(const AABox& box, const Frustum& frustum)
{
    const int bySphere = ClassifySphere(frustum, box.BoundingSphere);
    if (bySphere != kIntersecting)
        return bySphere;

    // The corner farthest along a plane's normal is outside only when all eight are, and
    // the nearest one is inside only when all eight are.
    const SPM::V3d& c = box.GetCenter();
    const SPM::V3d& h = box.HalfSize;
    int fullPlanes = 0;
    for (const SPM::Plane& plane : frustum.Plane)
    {
        const SPM::V3d& n = plane.Normal;
        const float s = n.Dot(c) - plane.Distance;
        const float reach = std::fabs(n.x) * h.x + std::fabs(n.y) * h.y + std::fabs(n.z) * h.z;
        if (s + reach < 0.0f)
            return kOutside;
        if (s - reach >= 0.0f)
            ++fullPlanes;
    }
    return fullPlanes == 6 ? kInside : kIntersecting;
}

void Frustum::SetFromCamera(Frustum& frustum, SPM::Camera& camera)
{
    const float width = camera.Width;
    const float height = camera.Height;
    if (width == 0.0f || height == 0.0f)
        return;

    SPM::Mtx4 inverseScreen;
    inverseScreen.Invert(camera.ComputeScreenMatrix());

    static const float kOffsets[4][2] = {{1.0f, 1.0f}, {-1.0f, 1.0f}, {-1.0f, -1.0f}, {1.0f, -1.0f}};
    SPM::V3d nearPoints[4];
    SPM::V3d farPoints[4];
    SPM::V3d min(3.4028235e38f, 3.4028235e38f, 3.4028235e38f);
    SPM::V3d max(-3.4028235e38f, -3.4028235e38f, -3.4028235e38f);
    for (int i = 0; i < 4; ++i)
    {
        const SPM::V2d pixel(width * 0.5f + kOffsets[i][0] * width * 0.5f,
                             height * 0.5f + kOffsets[i][1] * height * 0.5f);
        nearPoints[i] = camera.Unproject(pixel, camera.Near, inverseScreen);
        farPoints[i] = camera.Unproject(pixel, camera.Far, inverseScreen);
        min.Minimize(nearPoints[i]);
        max.Maximize(nearPoints[i]);
        min.Minimize(farPoints[i]);
        max.Maximize(farPoints[i]);
    }

    const SPM::V3d* n = nearPoints;
    const SPM::V3d* f = farPoints;
    // Each plane from (a, b, c) has the normal (a - c) x (b - c), pointing inwards.
    const SPM::V3d planePoints[6][3] = {{n[1], f[2], n[2]}, {n[3], f[0], n[0]}, {n[0], f[0], n[1]},
                                        {n[2], f[3], n[3]}, {n[3], n[0], n[1]}, {f[0], f[3], f[1]}};
    for (int k = 0; k < 6; ++k)
        frustum.Plane[k].SetFromPoints(planePoints[k][1], planePoints[k][0], planePoints[k][2]);

    frustum.HalfSize = (max - min) * 0.5f;
    frustum.BoundingSphere.Set(min + frustum.HalfSize, frustum.HalfSize.Length());
}
} // namespace CLN

#pragma once

#include "math/CLN/AABox.h"
#include "math/SPM/Plane.h"

#include <cmath>

namespace SPM
{
class Camera;
}

namespace CLN
{
// Classification of a volume against a frustum.
enum Visibility : int
{
    kOutside = 0,
    kInside = 1,
    kIntersecting = 2,
};

// Six planes whose normals point inwards: p is inside plane k when Normal·p >= Distance.
// HalfSize and the bounding sphere enclose the eight corners.
class Frustum final : public Volume_ABC
{
public:
    CLN_DEFINE_DISPATCH(Frustum)
    CLN_DEFINE_COPIES(Frustum)

    SPM::V3d GetSize() const override { return HalfSize * 2.0f; }
    const SPM::V3d& GetCenter() const override { return BoundingSphere.Center; }
    const Sphere& GetBoundingSphere() const override { return BoundingSphere; }
    void GetBounds(SPM::V3d& min, SPM::V3d& max) const override { BoundingSphere.GetBounds(min, max); }
    bool Contains(const SPM::V3d& point) const override;

    // The camera's current view; a camera without a viewport size leaves the frustum as it was.
    static void SetFromCamera(Frustum& frustum, SPM::Camera& camera);
    // Inline: culling calls these for every cell and element each frame.
    static int ClassifySphere(const Frustum& frustum, const Sphere& sphere);
    static int ClassifyAABox(const AABox& box, const Frustum& frustum);

    Sphere BoundingSphere;
    SPM::V3d HalfSize;
    SPM::Plane Plane[6] = {};
};

inline int Frustum::ClassifySphere(const Frustum& frustum, const Sphere& sphere)
{
    int result = kInside;
    const float reach = sphere.Radius + 0.0001f;
#pragma GCC unroll 6
    for (const SPM::Plane& plane : frustum.Plane)
    {
        const float s = plane.Normal.Dot(sphere.Center) - plane.Distance;
        if (s < -reach)
            return kOutside;
        if (s <= reach)
            result = kIntersecting;
    }
    return result;
}

inline int Frustum::ClassifyAABox(const AABox& box, const Frustum& frustum)
{
    const int bySphere = ClassifySphere(frustum, box.BoundingSphere);
    if (bySphere != kIntersecting)
        return bySphere;

    // The corner farthest along a plane's normal is outside only when all eight are, and
    // the nearest one is inside only when all eight are.
    const SPM::V3d& c = box.BoundingSphere.Center;
    const SPM::V3d& h = box.HalfSize;
    int fullPlanes = 0;
#pragma GCC unroll 6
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
} // namespace CLN

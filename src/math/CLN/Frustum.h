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
    // The same over the planes whose bits (1 << k for Plane[k]) are set in `planes`.
    static int ClassifySphere(const Frustum& frustum, const Sphere& sphere, unsigned planes);
    static int ClassifyAABox(const AABox& box, const Frustum& frustum);
    // The box test alone, over the planes whose bits (1 << k for Plane[k]) are set in `planes`;
    // unless the answer is kOutside, the planes that hold the box whole are cleared from them.
    // What a box holds lies inside those planes too, so culling hierarchies pass the rest down.
    static int ClassifyBox(const SPM::V3d& center, const SPM::V3d& halfSize, const Frustum& frustum,
                           unsigned& planes);

    Sphere BoundingSphere;
    SPM::V3d HalfSize;
    SPM::Plane Plane[6] = {};

    static constexpr unsigned kAllPlanes = 0x3Fu;
};

inline int Frustum::ClassifySphere(const Frustum& frustum, const Sphere& sphere)
{
    return ClassifySphere(frustum, sphere, kAllPlanes);
}

inline int Frustum::ClassifySphere(const Frustum& frustum, const Sphere& sphere, unsigned planes)
{
    int result = kInside;
    const float reach = sphere.Radius + 0.0001f;
#pragma GCC unroll 6
    for (unsigned k = 0; k < 6; ++k)
    {
        if (!(planes & (1u << k)))
            continue;
        const SPM::Plane& plane = frustum.Plane[k];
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

    unsigned planes = kAllPlanes;
    return ClassifyBox(box.BoundingSphere.Center, box.HalfSize, frustum, planes);
}

inline int Frustum::ClassifyBox(const SPM::V3d& center, const SPM::V3d& halfSize, const Frustum& frustum,
                                unsigned& planes)
{
    // The corner farthest along a plane's normal is outside only when all eight are, and
    // the nearest one is inside only when all eight are.
    for (unsigned left = planes; left != 0; left &= left - 1)
    {
        const unsigned k = unsigned(__builtin_ctz(left));
        const SPM::Plane& plane = frustum.Plane[k];
        const SPM::V3d& n = plane.Normal;
        const float s = n.Dot(center) - plane.Distance;
        const float reach = std::fabs(n.x) * halfSize.x + std::fabs(n.y) * halfSize.y + std::fabs(n.z) * halfSize.z;
        if (s + reach < 0.0f)
            return kOutside;
        if (s - reach >= 0.0f)
            planes &= ~(1u << k);
    }
    return planes == 0 ? kInside : kIntersecting;
}

} // namespace CLN

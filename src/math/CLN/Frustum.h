#pragma once

#include "math/CLN/AABox.h"
#include "math/SPM/Plane.h"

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
    static int ClassifySphere(const Frustum& frustum, const Sphere& sphere);
    static int ClassifyAABox(const AABox& box, const Frustum& frustum);

    Sphere BoundingSphere;
    SPM::V3d HalfSize;
    SPM::Plane Plane[6] = {};
};
} // namespace CLN

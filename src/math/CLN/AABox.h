#pragma once

#include "math/CLN/Sphere.h"
#include "math/SPM/BoxCorners.h"
#include "math/SPM/Mtx3.h"

namespace CLN
{
class AABox final : public Volume_ABC
{
public:
    CLN_DEFINE_DISPATCH(AABox)
    CLN_DEFINE_COPIES(AABox)

    SPM::V3d GetSize() const override { return HalfSize * 2.0f; }
    const SPM::V3d& GetCenter() const override { return BoundingSphere.Center; }
    const Sphere& GetBoundingSphere() const override { return BoundingSphere; }
    void GetBounds(SPM::V3d& min, SPM::V3d& max) const override;
    // Points on a face count as inside.
    bool Contains(const SPM::V3d& point) const override;

    // A zero size at the origin is the empty box.
    void Set(const SPM::V3d& size, const SPM::V3d& center);
    void SetMinMax(const SPM::V3d& min, const SPM::V3d& max);

    Sphere BoundingSphere;
    SPM::V3d HalfSize;
};

// The eight corners of a box from its three half-axis vectors (the rows of axes),
// in the corner order of SPM::BoxCorners.
void ComputeBoxCorners(const SPM::Mtx3& axes, const SPM::V3d& center, SPM::BoxCorners& corners);
void ComputeAABoxCorners(const SPM::V3d& halfSize, const SPM::V3d& center, SPM::BoxCorners& corners);
} // namespace CLN

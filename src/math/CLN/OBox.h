#pragma once

#include "math/CLN/AABox.h"

namespace CLN
{
// Orientation rows right, up, at are the box's own x, y, z axes in world space.
// A default box has an all-zero orientation.
class OBox final : public Volume_ABC
{
public:
    CLN_DEFINE_DISPATCH(OBox)
    CLN_DEFINE_COPIES(OBox)

    SPM::V3d GetSize() const override { return HalfSize * 2.0f; }
    const SPM::V3d& GetCenter() const override { return BoundingSphere.Center; }
    const Sphere& GetBoundingSphere() const override { return BoundingSphere; }
    void GetBounds(SPM::V3d& min, SPM::V3d& max) const override;
    bool Contains(const SPM::V3d& point) const override;

    void Set(const SPM::Mtx3& orientation, const SPM::V3d& size, const SPM::V3d& center);

    Sphere BoundingSphere;
    SPM::V3d HalfSize;
    SPM::Mtx3 Orientation = SPM::Mtx3::GetZero();
};

bool ComputeOBoxCorners(const SPM::Mtx3& orientation, const SPM::V3d& halfSize, const SPM::V3d& center,
                        SPM::BoxCorners& corners);
} // namespace CLN

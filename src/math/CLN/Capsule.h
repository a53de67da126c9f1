#pragma once

#include "math/CLN/Segment.h"
#include "math/CLN/Sphere.h"

namespace CLN
{
// The points within Radius of the axis Segment.
class Capsule final : public Volume_ABC
{
public:
    CLN_DEFINE_DISPATCH(Capsule)
    CLN_DEFINE_COPIES(Capsule)

    // Measured along y whatever the axis direction.
    SPM::V3d GetSize() const override { return {2.0f * Radius, 2.0f * Radius + Segment.Length, 2.0f * Radius}; }
    const SPM::V3d& GetCenter() const override { return BoundingSphere.Center; }
    const Sphere& GetBoundingSphere() const override { return BoundingSphere; }
    void GetBounds(SPM::V3d& min, SPM::V3d& max) const override { BoundingSphere.GetBounds(min, max); }
    bool Contains(const SPM::V3d& point) const override;

    void Set(const CLN::Segment& segment, float radius);

    Sphere BoundingSphere;
    CLN::Segment Segment;
    float Radius = 0.0f;
};
} // namespace CLN

/*
 * Declares a cylinder volume standing along world y, centred on its bounding sphere. GetSize spans
 * twice the radius on x and z and twice the half height on y, while the bounds come from the
 * sphere.
 */
#pragma once

#include "math/CLN/Sphere.h"

namespace CLN
{
// A cylinder standing along world y.
class AACylinder final : public Volume_ABC
{
public:
    CLN_DEFINE_DISPATCH(AACylinder)
    CLN_DEFINE_COPIES(AACylinder)

    SPM::V3d GetSize() const override { return {2.0f * Radius, 2.0f * HalfHeight, 2.0f * Radius}; }
    const SPM::V3d& GetCenter() const override { return BoundingSphere.Center; }
    const Sphere& GetBoundingSphere() const override { return BoundingSphere; }
    void GetBounds(SPM::V3d& min, SPM::V3d& max) const override { BoundingSphere.GetBounds(min, max); }
    bool Contains(const SPM::V3d& point) const override;

    void Set(const SPM::V3d& center, float height, float radius);

    Sphere BoundingSphere;
    float HalfHeight = 0.0f;
    float Radius = 0.0f;
};
} // namespace CLN

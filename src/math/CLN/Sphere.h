/*
 * A 3D sphere volume that answers the Volume_ABC queries from Center and Radius and dispatches
 * pairs as Sphere.
 */
#pragma once

#include "math/CLN/GeometricPairVisitor.h"

namespace CLN
{
// A sphere is its own bounding sphere.
class Sphere final : public Volume_ABC
{
public:
    Sphere() = default;
    // Fills SquareRadius the same way Set does, so radius 2 gives 4.
    Sphere(const SPM::V3d& center, float radius) : Center(center), Radius(radius), SquareRadius(radius * radius) {}

    CLN_DEFINE_DISPATCH(Sphere)
    CLN_DEFINE_COPIES(Sphere)

    SPM::V3d GetSize() const override { return {2.0f * Radius, 2.0f * Radius, 2.0f * Radius}; }
    const SPM::V3d& GetCenter() const override { return Center; }
    const Sphere& GetBoundingSphere() const override { return *this; }
    void GetBounds(SPM::V3d& min, SPM::V3d& max) const override;
    bool Contains(const SPM::V3d& point) const override;

    // Keeps SquareRadius equal to Radius².
    void Set(const SPM::V3d& center, float radius);

    SPM::V3d Center;
    float Radius = 0.0f;
    // Only the constructor and Set keep this equal to Radius squared; writing Radius directly
    // leaves it stale.
    float SquareRadius = 0.0f;
};
} // namespace CLN

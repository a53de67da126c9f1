#pragma once

#include "math/SPM/V3d.h"

namespace SPM
{

// The points p with Normal . p = Distance. Which side counts as inside is up to each user.
struct Plane
{
    V3d Normal;
    float Distance = 0.0f;

    constexpr Plane() = default;
    constexpr Plane(const V3d& normal, float distance) : Normal(normal), Distance(distance) {}

    Plane& SetFromPoints(const V3d& p0, const V3d& p1, const V3d& p2)
    {
        Normal = (p1 - p2).Cross(p0 - p2).Normalize();
        Distance = Normal.Dot(p2);
        return *this;
    }

    // The crossing of the segment p0-p1 with the plane. The ends are ordered first so that
    // faces sharing an edge compute bit-identical points.
    bool IntersectSegment(const V3d& p0, const V3d& p1, V3d& out) const;
};

} // namespace SPM

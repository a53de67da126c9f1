/*
 * Sphere's bounds, point test and setter, all worked from Center and the cached squared radius.
 */
#include "math/CLN/Sphere.h"

namespace CLN
{
void Sphere::GetBounds(SPM::V3d& min, SPM::V3d& max) const
{
    const SPM::V3d extent(Radius, Radius, Radius);
    min = Center - extent;
    max = Center + extent;
}

bool Sphere::Contains(const SPM::V3d& point) const
{
    // Compares squared distance with SquareRadius to skip a square root; a point exactly on the
    // surface counts as inside.
    return SPM::V3d::SquareDistance(point, Center) <= SquareRadius;
}

void Sphere::Set(const SPM::V3d& center, float radius)
{
    Center = center;
    Radius = radius;
    SquareRadius = radius * radius;
}
} // namespace CLN

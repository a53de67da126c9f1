/*
 * Containment and setup for a y-standing cylinder whose centre is its bounding sphere's centre.
 */
#include "math/CLN/AACylinder.h"

#include <cmath>

namespace CLN
{
bool AACylinder::Contains(const SPM::V3d& point) const
{
    const SPM::V3d& c = GetCenter();
    const float dx = point.x - c.x;
    const float dz = point.z - c.z;
    return std::fabs(point.y - c.y) <= HalfHeight && dx * dx + dz * dz <= Radius * Radius;
}

void AACylinder::Set(const SPM::V3d& center, float height, float radius)
{
    HalfHeight = height * 0.5f;
    Radius = radius;
    // The sphere reaches the rim corners, e.g. height 2 and radius 1 give a radius of about 1.414.
    BoundingSphere.Set(center, SPM::V3d(0.0f, HalfHeight, Radius).Length());
}
} // namespace CLN

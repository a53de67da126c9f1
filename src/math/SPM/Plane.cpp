/*
 * Intersects a segment with a plane by solving Normal . (s + d t) = Distance for the parameter t.
 */
#include "math/SPM/Plane.h"

#include <cmath>

namespace SPM
{

bool Plane::IntersectSegment(const V3d& p0, const V3d& p1, V3d& out) const
{
    const bool swap = p0 > p1;
    const V3d& s = swap ? p1 : p0;
    const V3d& e = swap ? p0 : p1;
    const V3d d = e - s;
    const float den = Normal.Dot(d);
    if (std::fabs(den) < 0.0001f)
        return false;
    const float t = (Distance - Normal.Dot(s)) / den;
    // Crossings beyond either end, t outside 0..1, are rejected.
    if (t < 0.0f || t > 1.0f)
        return false;
    out = s + d * t;
    return true;
}

} // namespace SPM

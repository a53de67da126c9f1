/*
 * Small 2D helpers. `Octant` rounds an angle to one of eight 45-degree sectors kept in 0..7.
 * `ComputeSignedArea` returns a polygon's signed area using the shoelace sum.
 * `IsPointInTriangle2D` tests the signs of three edge cross products.
 */
#include "math/SPM/Planar.h"

#include <cmath>

namespace SPM
{

namespace
{
int WrapOctant(int i)
{
    // The C++ `%` operator keeps the sign of its left operand, so -1 becomes -1 and is then
    // wrapped to 7.
    const int r = i % 8;
    return r < 0 ? r + 8 : r;
}
} // namespace

Octant& Octant::SetFromAngle(float degrees)
{
    // Rounds to the nearest sector. For example, 100° gives floor(2.72) = 2, and -30° gives
    // floor(-0.17) = -1, which wraps to 7.
    Value = WrapOctant(int(std::floor(degrees / 45.0f + 0.5f)));
    return *this;
}

Octant& Octant::SetFromDirection(const V2d& direction)
{
    return SetFromAngle(V2d::GetSignedAngle({0.0f, 1.0f}, direction));
}

bool Octant::IsEqual(Octant& a, Octant& b)
{
    // Both arguments are normalised in place, so the caller's octants are changed as well.
    a.Value = WrapOctant(a.Value);
    b.Value = WrapOctant(b.Value);
    return a.Value == b.Value;
}

float ComputeSignedArea(const std::vector<V2d>& polygon)
{
    if (polygon.empty())
        return 0.0f;
    float sum = 0.0f;
    const V2d* previous = &polygon.back();
    for (const V2d& current : polygon)
    {
        // For the unit square (0,0), (1,0), (1,1), (0,1) the sum is 2 and the area is 1. A
        // counter-clockwise order with y up gives a positive area.
        sum += previous->x * current.y - current.x * previous->y;
        previous = &current;
    }
    return sum * 0.5f;
}

bool IsPointInTriangle2D(const V2d& p, const V2d& a, const V2d& b, const V2d& c)
{
    const float d0 = (a - c).Cross(p - c);
    const float d1 = (c - b).Cross(p - b);
    const float d2 = (b - a).Cross(p - a);
    // Accepting either all non-negative or all non-positive signs handles both windings, and
    // points on an edge count as inside.
    return (d0 >= 0.0f && d1 >= 0.0f && d2 >= 0.0f) || (d0 <= 0.0f && d1 <= 0.0f && d2 <= 0.0f);
}

} // namespace SPM

/*
 * Computes the signed angle between two 2D vectors from a clamped arccosine, taking the sign from
 * the cross product's z.
 */
#include "math/SPM/V2d.h"

#include <cmath>

namespace SPM
{

float V2d::GetSignedAngle(const V2d& a, const V2d& b)
{
    const float squareB = b.SquareLength();
    if (squareB <= 0.0001f)
        return 0.0f;
    const float squareA = a.SquareLength();
    if (squareA <= 0.0001f)
        return 0.0f;
    // Clamping keeps rounding from pushing the cosine outside acos's domain.
    const float cosine = Clamp(a.Dot(b) * InvSqrt(squareA * squareB), -1.0f, 1.0f);
    const float angle = RadiansToDegrees(std::acos(cosine));
    return a.x * b.y < a.y * b.x ? -angle : angle;
}

} // namespace SPM

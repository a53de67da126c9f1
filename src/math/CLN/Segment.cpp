/*
 * Segment construction from endpoints and closest points between two segments. GetClosestPoints
 * solves for the line parameters assuming unit directions, then clamps each into its own segment.
 */
#include "math/CLN/Segment.h"

#include "math/SPM/Scalar.h"

#include <cmath>

namespace CLN
{
void Segment::Set(const SPM::V3d& from, const SPM::V3d& to)
{
    Origin = from;
    Direction = to - from;
    // The length is taken before normalising, which would otherwise make it 1.
    Length = Direction.Length();
    Direction.Normalize();
}

void Segment::GetClosestPoints(const Segment& s0, const Segment& s1, SPM::V3d& p0, SPM::V3d& p1)
{
    const SPM::V3d offset = s0.Origin - s1.Origin;
    // With unit directions the system matrix has 1 on the diagonal and a off it, so its
    // determinant is 1 - a^2.
    const float a = -s0.Direction.Dot(s1.Direction);
    const float b0 = s0.Direction.Dot(offset);
    const float b1 = -s1.Direction.Dot(offset);
    const float det = std::fabs(1.0f - a * a);
    // For nearly parallel lines, s1's origin is projected onto s0. Example: s0 from the origin
    // along x and s1 from (2,1,0) along z: b0 = -2, det = 1, so t0 = 2 and t1 = 0, giving (2,0,0)
    // and (2,1,0).
    float t0 = -b0;
    float t1 = 0.0f;
    if (det >= 0.00001f)
    {
        t0 = (a * b1 - b0) / det;
        t1 = (a * b0 - b1) / det;
    }
    t0 = SPM::Clamp(t0, 0.0f, s0.Length);
    t1 = SPM::Clamp(t1, 0.0f, s1.Length);
    p0 = s0.Origin + s0.Direction * t0;
    p1 = s1.Origin + s1.Direction * t1;
}
} // namespace CLN

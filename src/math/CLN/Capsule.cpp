/*
 * Tests a point against the capsule by its distance to the closest point of the axis segment, and
 * sets segment, radius and enclosing sphere together.
 */
#include "math/CLN/Capsule.h"

namespace CLN
{
bool Capsule::Contains(const SPM::V3d& point) const
{
    const SPM::V3d closest = SPM::ClosestPointOnSegment(Segment.Origin, Segment.GetEnd(), point);
    return SPM::V3d::SquareDistance(point, closest) <= Radius * Radius;
}

void Capsule::Set(const CLN::Segment& segment, float radius)
{
    Segment = segment;
    Radius = radius;
    // Half the segment length plus the radius reaches from the middle past either end cap.
    BoundingSphere.Set(segment.GetMiddle(), segment.Length * 0.5f + radius);
}
} // namespace CLN

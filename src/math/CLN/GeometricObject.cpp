/*
 * Containment tests for volumes: IsInside compares axis-aligned bounds, and ContainsVolume runs
 * bounding-sphere rejections before that comparison.
 */
#include "math/CLN/IntersectionTester.h"

namespace CLN
{
bool Volume_ABC::IsInside(const Volume_ABC& other) const
{
    SPM::V3d ownMin, ownMax, otherMin, otherMax;
    GetBounds(ownMin, ownMax);
    other.GetBounds(otherMin, otherMax);
    // Equal bounds pass, so a volume sharing a face with the other still counts as inside.
    return !(ownMin.x < otherMin.x || ownMin.y < otherMin.y || ownMin.z < otherMin.z || ownMax.x > otherMax.x ||
             ownMax.y > otherMax.y || ownMax.z > otherMax.z);
}

bool Volume_ABC::ContainsVolume(const Volume_ABC& container, const Volume_ABC& other)
{
    const Sphere& otherSphere = other.GetBoundingSphere();
    // Each early rejection returns false without reaching the bounds comparison.
    if (!container.Contains(otherSphere.Center))
        return false;
    if (container.GetBoundingSphere().Radius < otherSphere.Radius)
        return false;
    if (!TestIntersection(otherSphere, container))
        return false;
    return other.IsInside(container);
}
} // namespace CLN

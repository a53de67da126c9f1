/*
 * Oriented box geometry, with the centre kept as the bounding sphere's centre and the bounding
 * radius as the half diagonal. Containment projects the offset onto each orientation row, and the
 * corners come from the rows scaled by the half sizes.
 */
#include "math/CLN/OBox.h"

#include <cmath>

namespace CLN
{
void OBox::GetBounds(SPM::V3d& min, SPM::V3d& max) const
{
    SPM::BoxCorners corners;
    ComputeOBoxCorners(Orientation, HalfSize, GetCenter(), corners);
    // The axis-aligned bounds enclose all eight corners.
    SPM::ComputeBounds(corners, min, max);
}

bool OBox::Contains(const SPM::V3d& point) const
{
    const SPM::V3d d = point - GetCenter();
    // Faces count as inside.
    return std::fabs(Orientation.right.Dot(d)) <= HalfSize.x && std::fabs(Orientation.up.Dot(d)) <= HalfSize.y &&
           std::fabs(Orientation.at.Dot(d)) <= HalfSize.z;
}

void OBox::Set(const SPM::Mtx3& orientation, const SPM::V3d& size, const SPM::V3d& center)
{
    Orientation = orientation;
    HalfSize = size * 0.5f;
    // Example: size (2,2,2) gives half size (1,1,1) and a radius of sqrt 3.
    BoundingSphere.Set(center, HalfSize.Length());
}

bool ComputeOBoxCorners(const SPM::Mtx3& orientation, const SPM::V3d& halfSize, const SPM::V3d& center,
                        SPM::BoxCorners& corners)
{
    SPM::Mtx3 axes;
    axes.right = orientation.right * halfSize.x;
    axes.up = orientation.up * halfSize.y;
    axes.at = orientation.at * halfSize.z;
    ComputeBoxCorners(axes, center, corners);
    // Always true.
    return true;
}
} // namespace CLN

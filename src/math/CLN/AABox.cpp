/*
 * A box is held as a half size plus a bounding sphere whose centre is the box centre; bounds,
 * containment and both setters work from those two. The corner helpers build eight corners from
 * three half-axis vectors.
 */
#include "math/CLN/AABox.h"

namespace CLN
{
void AABox::GetBounds(SPM::V3d& min, SPM::V3d& max) const
{
    min = GetCenter() - HalfSize;
    max = GetCenter() + HalfSize;
}

bool AABox::Contains(const SPM::V3d& point) const
{
    SPM::V3d min, max;
    GetBounds(min, max);
    return min.x <= point.x && point.x <= max.x && min.y <= point.y && point.y <= max.y && min.z <= point.z &&
           point.z <= max.z;
}

void AABox::Set(const SPM::V3d& size, const SPM::V3d& center)
{
    // The sphere's radius is the half-diagonal, e.g. size (2, 2, 2) gives half (1, 1, 1) and a
    // radius of about 1.732.
    HalfSize = size * 0.5f;
    BoundingSphere.Set(center, HalfSize.Length());
}

void AABox::SetMinMax(const SPM::V3d& min, const SPM::V3d& max)
{
    HalfSize = (max - min) * 0.5f;
    // The centre is min plus the half size, e.g. min (0, 0, 0) and max (4, 2, 0) give centre (2,
    // 1, 0).
    BoundingSphere.Set(min + HalfSize, HalfSize.Length());
}

void ComputeBoxCorners(const SPM::Mtx3& axes, const SPM::V3d& center, SPM::BoxCorners& corners)
{
    const SPM::V3d& a0 = axes.right;
    const SPM::V3d& a1 = axes.up;
    for (int side = 0; side < 2; ++side)
    {
        // Side 0 is the +at face and fills corners 0 to 3; side 1 is the -at face and fills 4 to
        // 7.
        const SPM::V3d face = side == 0 ? center + axes.at : center - axes.at;
        corners[4 * side + 0] = face + (-a0 - a1);
        corners[4 * side + 1] = face + (-a0 + a1);
        corners[4 * side + 2] = face + (a0 + a1);
        corners[4 * side + 3] = face + (a0 - a1);
    }
}

void ComputeAABoxCorners(const SPM::V3d& halfSize, const SPM::V3d& center, SPM::BoxCorners& corners)
{
    SPM::Mtx3 axes;
    // Axis-aligned, so each half-axis is the half size along one world axis.
    axes.right = {halfSize.x, 0.0f, 0.0f};
    axes.up = {0.0f, halfSize.y, 0.0f};
    axes.at = {0.0f, 0.0f, halfSize.z};
    ComputeBoxCorners(axes, center, corners);
}
} // namespace CLN

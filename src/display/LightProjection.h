#pragma once

#include "math/SPM/Mtx4.h"
#include "math/SPM/V3d.h"

#include <vector>

namespace DPY
{
// The left-handed off-centre orthographic projection of the box (Direct3D's layout:
// row vectors, depth 0..1 from minimum.z to maximum.z).
SPM::Matrix4x4 OrthoOffCenter(const SPM::V3d& minimum, const SPM::V3d& maximum);
// The corners of the points' bounds; with no points the minimum stays at the largest float and
// the maximum at its negative.
inline void ComputePointBounds(const std::vector<SPM::V3d>& points, SPM::V3d& minimum, SPM::V3d& maximum)
{
    SPM::ComputeBounds(points, minimum, maximum);
}
} // namespace DPY

#pragma once

#include "math/SPM/V3d.h"

#include <array>

namespace SPM
{

// Corners 0..3 on one face and 4..7 on the opposite face in the same order;
// for a view frustum 0..3 lie on the near plane.
using BoxCorners = std::array<V3d, 8>;

} // namespace SPM

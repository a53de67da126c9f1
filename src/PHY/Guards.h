#pragma once

// ODE ends the process on a value it cannot take, so every value that comes from a
// script or a data file is checked here before it reaches ODE.

#include "math/SPM/Mtx4.h"
#include "math/SPM/V3d.h"

#include <cmath>

namespace PHY
{
inline bool IsFinite(float value)
{
    return std::isfinite(value);
}
inline bool IsFinite(const SPM::V3d& v)
{
    return IsFinite(v.x) && IsFinite(v.y) && IsFinite(v.z);
}
inline bool IsFinite(const SPM::Mtx4& m)
{
    return IsFinite(m.rot.right) && IsFinite(m.rot.up) && IsFinite(m.rot.at) && IsFinite(m.pos);
}
// A direction ODE can normalise: finite and not the zero vector.
inline bool IsUsableDirection(const SPM::V3d& v)
{
    return IsFinite(v) && !(v.x == 0.0f && v.y == 0.0f && v.z == 0.0f);
}
} // namespace PHY

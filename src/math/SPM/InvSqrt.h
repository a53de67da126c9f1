#pragma once

#include <cmath>

namespace SPM
{

// 1/sqrt(x), which the hardware answers in a few cycles and which vectorises. Below 0.0001 the
// result is 0, which makes every length under 0.01 exactly 0 and every normalisation of such a
// vector the zero vector.
inline float InvSqrt(float x)
{
    return x < 0.0001f ? 0.0f : 1.0f / std::sqrt(x);
}

inline float Sqrt(float x)
{
    return x * InvSqrt(x);
}

} // namespace SPM

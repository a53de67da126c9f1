#pragma once

#include <algorithm>
#include <cmath>

namespace SPM
{

// 2*pi is kept in single precision; the division by 360 happens in double precision.
inline constexpr float kTwoPi = 6.2831855f;
inline constexpr double kDegreesToRadians = double(kTwoPi) / 360.0;
inline constexpr double kRadiansToDegrees = 360.0 / double(kTwoPi);

inline double DegreesToRadians(double degrees)
{
    return degrees * kDegreesToRadians;
}

inline float RadiansToDegrees(double radians)
{
    return float(radians * kRadiansToDegrees);
}

inline float Clamp(float value, float low, float high)
{
    return std::min(std::max(value, low), high);
}

inline float Modulo(float a, float b)
{
    const float r = std::fmod(a, b);
    return r < 0.0f ? r + b : r;
}

inline float Atan2Degrees(float y, float x)
{
    return RadiansToDegrees(std::atan2(y, x));
}

// The angle in [0, 360).
inline float NormalizeAngle(float angle)
{
    return Modulo(angle, 360.0f);
}

// Relative to the second argument.
inline bool IsNearlyEqual(float a, float b)
{
    const float d = b == 0.0f ? 0.00001f : b;
    return std::fabs((a - b) / d) <= 0.00001f;
}

// Raw floats through a stream's Read (buffer, size), one 4-byte read each; false on a short read.
template <class Stream> bool ReadFloats(Stream& stream, float* out, int count)
{
    static_assert(sizeof(float) == 4, "files hold 4-byte floats");
    for (int i = 0; i < count; ++i)
        if (stream.Read(&out[i], sizeof(float)) != sizeof(float))
            return false;
    return true;
}

// The ends are returned exactly so that tracks hold their key values.
template <class T> T LerpWithExactEnds(const T& a, const T& b, float t)
{
    if (t <= 0.0001f)
        return a;
    if (t >= 0.9999f)
        return b;
    return a + (b - a) * t;
}

} // namespace SPM

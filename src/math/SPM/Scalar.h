#pragma once

// SPM conventions
// - Row vectors: p' = p * M. A Mtx3's rows (right, up, at) are the images of the x, y and z axes,
//   so a product applies its left factor first. A Mtx4 adds pos after its rotation and converts
//   to Direct3D's layout with the translation in row 3.
// - Frames: y is up and a camera looks along its at row. The view transform
//   (Mtx4::ComputeViewMatrix) mirrors x into Direct3D's left-handed view space (x right, y up,
//   z forward) and the projections are left-handed with depth 0..1, so on screen the world frame
//   is right-handed: looking along +z, +x lies to the left.
// - Positive rotation about z turns x toward y, about x turns y toward z, about y turns z toward x.
// - Angles are in degrees: Mtx3::SetRotationX/Y/Z, Set/GetPitchYawRoll, Mtx4::SetOrbit,
//   Quat::SetAxisAngle, the camera's field of view, V2d::GetSignedAngle, Octant::SetFromAngle and
//   NormalizeAngle. Mtx3::SetAxisAngle alone takes radians. DegreesToRadians works in double.
// - Fast lengths: InvSqrt answers 0 below 0.0001, so Length, Sqrt and Normalize read every vector
//   shorter than 0.01 as zero and Normalize turns it into the zero vector. NormalizeSafe gives up
//   only below a squared length of 1e-12, with (0, 0, 1). Code that needs short lengths uses
//   std::sqrt.
// - Tolerances: IsNearlyEqual is relative, 0.00001 of its second argument; LerpWithExactEnds
//   returns an end for t within 0.0001 of it; Plane::IntersectSegment and V2d::GetSignedAngle
//   give up below 0.0001 (the dot of the plane normal with the segment, a squared length).
// - Binary files hold little-endian 4-byte floats, matrices row after row.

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

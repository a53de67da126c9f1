#pragma once

#include "math/SPM/InvSqrt.h"
#include "math/SPM/Scalar.h"

namespace SPM
{

struct V2d
{
    float x = 0.0f;
    float y = 0.0f;

    constexpr V2d() = default;
    constexpr V2d(float x_, float y_) : x(x_), y(y_) {}

    V2d operator+(const V2d& o) const { return {x + o.x, y + o.y}; }
    V2d operator-(const V2d& o) const { return {x - o.x, y - o.y}; }
    V2d operator*(float s) const { return {x * s, y * s}; }
    bool operator==(const V2d& o) const { return x == o.x && y == o.y; }
    bool operator!=(const V2d& o) const { return !(*this == o); }

    float Dot(const V2d& o) const { return x * o.x + y * o.y; }
    // z of the 3D cross product: positive when o lies counter-clockwise of this.
    float Cross(const V2d& o) const { return x * o.y - y * o.x; }
    float SquareLength() const { return Dot(*this); }

    // Callers pass vectors of length 0.01 or more; a shorter one becomes the zero vector.
    V2d& Normalize()
    {
        const float s = SquareLength();
        const float length = s * InvSqrt(s);
        if (length == 0.0f)
            return *this = {};
        x /= length;
        y /= length;
        return *this;
    }

    bool IsNearlyEqual(const V2d& o) const { return SPM::IsNearlyEqual(o.x, x) && SPM::IsNearlyEqual(o.y, y); }

    static V2d Lerp(const V2d& a, const V2d& b, float t) { return LerpWithExactEnds(a, b, t); }

    // Degrees from a to b, positive counter-clockwise in an x-right, y-up frame.
    static float GetSignedAngle(const V2d& a, const V2d& b);
};

} // namespace SPM

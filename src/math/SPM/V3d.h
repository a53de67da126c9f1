/*
 * A three-component float vector with arithmetic, dot and cross products, lengths through InvSqrt,
 * and component-wise and tolerance comparisons. Free helpers give the bounds of a point set and
 * the closest point on a segment. The lexicographic operator> gives a segment's two ends one order
 * however they are passed, which Plane::IntersectSegment relies on.
 */
#pragma once

#include "core/XML/DomElementFwd.h"
#include "math/SPM/InvSqrt.h"
#include "math/SPM/Scalar.h"

#include <cmath>
#include <limits>

namespace SPM
{

struct V3d
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr V3d() = default;
    constexpr V3d(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    static const V3d& GetZero()
    {
        static const V3d zero;
        return zero;
    }

    V3d operator+(const V3d& o) const { return {x + o.x, y + o.y, z + o.z}; }
    V3d operator-(const V3d& o) const { return {x - o.x, y - o.y, z - o.z}; }
    V3d operator-() const { return {-x, -y, -z}; }
    V3d operator*(float s) const { return {x * s, y * s, z * s}; }
    V3d& operator+=(const V3d& o) { return *this = *this + o; }
    V3d& operator-=(const V3d& o) { return *this = *this - o; }
    V3d& operator*=(float s) { return *this = *this * s; }
    bool operator==(const V3d& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const V3d& o) const { return !(*this == o); }

    // Lexicographic order, used to give a segment the same direction whichever way it is passed.
    bool operator>(const V3d& o) const
    {
        if (x != o.x)
            return x > o.x;
        if (y != o.y)
            return y > o.y;
        return z > o.z;
    }

    float Dot(const V3d& o) const { return x * o.x + y * o.y + z * o.z; }
    V3d Cross(const V3d& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
    float SquareLength() const { return Dot(*this); }
    float Length() const
    {
        const float s = SquareLength();
        // s * InvSqrt(s) is the square root of s: s = 4 gives 4 * 0.5 = 2.
        return s * InvSqrt(s);
    }
    static float SquareDistance(const V3d& a, const V3d& b) { return (a - b).SquareLength(); }

    // No test: a vector shorter than 0.01 becomes the zero vector.
    V3d& Normalize() { return *this *= InvSqrt(SquareLength()); }
    V3d GetNormalized() const { return V3d(*this).Normalize(); }

    // A vector of no length at all becomes (0, 0, 1).
    V3d& NormalizeSafe()
    {
        const float s = SquareLength();
        if (s > 1e-12f)
            return *this *= InvSqrt(s);
        return *this = {0.0f, 0.0f, 1.0f};
    }

    void Minimize(const V3d& o)
    {
        // Each axis is taken on its own, so the result may be neither input: (1, 5, 0) and (3, 2,
        // 0) give (1, 2, 0).
        x = std::min(x, o.x);
        y = std::min(y, o.y);
        z = std::min(z, o.z);
    }
    void Maximize(const V3d& o)
    {
        x = std::max(x, o.x);
        y = std::max(y, o.y);
        z = std::max(z, o.z);
    }

    bool IsEqualWithin(const V3d& o, float tolerance) const
    {
        // Absolute and strict: a difference equal to the tolerance fails.
        return std::fabs(x - o.x) < tolerance && std::fabs(y - o.y) < tolerance && std::fabs(z - o.z) < tolerance;
    }
    // Relative to this vector.
    bool IsNearlyEqual(const V3d& o) const
    {
        // SPM::IsNearlyEqual scales by its second argument, here this vector's component: x = 10
        // allows o.x within 0.0001, while x = 0 allows only 1e-10.
        return SPM::IsNearlyEqual(o.x, x) && SPM::IsNearlyEqual(o.y, y) && SPM::IsNearlyEqual(o.z, z);
    }

    // Reads the children "x", "y", "z"; a missing or unreadable one leaves its component as it was.
    static bool ReadXml(V3d& v, const xercesc::DOMElement* element);

    static V3d Lerp(const V3d& a, const V3d& b, float t) { return LerpWithExactEnds(a, b, t); }
};

inline V3d operator*(float s, const V3d& v)
{
    return v * s;
}

// The component-wise least and greatest of the points; +-3.4028235e38 when there are none.
template <class Points> void ComputeBounds(const Points& points, V3d& min, V3d& max)
{
    // Starting at the extremes lets the first point set both bounds; an empty range leaves min
    // above max.
    constexpr float largest = std::numeric_limits<float>::max();
    min = {largest, largest, largest};
    max = {-largest, -largest, -largest};
    for (const V3d& p : points)
    {
        min.Minimize(p);
        max.Maximize(p);
    }
}

inline V3d ClosestPointOnSegment(const V3d& a, const V3d& b, const V3d& p)
{
    const V3d ab = b - a;
    // h is the projection of p - a on ab times ab's squared length, so the end tests need no
    // square root, and a equal to b gives h = 0 and returns a. For example, a = (0,0,0), b =
    // (2,0,0) and p = (1,5,0) give h = 2 of 4, so the result is (1,0,0).
    const float h = ab.Dot(p - a);
    if (h <= 0.0f)
        return a;
    const float squareLength = ab.SquareLength();
    if (h >= squareLength)
        return b;
    return a + ab * (h / squareLength);
}

} // namespace SPM

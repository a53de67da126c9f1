#pragma once

#include "math/SPM/Mtx3.h"

namespace SPM
{

struct Quat
{
    V3d ImaginaryPart;
    float RealPart = 0.0f;

    constexpr Quat() = default;
    constexpr Quat(const V3d& imaginary, float real) : ImaginaryPart(imaginary), RealPart(real) {}
    constexpr Quat(float x, float y, float z, float w) : ImaginaryPart(x, y, z), RealPart(w) {}

    static const Quat& GetIdentity()
    {
        static const Quat identity(0.0f, 0.0f, 0.0f, 1.0f);
        return identity;
    }
    static const Quat& GetZero()
    {
        static const Quat zero;
        return zero;
    }

    // Hamilton product this * q; q may be this.
    Quat& operator*=(const Quat& q)
    {
        const V3d& a = ImaginaryPart;
        const float s = RealPart;
        const V3d v = q.ImaginaryPart * s + a * q.RealPart + a.Cross(q.ImaginaryPart);
        const float w = s * q.RealPart - a.Dot(q.ImaginaryPart);
        ImaginaryPart = v;
        RealPart = w;
        return *this;
    }
    Quat operator*(const Quat& q) const { return Quat(*this) *= q; }
    Quat operator+(const Quat& q) const { return {ImaginaryPart + q.ImaginaryPart, RealPart + q.RealPart}; }
    Quat operator-(const Quat& q) const { return {ImaginaryPart - q.ImaginaryPart, RealPart - q.RealPart}; }
    Quat operator-() const { return {-ImaginaryPart, -RealPart}; }
    Quat Scale(float s) const { return {ImaginaryPart * s, RealPart * s}; }
    Quat operator/(float s) const { return Scale(1.0f / s); }
    bool operator==(const Quat& q) const { return ImaginaryPart == q.ImaginaryPart && RealPart == q.RealPart; }
    bool operator!=(const Quat& q) const { return !(*this == q); }

    // Over all four components.
    float Dot(const Quat& q) const { return ImaginaryPart.Dot(q.ImaginaryPart) + RealPart * q.RealPart; }

    Quat GetConjugate() const { return {-ImaginaryPart, RealPart}; }
    Quat GetInverse() const { return GetConjugate() / Dot(*this); }
    Quat& Normalize() { return *this = Scale(InvSqrt(Dot(*this))); }

    V3d RotateVector(const V3d& v) const { return (*this * Quat(v, 0.0f) * GetInverse()).ImaginaryPart; }

    // Four little-endian floats x, y, z, w; q is kept unless all four are read.
    template <class Stream> static Stream& Read(Quat& q, Stream& stream)
    {
        float e[4];
        if (ReadFloats(stream, e, 4))
            q = Quat(e[0], e[1], e[2], e[3]);
        return stream;
    }

    Mtx3 GetMatrix() const;
    Quat& SetFromMatrix(const Mtx3& m);
    Quat& SetAxisAngle(const V3d& axis, float degrees);
    // The unit rotation taking the direction of from onto the direction of to
    // (both non-zero); opposite ones give a half turn about an axis
    // perpendicular to from.
    Quat& SetRotationArc(const V3d& from, const V3d& to);

    // Both take the shorter arc.
    static Quat Lerp(const Quat& a, const Quat& b, float t);
    static Quat Slerp(const Quat& a, const Quat& b, float t);
};

} // namespace SPM

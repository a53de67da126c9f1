#pragma once

#include "math/SPM/V3d.h"

namespace SPM
{

// Rotation (or any 3x3 linear map) for row vectors: p' = p.x * right + p.y * up + p.z * at,
// so the rows are the images of the x, y and z axes and a product applies its left factor first.
struct Mtx3
{
    V3d right;
    V3d up;
    V3d at;

    constexpr Mtx3() = default;
    constexpr Mtx3(const V3d& right_, const V3d& up_, const V3d& at_) : right(right_), up(up_), at(at_) {}

    static const Mtx3& GetIdentity()
    {
        static const Mtx3 identity({1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
        return identity;
    }
    static const Mtx3& GetZero()
    {
        static const Mtx3 zero;
        return zero;
    }

    V3d TransformVector(const V3d& v) const { return right * v.x + up * v.y + at * v.z; }

    // this = a * b (a applied first); a or b may be this.
    Mtx3& Multiply(const Mtx3& a, const Mtx3& b)
    {
        return *this = Mtx3(b.TransformVector(a.right), b.TransformVector(a.up), b.TransformVector(a.at));
    }
    // this = a * this.
    Mtx3& PreMultiply(const Mtx3& a) { return Multiply(a, *this); }
    Mtx3 operator*(const Mtx3& b) const { return Mtx3().Multiply(*this, b); }

    Mtx3& operator*=(float s)
    {
        right *= s;
        up *= s;
        at *= s;
        return *this;
    }

    bool operator==(const Mtx3& o) const { return right == o.right && up == o.up && at == o.at; }
    bool operator!=(const Mtx3& o) const { return !(*this == o); }
    bool IsNearlyEqual(const Mtx3& o) const
    {
        return right.IsNearlyEqual(o.right) && up.IsNearlyEqual(o.up) && at.IsNearlyEqual(o.at);
    }

    Mtx3 GetTranspose() const { return {{right.x, up.x, at.x}, {right.y, up.y, at.y}, {right.z, up.z, at.z}}; }
    // Transposed cofactors, not divided by the determinant.
    Mtx3 GetAdjoint() const { return Mtx3(up.Cross(at), at.Cross(right), right.Cross(up)).GetTranspose(); }
    float GetDeterminant() const { return right.Dot(up.Cross(at)); }

    // The rows from the children "right", "up", "at".
    static bool ReadXml(Mtx3& m, const xercesc::DOMElement* element);
    // Nine little-endian floats, row after row; m is kept unless all nine are read.
    template <class Stream> static Stream& Read(Mtx3& m, Stream& stream)
    {
        float e[9];
        if (ReadFloats(stream, e, 9))
            m = Mtx3({e[0], e[1], e[2]}, {e[3], e[4], e[5]}, {e[6], e[7], e[8]});
        return stream;
    }

    // Angles in degrees; positive turns x toward y about z, y toward z about x, z toward x about y.
    Mtx3& SetRotationX(float degrees);
    Mtx3& SetRotationY(float degrees);
    Mtx3& SetRotationZ(float degrees);
    // The one rotation setter in radians.
    Mtx3& SetAxisAngle(const V3d& axis, float radians);
    // Pitch about x first, then roll about z, then yaw about y.
    Mtx3& SetPitchYawRoll(float pitch, float yaw, float roll);
    // Any output may be null.
    void GetPitchYawRoll(float* pitch, float* yaw, float* roll) const;
    // Orthonormal basis looking along direction with up following the hint.
    Mtx3& SetDirAtAndUp(const V3d& direction, const V3d& upHint);
};

// Row vector times matrix.
inline V3d operator*(const V3d& v, const Mtx3& m)
{
    return m.TransformVector(v);
}

} // namespace SPM

#pragma once

#include "math/SPM/Mtx3.h"

#include <vector>

namespace SPM
{

// 4x4 row-major matrix in the layout Direct3D takes: row vectors on the left, translation in row 3.
struct Matrix4x4
{
    float m[4][4] = {};
};

// Transform of row vectors: p' = p * rot + pos.
struct Mtx4
{
    Mtx3 rot;
    V3d pos;

    constexpr Mtx4() = default;
    constexpr Mtx4(const Mtx3& rot_, const V3d& pos_) : rot(rot_), pos(pos_) {}

    static const Mtx4& GetIdentity()
    {
        static const Mtx4 identity(Mtx3::GetIdentity(), V3d::GetZero());
        return identity;
    }
    static const Mtx4& GetZero()
    {
        static const Mtx4 zero;
        return zero;
    }

    V3d TransformPoint(const V3d& p) const { return p * rot + pos; }
    V3d TransformVector(const V3d& d) const { return d * rot; }

    // this = a * b (a applied first); a or b may be this.
    Mtx4& Multiply(const Mtx4& a, const Mtx4& b) { return *this = Mtx4(a.rot * b.rot, a.pos * b.rot + b.pos); }
    // this = a * this.
    Mtx4& PreMultiply(const Mtx4& a) { return Multiply(a, *this); }
    Mtx4 operator*(const Mtx4& b) const { return Mtx4().Multiply(*this, b); }

    // Differs unless every row and the position are nearly equal.
    bool operator!=(const Mtx4& o) const
    {
        return !(pos.IsNearlyEqual(o.pos) && rot.right.IsNearlyEqual(o.rot.right) && rot.up.IsNearlyEqual(o.rot.up) &&
                 rot.at.IsNearlyEqual(o.rot.at));
    }

    // The children "rot" and "pos".
    static bool ReadXml(Mtx4& m, const xercesc::DOMElement* element);

    // this = the inverse of m; the zero transform when m's rotation is singular.
    Mtx4& Invert(const Mtx4& m);
    // A viewer at distance from target looking along the at row of Rx(pitch) * Ry(yaw).
    Mtx4& SetOrbit(const V3d& target, float pitch, float yaw, float distance);
    // this = the view transform of a camera placed by camera: x mirrored into Direct3D's left-handed view space.
    Mtx4& ComputeViewMatrix(const Mtx4& camera);
    Matrix4x4 GetMatrix4x4() const;
};

// Transforms every point by m with the perspective division; out gets as many points as in.
void TransformCoordArray(const std::vector<V3d>& in, const Matrix4x4& m, std::vector<V3d>& out);

} // namespace SPM

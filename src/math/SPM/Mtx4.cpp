/*
 * Out-of-line parts of the affine transform and the plain 4x4 matrix. The affine inverse uses the
 * adjoint divided by the determinant. The orbit and view builders create viewer placements and the
 * view transform from a camera placement. The conversion to `Matrix4x4` always puts (0, 0, 0, 1)
 * in the fourth column, and the 4x4 helpers multiply matrices and transform points with the
 * perspective division.
 */
#include "math/SPM/Mtx4.h"

#include "core/XML/Dom.h"

#include <xercesc/dom/DOMElement.hpp>

namespace SPM
{

bool Mtx4::ReadXml(Mtx4& m, const xercesc::DOMElement* element)
{
    Mtx3::ReadXml(m.rot, XML::FindChildElement(element, "rot"));
    V3d::ReadXml(m.pos, XML::FindChildElement(element, "pos"));
    return true;
}

Mtx4& Mtx4::Invert(const Mtx4& m)
{
    const float determinant = m.rot.GetDeterminant();
    // Only an exact zero determinant is treated as singular, so nearly singular rotations still
    // get inverted.
    if (determinant == 0.0f)
        return *this = GetZero();
    Mtx3 inverse = m.rot.GetAdjoint();
    inverse *= 1.0f / determinant;
    // The inverse of p·R + T is p·R⁻¹ − T·R⁻¹.
    return *this = Mtx4(inverse, -(m.pos * inverse));
}

Mtx4& Mtx4::SetOrbit(const V3d& target, float pitch, float yaw, float distance)
{
    Mtx3 ry;
    ry.SetRotationY(yaw);
    rot.SetRotationX(pitch);
    // The result is Rx·Ry, with the pitch applied first.
    rot.Multiply(rot, ry);
    // The viewer backs away from the target along `at`. For example, pitch 0, yaw 0 and distance 5
    // from the origin give pos = (0, 0, -5).
    pos = target - rot.at * distance;
    return *this;
}

Mtx4& Mtx4::ComputeViewMatrix(const Mtx4& camera)
{
    const V3d& a = camera.rot.at;
    // Right and up are rebuilt from the camera's at and up, so a camera rotation that is not
    // orthonormal still yields an orthonormal view.
    const V3d r = camera.rot.up.Cross(a).GetNormalized();
    const V3d u = a.Cross(r).GetNormalized();
    // Columns -r, u, a.
    rot = Mtx3({-r.x, u.x, a.x}, {-r.y, u.y, a.y}, {-r.z, u.z, a.z});
    // This makes the camera's own position map to the origin of view space.
    pos = -(camera.pos * rot);
    return *this;
}

Matrix4x4 Mtx4::GetMatrix4x4() const
{
    return {{{rot.right.x, rot.right.y, rot.right.z, 0.0f},
             {rot.up.x, rot.up.y, rot.up.z, 0.0f},
             {rot.at.x, rot.at.y, rot.at.z, 0.0f},
             {pos.x, pos.y, pos.z, 1.0f}}};
}

Matrix4x4 Multiply(const Matrix4x4& a, const Matrix4x4& b)
{
    // `out` starts at zero from the member initializer, so the sums accumulate from zero.
    Matrix4x4 out;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            for (int k = 0; k < 4; ++k)
                out.m[row][column] += a.m[row][k] * b.m[k][column];
    return out;
}

void TransformCoordArray(const std::vector<V3d>& in, const Matrix4x4& matrix, std::vector<V3d>& out)
{
    out.resize(in.size());
    const auto& m = matrix.m;
    for (std::size_t i = 0; i < in.size(); ++i)
    {
        const V3d& p = in[i];
        const float x = p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + m[3][0];
        const float y = p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + m[3][1];
        const float z = p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + m[3][2];
        // w is taken from the fourth column, which `Camera::GetProjectionMatrix` sets for
        // projections.
        const float w = p.x * m[0][3] + p.y * m[1][3] + p.z * m[2][3] + m[3][3];
        // A point on the eye plane has no projection; it keeps its coordinates instead of becoming infinite.
        const float inverseW = w != 0.0f ? 1.0f / w : 1.0f;
        out[i] = {x * inverseW, y * inverseW, z * inverseW};
    }
}

} // namespace SPM

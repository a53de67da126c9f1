/*
 * Builds and reads 3x3 rotations in the row-vector convention. The rotations about the three axes
 * share one degree-based cosine and sine helper, and axis-angle rotation works in radians. The
 * Euler setter composes the three axis rotations, and the getter reverses that order, with a
 * separate path for gimbal lock. `SetDirAtAndUp` builds an orthonormal basis from a direction and
 * a hint, falling back to a fixed perpendicular when the hint is unusable.
 */
#include "math/SPM/Mtx3.h"

#include "core/XML/Dom.h"

#include <cmath>
#include <xercesc/dom/DOMElement.hpp>

namespace SPM
{

namespace
{
struct CosSin
{
    float c;
    float s;
};

CosSin CosSinOfDegrees(float degrees)
{
    // Cosine and sine are computed in double and then narrowed to float.
    const double radians = DegreesToRadians(degrees);
    return {float(std::cos(radians)), float(std::sin(radians))};
}
} // namespace

bool Mtx3::ReadXml(Mtx3& m, const xercesc::DOMElement* element)
{
    V3d::ReadXml(m.right, XML::FindChildElement(element, "right"));
    V3d::ReadXml(m.up, XML::FindChildElement(element, "up"));
    V3d::ReadXml(m.at, XML::FindChildElement(element, "at"));
    return true;
}

Mtx3& Mtx3::SetRotationX(float degrees)
{
    const auto [c, s] = CosSinOfDegrees(degrees);
    // Example: 90 degrees gives c = 0 and s = 1, so the up row becomes (0, 0, 1) and y turns into
    // z.
    return *this = Mtx3({1.0f, 0.0f, 0.0f}, {0.0f, c, s}, {0.0f, -s, c});
}

Mtx3& Mtx3::SetRotationY(float degrees)
{
    const auto [c, s] = CosSinOfDegrees(degrees);
    return *this = Mtx3({c, 0.0f, -s}, {0.0f, 1.0f, 0.0f}, {s, 0.0f, c});
}

Mtx3& Mtx3::SetRotationZ(float degrees)
{
    const auto [c, s] = CosSinOfDegrees(degrees);
    return *this = Mtx3({c, s, 0.0f}, {-s, c, 0.0f}, {0.0f, 0.0f, 1.0f});
}

Mtx3& Mtx3::SetAxisAngle(const V3d& axis, float radians)
{
    // The row form of the axis-angle rotation formula. For example, the axis (0, 0, 1) at π/2
    // gives right = (0, 1, 0), the same as `SetRotationZ(90)`.
    const V3d n = axis.GetNormalized();
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    const float t = 1.0f - c;
    const float x = n.x, y = n.y, z = n.z;
    right = {c + t * x * x, t * x * y + z * s, t * x * z - y * s};
    up = {t * x * y - z * s, c + t * y * y, t * y * z + x * s};
    at = {t * x * z + y * s, t * y * z - x * s, c + t * z * z};
    return *this;
}

Mtx3& Mtx3::SetPitchYawRoll(float pitch, float yaw, float roll)
{
    Mtx3 rx, ry, rz;
    rx.SetRotationX(pitch);
    ry.SetRotationY(yaw);
    rz.SetRotationZ(roll);
    return *this = rx * rz * ry;
}

void Mtx3::GetPitchYawRoll(float* pitch, float* yaw, float* roll) const
{
    const float m00 = right.x, m01 = right.y, m02 = right.z;
    const float m11 = up.y, m12 = up.z;
    const float m21 = at.y, m22 = at.z;
    const float l = m00 * m00 + m02 * m02;
    // `InvSqrt` returns 0 below 0.0001, so cy is either 0 or at least 0.01, and the gimbal-lock
    // branch is taken exactly when l < 0.0001.
    const float cy = l * InvSqrt(l);
    float p, y;
    if (cy > 0.0000019073486f)
    {
        p = -Atan2Degrees(m21, m11);
        y = -Atan2Degrees(m02, m00);
    }
    else
    {
        // Gimbal lock: the pitch absorbs the yaw.
        p = -Atan2Degrees(-m12, m22);
        y = 0.0f;
    }
    if (pitch)
        *pitch = p;
    if (yaw)
        *yaw = y;
    if (roll)
        *roll = -Atan2Degrees(-m01, cy);
}

Mtx3& Mtx3::SetDirAtAndUp(const V3d& direction, const V3d& upHint)
{
    at = direction;
    at.NormalizeSafe();
    up = upHint;
    up.NormalizeSafe();
    // A hint along the direction, either way, gives no usable cross product.
    if (std::fabs(up.Dot(at)) > 0.99f)
        right = std::fabs(at.y) < 0.99f ? V3d(at.z, 0.0f, -at.x) : V3d(-at.y, at.x, 0.0f);
    else
        right = up.Cross(at);
    right.Normalize();
    // Up is rebuilt from at and right so the basis is orthogonal even when the hint was not
    // perpendicular to the direction.
    up = at.Cross(right);
    return *this;
}

} // namespace SPM

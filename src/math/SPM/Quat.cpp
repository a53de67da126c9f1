#include "math/SPM/Quat.h"

#include <cmath>

namespace SPM
{

Mtx3 Quat::GetMatrix() const
{
    const float x = ImaginaryPart.x, y = ImaginaryPart.y, z = ImaginaryPart.z, w = RealPart;
    return {{1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y + z * w), 2.0f * (x * z - y * w)},
            {2.0f * (x * y - z * w), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z + x * w)},
            {2.0f * (x * z + y * w), 2.0f * (y * z - x * w), 1.0f - 2.0f * (x * x + y * y)}};
}

Quat& Quat::SetFromMatrix(const Mtx3& m)
{
    const float e[3][3] = {{m.right.x, m.right.y, m.right.z}, {m.up.x, m.up.y, m.up.z}, {m.at.x, m.at.y, m.at.z}};
    const float trace = e[0][0] + e[1][1] + e[2][2];
    if (trace > 0.0f)
    {
        const float s = std::sqrt(trace + 1.0f);
        const float k = 0.5f / s;
        RealPart = s / 2.0f;
        ImaginaryPart = {(e[1][2] - e[2][1]) * k, (e[2][0] - e[0][2]) * k, (e[0][1] - e[1][0]) * k};
        return *this;
    }
    int i = e[0][0] < e[1][1] ? 1 : 0;
    if (e[2][2] > e[i][i])
        i = 2;
    const int j = (i + 1) % 3;
    const int k = (j + 1) % 3;
    const float s = std::sqrt(e[i][i] - e[j][j] - e[k][k] + 1.0f);
    const float f = 0.5f / s;
    float q[3];
    q[i] = s / 2.0f;
    q[j] = (e[i][j] + e[j][i]) * f;
    q[k] = (e[i][k] + e[k][i]) * f;
    RealPart = (e[j][k] - e[k][j]) * f;
    ImaginaryPart = {q[0], q[1], q[2]};
    return *this;
}

Quat& Quat::SetAxisAngle(const V3d& axis, float degrees)
{
    const V3d n = axis.GetNormalized();
    const float half = degrees / 2.0f;
    if (std::fabs(half) > 0.000001f)
    {
        const double radians = DegreesToRadians(half);
        ImaginaryPart = n * float(std::sin(radians));
        RealPart = float(std::cos(radians));
    }
    else
    {
        ImaginaryPart = n * 0.000001f;
        RealPart = float(std::cos(DegreesToRadians(0.000001f)));
    }
    return *this;
}

namespace
{
// The rotation of unit a onto unit b from the halfway vector: well conditioned
// unless they are nearly opposite.
Quat HalfwayArc(const V3d& a, const V3d& b)
{
    return Quat(a.Cross(b), 1.0f + a.Dot(b)).Normalize();
}

// A unit vector perpendicular to unit v: crossed with the coordinate axis it
// leans on least, so the product never vanishes.
V3d Perpendicular(const V3d& v)
{
    const float x = std::fabs(v.x), y = std::fabs(v.y), z = std::fabs(v.z);
    const V3d axis = x <= y && x <= z ? V3d(1, 0, 0) : y <= z ? V3d(0, 1, 0) : V3d(0, 0, 1);
    return v.Cross(axis).Normalize();
}
} // namespace

Quat& Quat::SetRotationArc(const V3d& from, const V3d& to)
{
    const V3d a = from.GetNormalized();
    const V3d b = to.GetNormalized();
    if (a.Dot(b) >= -0.5f)
        return *this = HalfwayArc(a, b);
    // Nearly opposite, the cross product has lost its direction: a half turn
    // about an axis perpendicular to a takes it to -a, and the short arc from -a
    // to b finishes the turn.
    return *this = HalfwayArc(-a, b) * Quat(Perpendicular(a), 0.0f);
}

Quat Quat::Lerp(const Quat& a, const Quat& b, float t)
{
    const Quat end = a.Dot(b) < 0.0f ? -b : b;
    return (a + (end - a).Scale(t)).Normalize();
}

Quat Quat::Slerp(const Quat& a, const Quat& b, float t)
{
    float c = Clamp(a.Dot(b), -1.0f, 1.0f);
    Quat end = b;
    if (c < 0.0f)
    {
        end = -b;
        c = -c;
    }
    float wa = 1.0f - t;
    float wb = t;
    if (c < 0.9999f)
    {
        // sin(angle) from the cosine by one square root, where glm takes a third sine.
        const float angle = std::acos(c);
        const float inverseSine = 1.0f / std::sqrt(1.0f - c * c);
        wa = std::sin((1.0f - t) * angle) * inverseSine;
        wb = std::sin(t * angle) * inverseSine;
    }
    return a.Scale(wa) + end.Scale(wb);
}

} // namespace SPM

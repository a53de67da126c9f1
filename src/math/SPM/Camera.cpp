/*
 * A camera whose world placement comes from its node and whose projection is chosen by `Type`. The
 * viewport size set by `SetViewportSize` feeds the aspect ratio, the orthographic scales and the
 * pixel conversion. `ComputeProjection` builds an affine `Mtx4`, and `GetProjectionMatrix` adds
 * the w column that `Mtx4` cannot hold. Picking runs through screen space: `ComputeScreenMatrix`
 * maps world points to (u·z, v·z, z), `Project` divides by z and scales to pixels, and `Unproject`
 * and `ComputeRay` reverse this with the inverse of that matrix, which the caller supplies.
 */
#include "math/SPM/Camera.h"

#include <cmath>

namespace SPM
{

namespace
{
// The cotangent is computed in double and narrowed. For example, a half-angle of 30 gives about
// 1.732.
float Cotangent(float halfDegrees)
{
    return float(1.0 / std::tan(DegreesToRadians(halfDegrees)));
}
} // namespace

Camera::Camera()
{
    Reset(60.0f, 1.3333334f);
}

bool Camera::Reset(float fieldOfView, float aspect)
{
    ScreenMatrix = Mtx4::GetIdentity();
    Type = Perspective;
    UseStoredAspect = true;
    Near = 10.0f;
    Far = 250.0f;
    CustomProjectionWAxis = 0;
    Aspect = aspect;
    Node.Reset();
    // Only the half-angle is stored, because the projection, the screen matrix and the frustum all
    // use it.
    HalfFieldOfView = fieldOfView * 0.5f;
    return true;
}

void Camera::SetViewportSize(int width, int height)
{
    Width = float(width);
    Height = float(height);
    // With a stored aspect, each resize overwrites the aspect given to `Reset`. For example, 1280
    // by 720 gives 1.7777778.
    if (UseStoredAspect)
        Aspect = Width / Height;
}

float Camera::GetAspectRatio() const
{
    return UseStoredAspect ? Aspect : Width / Height;
}

void Camera::SetProjectionMatrix(const Mtx4& m)
{
    // Setting the axis to 1 makes `GetProjectionMatrix` take w from the input y until the field is
    // changed.
    Type = Custom;
    CustomProjectionWAxis = 1;
    CustomProjection = m;
}

Mtx4 Camera::GetViewMatrix()
{
    return Mtx4().ComputeViewMatrix(Node.GetWorldMatrix());
}

Mtx4 Camera::ComputeProjection() const
{
    const float n = Near, f = Far;
    Mtx4 p;
    switch (Type)
    {
    case Perspective:
    case MirroredPerspective:
    {
        const float cot = Cotangent(HalfFieldOfView);
        const float sx = cot / GetAspectRatio();
        p.rot.right.x = Type == Perspective ? sx : -sx;
        p.rot.up.y = cot;
        // The depth maps near to 0 and far to 1 after the division by w = z. With near 10 and far
        // 250, this gives 250/240 ≈ 1.0417 and -2500/240 ≈ -10.417.
        p.rot.at.z = f / (f - n);
        p.pos.z = -n * f / (f - n);
        break;
    }
    case Orthographic:
        // A span of `Width` units maps onto -1..1, and depth runs linearly from 0 at near to 1 at
        // far.
        p.rot.right.x = 2.0f / Width;
        p.rot.up.y = 2.0f / Height;
        p.rot.at.z = 1.0f / (f - n);
        p.pos.z = -n / (f - n);
        break;
    case ScreenOrthographic:
        p.rot.right.x = -2.0f / Width;
        p.rot.up.y = -2.0f / Height;
        p.rot.at.z = 1.0f / (f - n);
        // The y axis runs downward: y = 0 maps to 1 and y = `Height` maps to -1.
        p.pos = {-1.0f, 1.0f, -n / (f - n)};
        break;
    case Custom:
        p = CustomProjection;
        break;
    default:
        // Unknown type values fall back to the identity.
        p = Mtx4::GetIdentity();
        break;
    }
    return p;
}

Matrix4x4 Camera::GetProjectionMatrix() const
{
    Matrix4x4 result = ComputeProjection().GetMatrix4x4();
    auto& m = result.m;
    if (Type == Perspective || Type == MirroredPerspective)
    {
        // `GetMatrix4x4` always writes (0, 0, 0, 1) in the fourth column, so perspective needs it
        // replaced to get w = z.
        m[2][3] = 1.0f;
        m[3][3] = 0.0f;
    }
    else if (Type == Custom)
    {
        m[3][3] = 0.0f;
        // Axis value 1 selects row 1 (y), value 2 selects row 0 (x), and 0 or any other value
        // selects row 2 (z).
        const int row = CustomProjectionWAxis == 1 ? 1 : CustomProjectionWAxis == 2 ? 0 : 2;
        m[row][3] = 1.0f;
    }
    return result;
}

Mtx4 Camera::ComputeScreenMatrix()
{
    const Mtx4& world = Node.GetWorldMatrix();
    const V3d& r = world.rot.right;
    const V3d& u = world.rot.up;
    const V3d& a = world.rot.at;
    const float cot = Cotangent(HalfFieldOfView);
    // For a camera-space point (x, y, z), u = 0.5 − 0.5·cot/aspect·x/z. The centre gives 0.5, and
    // the point where x/z equals aspect/cot gives 0.
    const float kx = -0.5f * cot / GetAspectRatio();
    const float ky = -0.5f * cot;
    const V3d column0 = r * kx + a * 0.5f;
    const V3d column1 = u * ky + a * 0.5f;
    // The rows are built from the components, so `column0`, `column1` and `at` become columns and
    // each output coordinate is a dot product with them.
    ScreenMatrix.rot = Mtx3({column0.x, column1.x, a.x}, {column0.y, column1.y, a.y}, {column0.z, column1.z, a.z});
    // Subtracting the dot products with the camera position makes the result `column`·(p − pos),
    // so the camera itself maps to the origin.
    ScreenMatrix.pos = {-column0.Dot(world.pos), -column1.Dot(world.pos), -a.Dot(world.pos)};
    return ScreenMatrix;
}

bool Camera::Project(const V3d& q, ScreenPoint& out) const
{
    // The comparisons are strict, so a point exactly at `Near` or `Far` is rejected.
    if (q.z <= Near)
    {
        out.depth = -1.0f;
        return false;
    }
    if (q.z >= Far)
    {
        out.depth = -2.0f;
        return false;
    }
    out.w = 1.0f / q.z;
    // Since q.x = u·z, multiplying by w recovers u. For example, u = 0.5 with a width of 800 gives
    // pixel 400.
    out.x = Width * q.x * out.w;
    out.y = Height * q.y * out.w;
    out.depth = DepthScale - DepthOffset * out.w;
    return true;
}

V3d Camera::Unproject(const V2d& pixel, float depth, const Mtx4& inverseScreen) const
{
    // This rebuilds (u·z, v·z, z) from the pixel and the depth. `inverseScreen` must invert this
    // camera's current screen matrix.
    return inverseScreen.TransformPoint({pixel.x * depth / Width, pixel.y * depth / Height, depth});
}

void Camera::ComputeRay(const V2d& pixel, const Mtx4& inverseScreen, V3d& direction, V3d& origin) const
{
    origin = Unproject(pixel, Near, inverseScreen);
    // The direction runs from the near point toward the far point under the same pixel.
    direction = (Unproject(pixel, Far, inverseScreen) - origin).Normalize();
}

void Camera::ComputeFrustumCorners(BoxCorners& corners)
{
    // The world transform, so that a camera attached to a parent gets its real frustum.
    const Mtx4& world = Node.GetWorldMatrix();
    const V3d& r = world.rot.right;
    const V3d& u = world.rot.up;
    // At distance d the half-height is d·tan(half-angle). For example, near 10 at a half-angle of
    // 30 gives 5.77, and at 4:3 the half-width is 7.70.
    const float t = float(std::tan(DegreesToRadians(HalfFieldOfView)));
    const float aspect = GetAspectRatio();
    const float distances[2] = {Near, Far};
    for (int i = 0; i < 2; ++i)
    {
        const float d = distances[i];
        const V3d c = world.pos + world.rot.at * d;
        const float hv = d * t;
        const float hh = hv * aspect;
        // The corners go up-right, up-left, down-left, down-right, with the near pass (i = 0)
        // filling 0..3.
        corners[4 * i + 0] = c + u * hv + r * hh;
        corners[4 * i + 1] = c + u * hv - r * hh;
        corners[4 * i + 2] = c - u * hv - r * hh;
        corners[4 * i + 3] = c - u * hv + r * hh;
    }
}

CameraPlacement::CameraPlacement(const V3d* target, Camera* camera) : DrivenCamera(camera)
{
    if (target)
    {
        Target = *target;
        HasTarget = TargetSet = true;
    }
}

} // namespace SPM

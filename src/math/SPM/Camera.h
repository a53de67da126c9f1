#pragma once

#include "math/SPM/BoxCorners.h"
#include "math/SPM/TNode.h"
#include "math/SPM/V2d.h"

namespace SPM
{

// A point taken to the screen: pixel x and y, depth and 1/z.
struct ScreenPoint
{
    float x = 0.0f;
    float y = 0.0f;
    float depth = 0.0f;
    float w = 0.0f;
};

// A viewer placed by its node, whose right, up and at rows are the camera's axes (at is the viewing
// direction). Owners write the projection settings directly.
class Camera
{
public:
    enum ProjectionType
    {
        Perspective = 1,
        Orthographic = 2,
        ScreenOrthographic = 3,
        MirroredPerspective = 4,
        Custom = 5,
    };

    Camera();

    // Back to a perspective camera with clip distances 10 and 250, detached, at the identity;
    // keeps the viewport size, the custom projection and the depth coefficients.
    bool Reset(float fieldOfView, float aspect);
    void SetViewportSize(int width, int height);
    float GetAspectRatio() const;
    void SetProjectionMatrix(const Mtx4& m);

    Mtx4 GetViewMatrix();
    Mtx4 ComputeProjection() const;
    Matrix4x4 GetProjectionMatrix() const;
    // Takes world points to (u * z, v * z, z) with u and v running 0..1 across the viewport.
    Mtx4 ComputeScreenMatrix();

    // q is a point already taken through the screen matrix. False, with only the depth written
    // (-1 before near, -2 beyond far), unless the point lies strictly between the clip distances.
    bool Project(const V3d& q, ScreenPoint& out) const;
    V3d Unproject(const V2d& pixel, float depth, const Mtx4& inverseScreen) const;
    void ComputeRay(const V2d& pixel, const Mtx4& inverseScreen, V3d& direction, V3d& origin) const;
    void ComputeFrustumCorners(BoxCorners& corners);

    Mtx4 ScreenMatrix;
    Mtx4 CustomProjection;
    int Type = Perspective;
    float Near = 10.0f;
    float Far = 250.0f;
    float HalfFieldOfView = 30.0f;
    float Aspect = 1.3333334f;
    float DepthScale = 0.0f;
    float DepthOffset = 0.0f;
    float Width = 0.0f;
    float Height = 0.0f;
    TNode Node;
    // Which input coordinate becomes w in a custom projection: 1 y, 2 x, otherwise z.
    int CustomProjectionWAxis = 0;
    bool UseStoredAspect = true;
};

// What a camera mover keeps: the camera it drives and where it looks.
struct CameraPlacement
{
    // Without a target it looks at nothing and the target stays at the origin.
    CameraPlacement(const V3d* target, Camera* camera);

    bool HasTarget = false;
    bool TargetSet = false;
    Camera* DrivenCamera = nullptr;
    V3d Target;
    Mtx4 Placement = Mtx4::GetIdentity();
    // Free for the movement code.
    float Movement[3] = {0.0f, 0.0f, 0.0f};
};

} // namespace SPM

/*
 * Renders scene depth from a light into a float colour texture, then lets receivers sample it.
 * Create picks the depth-pass shader and makes or borrows the colour and depth surfaces, attaching
 * the colour one to the texture. The static fitting helpers place the light camera around focus
 * points taken from the view. Each frame runs BeginRender (which clears first), the casters' draws
 * and EndRender, then BeginReceive and EndReceive around the receivers, with passState_ recording
 * the open pass. Both passes publish their settings through the shader handler's override, macros
 * and extra texture, and through global shader constants.
 */
#include "display/ShadowMap.h"

#include "core/SYS/Report.h"
#include "display/Api.h"
#include "display/Driver.h"
#include "display/LightProjection.h"
#include "display/ShaderConstants.h"
#include "display/ShaderHandler.h"
#include "display/Surface.h"
#include "math/SPM/ConvexPolyhedron.h"
#include "math/SPM/InvSqrt.h"

#include <cfloat>
#include <cmath>
#include <string>

using namespace GPU;

namespace
{
// Side of the map and of the light camera's viewport until Create sets the real size.
constexpr uint32_t kInitialSize = 256;
// All 32 bits set: the colour Clear writes into the float map before the depth pass.
constexpr uint32_t kFarthestDepth = 0xFFFFFFFF;

// Sets or removes an entry in the shader handler's shared macro map; with no handler nothing
// happens, and removing an absent macro does nothing.
void SetMacro(const char* name, bool defined, const std::string& value = "1")
{
    DPY_ShaderHandler* handler = DPY_ShaderHandler::InstancePointer();
    if (!handler)
        return;
    if (defined)
        handler->macros[name] = value;
    else
        handler->macros.erase(name);
}

// A frame's rotation from its three axes, at the origin.
SPM::Mtx4 Frame(const SPM::V3d& right, const SPM::V3d& up, const SPM::V3d& forward, const SPM::V3d& origin)
{
    // The axes are copied without normalising, so the frame is orthonormal only when the given
    // axes are.
    SPM::Mtx3 rotation;
    rotation.right = right;
    rotation.up = up;
    rotation.at = forward;
    return SPM::Mtx4(rotation, origin);
}

// A single NaN or infinity anywhere rejects the matrix.
bool IsFinite(const SPM::Matrix4x4& m)
{
    for (const auto& row : m.m)
        for (float value : row)
            if (!std::isfinite(value))
                return false;
    return true;
}

// Points taken into a view, kept between calls.
const std::vector<SPM::V3d>& IntoView(const std::vector<SPM::V3d>& points, const SPM::Matrix4x4& view)
{
    // One static buffer serves every call, so each call overwrites the last result and the
    // returned reference must be read before IntoView runs again.
    static std::vector<SPM::V3d> buffer;
    SPM::TransformCoordArray(points, view, buffer);
    return buffer;
}
} // namespace

// Starts at 256x256 with an orthographic light camera; Create later sets the real size.
DPY_ShadowMap::DPY_ShadowMap() : DPY_RenderTarget(0, nullptr, kInitialSize, kInitialSize)
{
    lightCamera_.Reset(45.0f, 1.0f);
    lightCamera_.SetViewportSize(int(kInitialSize), int(kInitialSize));
    lightCamera_.Type = SPM::Camera::Orthographic;
}

DPY_ShadowMap::~DPY_ShadowMap()
{
    // Deletes the shader and only the surfaces the map created itself.
    ReleaseSurfaces();
}

// An owned surface is deleted before the new one replaces it, and the new one is never deleted by
// the map; a null surface just drops the current one.
void DPY_ShadowMap::UseColorSurface(DPY_Surface* surface)
{
    if (ownsColorSurface_)
        delete colorSurface_;
    colorSurface_ = surface;
    ownsColorSurface_ = false;
}

void DPY_ShadowMap::UseDepthSurface(DPY_Surface* surface)
{
    if (ownsDepthSurface_)
        delete depthSurface_;
    depthSurface_ = surface;
    ownsDepthSurface_ = false;
}

bool DPY_ShadowMap::Create(const std::string& shaderName, uint32_t width, uint32_t height)
{
    // The old shader goes first, so a failed Create leaves shader_ null and BeginRender then
    // refuses to run.
    delete shader_;
    shader_ = nullptr;
    if (!shaderName.empty())
        if (DPY_ShaderHandler* handler = DPY_ShaderHandler::InstancePointer())
            shader_ = handler->CreateShaderFromString(shaderName);
    if (!shader_)
        return SYS::Fail(SYS::Error, 0, "DPY_ShadowMap: no shader '%s'", shaderName.c_str());
    width_ = width;
    height_ = height;

    // A borrowed colour surface decides the size, from its custom rectangle when one was set and
    // otherwise from its viewport, so the width and height passed in are overridden.
    if (colorSurface_ && !ownsColorSurface_)
    {
        const bool custom = colorSurface_->HasCustomRectangle();
        width_ = custom ? uint32_t(colorSurface_->Rectangle().width) : colorSurface_->Viewport().width;
        height_ = custom ? uint32_t(colorSurface_->Rectangle().height) : colorSurface_->Viewport().height;
    }
    else if (!colorSurface_)
    {
        // Ownership is recorded before the surface is created, so a surface whose creation fails
        // is still deleted later by ReleaseSurfaces or the destructor.
        colorSurface_ = new DPY_Surface;
        ownsColorSurface_ = true;
        if (!colorSurface_->Create(0, width_, height_, DPY_Surface::kFloat32, DPY_SurfaceApi::kTextureTarget))
            return SYS::Fail(SYS::Error, 0, "DPY_ShadowMap: cannot create a %ux%u map", width_, height_);
    }
    if (!depthSurface_)
    {
        depthSurface_ = new DPY_Surface;
        ownsDepthSurface_ = true;
        // The depth surface takes the colour surface's multisample type, so the two match when
        // bound together.
        const auto multisample = int32_t(colorSurface_->Api()->Description().MultiSampleType);
        if (!depthSurface_->Create(multisample, width_, height_, 0, DPY_SurfaceApi::kDepth))
            return SYS::Fail(SYS::Error, 0, "DPY_ShadowMap: cannot create a %ux%u depth surface", width_, height_);
    }

    // Clamped and point-filtered, so depth samples are never blended across texels or wrapped past
    // an edge.
    texture_.SetName("Surface");
    texture_.AttachSurface(*colorSurface_);
    texture_.SetWrap(TADDRESS_CLAMP);
    texture_.SetFilter(DPY::kFilterPoint);

    SetColorSurface(colorSurface_);
    SetDepthSurface(depthSurface_);
    SetCamera(&lightCamera_);
    // A perspective light camera follows the map's aspect; 512x256 gives 2.
    if (lightCamera_.Type == SPM::Camera::Perspective)
        lightCamera_.Aspect = float(width_) / float(height_);
    lightCamera_.SetViewportSize(int(width_), int(height_));
    return true;
}

void DPY_ShadowMap::ReleaseSurfaces()
{
    // The render target drops both surfaces before UseColorSurface and UseDepthSurface delete the
    // owned ones, so it never holds a deleted surface. The size of 0 then makes BeginReceive
    // return early.
    delete shader_;
    shader_ = nullptr;
    texture_.DetachSurface();
    width_ = height_ = 0;
    SetColorSurface(nullptr);
    SetDepthSurface(nullptr);
    UseColorSurface(nullptr);
    UseDepthSurface(nullptr);
}

void DPY_ShadowMap::SetSamplerRegister(int32_t stage)
{
    // Written as decimal text: stage 3 gives the macro value "3".
    SetMacro("SHADOW_SAMPLER_REGISTER", true, std::to_string(stage));
}

void DPY_ShadowMap::EnableShadows(bool enable)
{
    SetMacro("ENABLE_SHADOW", enable);
}

void DPY_ShadowMap::EnablePCF(bool enable)
{
    SetMacro("ENABLE_SHADOW_PCF", enable);
}

void DPY_ShadowMap::ComputeFocusBody(SPM::Camera& view, SPM::ConvexPolyhedron& body, const SPM::V3d& corner0,
                                     const SPM::V3d& corner1)
{
    SPM::BoxCorners corners;
    view.ComputeFrustumCorners(corners);
    body.SetFromCorners(corners);
    body.ClipByAABox(corner0, corner1);
}

// Builds a frame whose forward axis is the light direction at the view's position, bounds the
// focus points in it, then places the camera one box depth behind the box centre along the light.
// Near and far are then 0.5 and 1.5 times that depth, just enclosing the box: an extent.z of 10
// puts the camera 10 behind the centre, with near 5 and far 15.
void DPY_ShadowMap::FitOrthographicLightView(const SPM::V3d& lightDirection, SPM::Camera& view, SPM::Camera& light,
                                             const std::vector<SPM::V3d>& focus)
{
    const SPM::Mtx4& viewWorld = view.Node.GetWorldMatrix();
    // A light along the view's forward axis cannot take it as up: the view's up axis serves.
    const bool parallel = viewWorld.rot.at.Cross(lightDirection).SquareLength() == 0.0f;
    SPM::Mtx4 frame =
        Frame(viewWorld.rot.right, parallel ? viewWorld.rot.up : viewWorld.rot.at, lightDirection, viewWorld.pos);
    const SPM::Mtx4 lightView = SPM::Mtx4().ComputeViewMatrix(frame);
    SPM::V3d minimum, maximum;
    DPY::ComputePointBounds(IntoView(focus, lightView.GetMatrix4x4()), minimum, maximum);
    const SPM::V3d extent = maximum - minimum;
    const SPM::V3d centre = (maximum + minimum) * 0.5f;

    frame.pos = SPM::Mtx4().Invert(lightView).TransformPoint(SPM::V3d(centre.x, centre.y, centre.z - extent.z));
    light.Node.SetLocalMatrix(frame);
    if (light.Type == SPM::Camera::Perspective)
        light.Aspect = extent.y / extent.x;
    // Crossed on purpose: the frame's up axis is the view's forward one.
    light.Width = extent.y;
    light.Height = extent.x;
    light.Near = 0.5f * extent.z;
    light.Far = 1.5f * extent.z;
    // With far 15 and near 5, DepthScale is 1.5 and DepthOffset 7.5.
    light.DepthScale = light.Far / (light.Far - light.Near);
    light.DepthOffset = light.Near * light.DepthScale;
}

float DPY_ShadowMap::ComputeViewDepth(SPM::Camera& camera, const std::vector<SPM::V3d>& points)
{
    const SPM::Mtx4 view = camera.GetViewMatrix();
    // Starts at the largest float, so an empty point list returns it unchanged.
    float depth = 3.4028235e38f;
    for (const SPM::V3d& point : points)
        depth = std::min(depth, view.TransformPoint(point).z);
    return depth;
}

// Fits the light with a perspective warp along the light frame's up axis, which is the view
// direction made square to the light. The warp's near plane sits nOpt behind the nearest focus
// depth, and the backed-off frame and the Q x R projection replace the light camera's matrices.
void DPY_ShadowMap::FitPerspectiveLightView(const SPM::V3d& lightDirection, SPM::Camera& light, SPM::Camera& view,
                                            const std::vector<SPM::V3d>& focus, float nearDistance)
{
    const SPM::Mtx4& viewWorld = view.Node.GetWorldMatrix();
    const SPM::V3d d = viewWorld.rot.at;
    // gamma is the angle between view and light; sinGamma is sqrt(1 - cos^2), for example 0.5 for
    // a cosine of about 0.866.
    const float cosGamma = d.Dot(lightDirection);
    const float s = 1.0f - cosGamma * cosGamma;
    const float sinGamma = s * SPM::InvSqrt(s);

    SPM::V3d right = d.Cross(lightDirection);
    // A light parallel to the view leaves no cross product: the view's right axis stands in.
    if (right.SquareLength() == 0.0f)
        right = viewWorld.rot.right;
    // lightDirection x (d x lightDirection) is the part of the view direction square to the light,
    // so up points the way the view looks when seen along the light.
    SPM::V3d up = lightDirection.Cross(right);
    up.Normalize();
    SPM::V3d origin = viewWorld.pos;

    // zNear is the nearest focus depth in view space. When it is nearer than n (nearDistance, or
    // the view's near plane when nearDistance is not positive), the origin moves by zNear - n
    // along up and zNear becomes n: zNear 0.2 with n 1 moves the origin 0.8 against up.
    float zNear = ComputeViewDepth(view, focus);
    const float n = nearDistance > 0.0f ? nearDistance : view.Near;
    if (n > zNear)
    {
        origin = origin + up * (zNear - n);
        zNear = n;
    }
    // Light-space coordinates are taken before the origin backs off by nopt - zn and shifted afterwards in
    // double precision: nopt grows without bound as the light turns parallel to the view.
    SPM::V3d minimum, maximum;
    const std::vector<SPM::V3d>& inLight =
        IntoView(focus, SPM::Mtx4().ComputeViewMatrix(Frame(right, up, lightDirection, origin)).GetMatrix4x4());
    DPY::ComputePointBounds(inLight, minimum, maximum);
    // Dy, the focus points' spread along up in light space.
    const double extentY = double(maximum.y) - double(minimum.y);

    // zFar is the far end as the view sees it, foreshortened by sinGamma. With zNear 1, Dy 10 and
    // sinGamma 1, zFar is 11, nOpt is (1 + sqrt(11)) / 1.000001, about 4.32, and the origin backs
    // off about 3.32 along up. The small added constant keeps the division finite when sinGamma is
    // 0.
    const double zFar = double(zNear) + extentY * double(sinGamma);
    const double nOpt = (double(zNear) + std::sqrt(double(zNear) * zFar)) / (double(sinGamma) + 0.000001);
    const double backOff = nOpt - double(zNear);
    const SPM::Mtx4 frame = Frame(right, up, lightDirection, origin - up * float(backOff));

    // The warp Q (row vectors): y' = y m11 + m31 and w = y, with f = nopt + Dy.
    const double f = nOpt + extentY;
    // In that example f is about 14.32, m11 about 1.864 and m31 about -12.37. A point at y = nOpt
    // then warps to m11 + m31/nOpt = -1, and a point at y = f warps to +1.
    const double m11 = (f + nOpt) / extentY;
    const double m31 = -2.0 * f * nOpt / extentY;
    double low[3] = {DBL_MAX, DBL_MAX, DBL_MAX}, high[3] = {-DBL_MAX, -DBL_MAX, -DBL_MAX};
    for (const SPM::V3d& point : inLight)
    {
        // The points were taken into light space before the back-off, so adding backOff gives y in
        // the moved frame. x, z and the warped y are then divided by w = y, and the loop keeps the
        // smallest and largest value on each axis.
        const double y = double(point.y) + backOff;
        const double warped[3] = {double(point.x) / y, (y * m11 + m31) / y, double(point.z) / y};
        for (int axis = 0; axis < 3; ++axis)
        {
            low[axis] = std::min(low[axis], warped[axis]);
            high[axis] = std::max(high[axis], warped[axis]);
        }
    }
    // R = OrthoOffCenter of the warped bounds; the camera keeps the 3x4 part of Q x R.
    double scale[3], offset[3];
    for (int axis = 0; axis < 3; ++axis)
    {
        // x and y go to -1..1 and z to 0..1. Bounds 2 to 6 give scale 0.5 and offset -2 on x or y,
        // but scale 0.25 and offset -0.5 on z.
        scale[axis] = (axis == 2 ? 1.0 : 2.0) / (high[axis] - low[axis]);
        offset[axis] = axis == 2 ? -low[axis] * scale[axis] : -(low[axis] + high[axis]) / (high[axis] - low[axis]);
    }
    SPM::Mtx3 rotation;
    rotation.right = SPM::V3d(float(scale[0]), 0.0f, 0.0f);
    // R's offsets are multiplied by w = y, so they sit on the y row beside m11 scaled by scale[1],
    // and m31, scaled the same way, becomes the translation row.
    rotation.up = SPM::V3d(float(offset[0]), float(m11 * scale[1] + offset[1]), float(offset[2]));
    rotation.at = SPM::V3d(0.0f, 0.0f, float(scale[2]));
    const SPM::Mtx4 projection(rotation, SPM::V3d(0.0f, float(m31 * scale[1]), 0.0f));
    // A zero spread (Dy, or a warped range of 0) gives infinities or NaN here. The light then
    // turns orthographic and stays so for later calls, because its Type is changed.
    if (!IsFinite(projection.GetMatrix4x4()) || !IsFinite(frame.GetMatrix4x4()))
    {
        light.Type = SPM::Camera::Orthographic;
        FitOrthographicLightView(lightDirection, view, light, focus);
        return;
    }
    light.Node.SetLocalMatrix(frame);
    light.SetProjectionMatrix(projection);
}

void DPY_ShadowMap::Clear()
{
    // The colour is set to the farthest value, and only the target and depth flags of ClearFlags
    // are used. Nothing is cleared when no colour surface is attached.
    SetViewport(nullptr);
    clearColor = kFarthestDepth;
    if (ColorSurface())
        Api()->Clear(uint32_t(ClearFlags()) & (CLEAR_TARGET | CLEAR_ZBUFFER), clearColor);
}

bool DPY_ShadowMap::BeginRender()
{
    Clear();
    // A one-pixel border keeps the cleared value: a 256x256 map draws only into x and y from 1 to
    // 254.
    const GUI::Rect inner{1, 1, int32_t(width_) - 2, int32_t(height_) - 2};
    SetViewport(&inner);
    // A missing shader or a failed Begin returns false with the pass still kIdle, so EndRender
    // then does nothing.
    if (!shader_ || !Begin())
        return false;
    passState_ = kRenderingMap;

    if (DPY::Driver* driver = DPY::Driver::InstancePointer())
    {
        driver->SetZEnable(true);
        driver->SetZWriteEnable(true);
        // mirror is switched on, and culling re-applied, only when it was off; EndRender switches
        // it off again.
        if (!driver->mirror)
        {
            driver->mirror = true;
            driver->ApplyCullMode();
        }
        driver->SetAlphaTestReference(0);
        // One/zero blending makes each written fragment replace the stored value.
        if (driver->sourceBlend != DPY::kBlendOne || driver->destinationBlend != DPY::kBlendZero)
        {
            driver->sourceBlend = DPY::kBlendOne;
            driver->destinationBlend = DPY::kBlendZero;
            driver->ApplyBlend();
        }
    }
    if (Device* device = DPY_Api::CurrentDevice())
    {
        device->SetRenderState(RS_FOGENABLE, 0);
        // 15 enables writes to all four colour channels.
        device->SetRenderState(RS_COLORWRITEENABLE, 15);
    }
    if (DPY_ShaderGlobalConstantStorage* constants = DPY_ShaderGlobalConstantStorage::InstancePointer())
    {
        // Shaders receive the biases as (slope, constant) and the size with its reciprocals: 256
        // and 0.00390625.
        constants->SetFloat4(DPY::g_DepthBias, slopeBias, constantBias, 0.0f, 0.0f);
        constants->SetFloat4(DPY::g_ShadowMapSize, float(width_), float(height_), 1.0f / float(width_),
                             1.0f / float(height_));
    }
    if (DPY_ShaderHandler* handler = DPY_ShaderHandler::InstancePointer())
    {
        // Every draw until EndRender uses this shader instead of its own, and override constants
        // left from an earlier pass are cleared.
        handler->overrideShader = shader_;
        handler->keepConstants = false;
        handler->ClearOverrideConstants();
    }
    return true;
}

void DPY_ShadowMap::EndRender()
{
    // Only a BeginRender that succeeded is closed, so an unmatched or repeated EndRender does
    // nothing.
    if (passState_ != kRenderingMap)
        return;
    End();
    if (Device* device = DPY_Api::CurrentDevice())
    {
        // Depth biases are zeroed and colour writes restored for whatever draws next; culling goes
        // back to none with mirror off.
        device->SetRenderState(RS_DEPTHBIAS, 0);
        device->SetRenderState(RS_SLOPESCALEDEPTHBIAS, 0);
        device->SetRenderState(RS_COLORWRITEENABLE, 15);
    }
    if (DPY::Driver* driver = DPY::Driver::InstancePointer())
    {
        driver->mirror = false;
        driver->SetCullMode(DPY::kCullNone);
        driver->ApplyCullMode();
    }
    if (DPY_ShaderHandler* handler = DPY_ShaderHandler::InstancePointer())
    {
        handler->overrideShader = nullptr;
        handler->keepConstants = false;
    }
    passState_ = kIdle;
}

void DPY_ShadowMap::BeginReceive(int32_t stage)
{
    // A released map (size 0) leaves the pass state and the shader handler unchanged.
    if (width_ == 0 || height_ == 0)
        return;
    samplerStage_ = stage;
    passState_ = kRenderingReceivers;
    SetSamplerRegister(stage);
    if (DPY_ShaderHandler* handler = DPY_ShaderHandler::InstancePointer())
    {
        handler->extraTextureStage = stage;
        handler->extraTexture = &texture_;
    }
    // Maps clip-space x and y from -1..1 to texture 0..1 with y flipped, plus half a texel. For a
    // map 256 wide, x = -1 gives 0.5/256 and x = 1 gives 1 + 0.5/256; constantBias is added to z.
    SPM::Matrix4x4 toTexture;
    toTexture.m[0][0] = 0.5f;
    toTexture.m[1][1] = -0.5f;
    toTexture.m[2][2] = 1.0f;
    toTexture.m[3][0] = 0.5f + 0.5f / float(width_);
    toTexture.m[3][1] = 0.5f + 0.5f / float(height_);
    toTexture.m[3][2] = constantBias;
    toTexture.m[3][3] = 1.0f;
    // The current target's inverse view comes first, then the light's view, projection and texture
    // matrices; with no current target, the identity stands in for the inverse view.
    SPM::Mtx4 inverseView = SPM::Mtx4::GetIdentity();
    if (DPY_RenderTarget* target = DPY::CurrentRenderTarget)
        inverseView.Invert(target->Api()->View());
    const SPM::Mtx4 viewToLight = inverseView * lightCamera_.GetViewMatrix();
    const SPM::Matrix4x4 matrix =
        SPM::Multiply(SPM::Multiply(viewToLight.GetMatrix4x4(), lightCamera_.GetProjectionMatrix()), toTexture);
    if (DPY_ShaderGlobalConstantStorage* constants = DPY_ShaderGlobalConstantStorage::InstancePointer())
        constants->SetMatrix(DPY::g_mViewToLightProj, matrix);
}

void DPY_ShadowMap::EndReceive()
{
    // The stage saved by BeginReceive is cleared even when BeginReceive returned early; in that
    // case it is the previous stage, or 1.
    passState_ = kIdle;
    if (DPY_ShaderHandler* handler = DPY_ShaderHandler::InstancePointer())
    {
        handler->extraTexture = nullptr;
        handler->extraTextureStage = -1;
    }
    DPY::SetStageTexture(nullptr, uint32_t(samplerStage_));
}

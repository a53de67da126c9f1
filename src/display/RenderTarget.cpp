/*
 * Implements the two halves of a render target: DPY_RenderTarget owns or borrows its surfaces and
 * camera and keeps the clear flags, while DPY_RenderTargetApi binds those surfaces to the current
 * device, pushes camera matrices and frame constants, clears and begins the scene. The target
 * mirrors its surface and camera pointers into the Api half, so every setter on the target must
 * also update the Api's copy. A frame runs Begin, which binds surfaces, sets transforms, begins
 * the scene and records the target in DPY::CurrentRenderTarget, then End, which flushes 2D quads,
 * re-arms SetupTransforms and ends the scene. Window messages reach OnWindowMessage through a
 * signal connection made in Attach and dropped in Detach.
 */
#include "display/RenderTarget.h"

#include "display/Api.h"
#include "display/Color.h"
#include "display/Driver.h"
#include "display/Immediate2dQuad.h"
#include "display/Screen.h"
#include "display/ShaderConstants.h"
#include "display/Surface.h"
#include "math/SPM/Camera.h"
#include "platform/window/Messages.h"

#include <cstring>

using namespace GPU;

namespace DPY
{
// Set only by DPY_RenderTarget::Begin; cleared by End and by the destructor of the target it
// points to, so it never outlives that target.
DPY_RenderTarget* CurrentRenderTarget = nullptr;

// Formats with depth bits get CLEAR_ZBUFFER; only the three listed formats add CLEAR_STENCIL, so
// FMT_D24S8 yields both bits and a format without depth bits yields 0.
uint32_t ClearFlagsOfDepthFormat(Format format)
{
    uint32_t flags = DepthFormatBits(format) != 0 ? uint32_t(CLEAR_ZBUFFER) : 0u;
    if (format == FMT_D15S1 || format == FMT_D24S8 || format == FMT_D24X4S4)
        flags |= CLEAR_STENCIL;
    return flags;
}
} // namespace DPY

namespace
{
// Copies as many bytes as the device matrix holds, so both types must share the same 4x4 float
// layout and element order.
GPU::Matrix ToDevice(const SPM::Matrix4x4& m)
{
    GPU::Matrix matrix;
    std::memcpy(matrix.m, m.m, sizeof matrix.m);
    return matrix;
}
} // namespace

DPY_RenderTargetApi::~DPY_RenderTargetApi()
{
    Detach();
}

// Detaching first drops any earlier connection. The handler captures this and target, so the
// connection must be broken before either is destroyed; a null window leaves the Api unattached.
void DPY_RenderTargetApi::Attach(DPY_RenderTarget* target, SYS_Window* window)
{
    Detach();
    window_ = window;
    if (window)
        messageConnection_ = window->ConnectMessageHandler(
            [this, target](unsigned message, unsigned wParam, unsigned lParam, int* result)
            { return OnWindowMessage(target, message, wParam, lParam, result); });
}

void DPY_RenderTargetApi::Detach()
{
    messageConnection_.disconnect();
    window_ = nullptr;
}

// Binds the colour target, then the optional depth surface, then sets transforms and ambient
// light; any failure returns false before BeginScene is called. Without a driver the ambient falls
// back to a dark grey, and its alpha is forced to 1.
bool DPY_RenderTargetApi::Begin()
{
    GPU::Device* device = DPY_Api::CurrentDevice();
    if (!device || !colorSurface || Failed(device->SetRenderTarget(0, colorSurface->Surface())))
        return false;
    if (depthSurface && Failed(device->SetDepthStencilSurface(depthSurface->Surface())))
        return false;
    SetupTransforms();
    const DPY::Driver* driver = DPY::Driver::InstancePointer();
    const DPY::Color ambient = driver ? driver->ambientColor : DPY::Color(0.08f, 0.08f, 0.08f, 1.0f);
    device->SetRenderState(RS_AMBIENT, DPY::PackARGB(ambient.r, ambient.g, ambient.b, 1.0f));
    return Succeeded(device->BeginScene());
}

// Only clears what is bound: used gains CLEAR_TARGET when a colour surface exists and the caller
// asked for it, and the requested z and stencil bits when a depth surface exists. Example:
// TARGET|ZBUFFER with no depth surface clears colour only. Depth clears to 1.0 and stencil to 0; a
// failure is reported but still returned.
GPU::HRESULT DPY_RenderTargetApi::Clear(uint32_t flags, uint32_t argb)
{
    GPU::Device* device = DPY_Api::CurrentDevice();
    if (!device)
        return DPY::ShowDisplayError(DPY::kErrorNullReference, DPY::kWarningError);
    uint32_t used = 0;
    HRESULT code = S_OK;
    if (colorSurface && (flags & CLEAR_TARGET))
    {
        code = device->SetRenderTarget(0, colorSurface->Surface());
        used |= CLEAR_TARGET;
    }
    if (Succeeded(code) && depthSurface)
    {
        code = device->SetDepthStencilSurface(depthSurface->Surface());
        used |= flags & (CLEAR_ZBUFFER | CLEAR_STENCIL);
    }
    if (Succeeded(code))
        code = device->Clear(0, nullptr, flags & used, argb, 1.0f, 0);
    if (Failed(code))
        DPY::ShowDisplayError(code, DPY::kWarningError);
    return code;
}

// Does its work once until End resets transformsSet. With a camera, the camera's matrices replace
// the stored ones; without one, the last stored projection and view are reused, for example those
// from SetProjectionMatrix.
void DPY_RenderTargetApi::SetupTransforms()
{
    if (transformsSet)
        return;
    transformsSet = true;
    GPU::Device* device = DPY_Api::CurrentDevice();
    DPY_ShaderGlobalConstantStorage* constants = DPY_ShaderGlobalConstantStorage::InstancePointer();
    if (camera)
    {
        projection_ = camera->GetProjectionMatrix();
        view_ = camera->GetViewMatrix();
    }
    if (device)
    {
        device->SetTransform(TS_PROJECTION, ToDevice(projection_));
        device->SetTransform(TS_VIEW, ToDevice(view_.GetMatrix4x4()));
    }
    ApplyViewport();
    if (!constants)
        return;
    constants->SetMatrix(DPY::g_mProjection, projection_);
    constants->SetMatrix(DPY::g_mView, view_);
    // A singular rotation leaves the previous inverse view in the constants rather than inverting
    // it.
    if (view_.rot.GetDeterminant() != 0.0f)
        constants->SetMatrix(DPY::g_mInverseView, SPM::Mtx4().Invert(view_));
    if (!colorSurface)
        return;
    const DPY::SurfaceViewport& v = colorSurface->Viewport();
    const float w = float(v.width), h = float(v.height), x = float(v.x), y = float(v.y);
    const float sw = float(colorSurface->FullWidth()), sh = float(colorSurface->FullHeight());
    constants->SetFloat4(DPY::g_Viewport, w, h, x, y);
    // Maps clip space onto texture coordinates of the viewport inside the full surface, with y
    // flipped. Example: an 800x600 surface with a 400x300 viewport at (0,0) gives (0.25, -0.25,
    // 0.25, 0.25), so clip x of -1 and 1 land on u of 0 and 0.5.
    constants->SetFloat4(DPY::g_TexcoordScreenTransform, 0.5f * w / sw, -0.5f * h / sh, (0.5f * w + x) / sw,
                         (0.5f * h + y) / sh);
    constants->SetFloat4(DPY::g_DepthRange, v.minimumDepth, v.maximumDepth, v.maximumDepth - v.minimumDepth, 1.0f);
}

void DPY_RenderTargetApi::ApplyViewport() const
{
    GPU::Device* device = DPY_Api::CurrentDevice();
    if (!device || !colorSurface)
        return;
    const DPY::SurfaceViewport& v = colorSurface->Viewport();
    GPU::Viewport viewport;
    viewport.X = v.x;
    viewport.Y = v.y;
    viewport.Width = v.width;
    viewport.Height = v.height;
    viewport.MinZ = v.minimumDepth;
    viewport.MaxZ = v.maximumDepth;
    device->SetViewport(viewport);
}

// Rows 0 to 3 come from the transform and only the last column is replaced. Device and constants
// are updated at once, but the next SetupTransforms with a camera overwrites this projection.
void DPY_RenderTargetApi::SetProjectionMatrix(const SPM::Mtx4& transform, const SPM::V3d& lastColumn, float w)
{
    projection_ = transform.GetMatrix4x4();
    projection_.m[0][3] = lastColumn.x;
    projection_.m[1][3] = lastColumn.y;
    projection_.m[2][3] = lastColumn.z;
    projection_.m[3][3] = w;
    if (GPU::Device* device = DPY_Api::CurrentDevice())
        device->SetTransform(TS_PROJECTION, ToDevice(projection_));
    if (DPY_ShaderGlobalConstantStorage* constants = DPY_ShaderGlobalConstantStorage::InstancePointer())
        constants->SetMatrix(DPY::g_mProjection, projection_);
}

// The inverse of SetProjectionMatrix: rows 0 to 2 become right, up and at, row 3 the position, and
// the last column comes back separately.
void DPY_RenderTargetApi::GetProjectionMatrix(SPM::Mtx4& transform, SPM::V3d& lastColumn, float& w) const
{
    const auto& m = projection_.m;
    transform.rot.right = SPM::V3d(m[0][0], m[0][1], m[0][2]);
    transform.rot.up = SPM::V3d(m[1][0], m[1][1], m[1][2]);
    transform.rot.at = SPM::V3d(m[2][0], m[2][1], m[2][2]);
    transform.pos = SPM::V3d(m[3][0], m[3][1], m[3][2]);
    lastColumn = SPM::V3d(m[0][3], m[1][3], m[2][3]);
    w = m[3][3];
}

// Full-screen windows report every point as client area and swallow the context menu; windowed
// ones pass both on. Background erasing and sizing are claimed with a result of 1.
BL::CbkReturnType DPY_RenderTargetApi::OnWindowMessage(DPY_RenderTarget* target, unsigned message, unsigned wParam,
                                                       unsigned lParam, int* result)
{
    const bool windowed = DPY::Screen.windowed;
    switch (message)
    {
    case Win::WM_SIZE:
        if (wParam != Win::SIZE_MINIMIZED && DPY_Api::CurrentDevice())
        {
            // Width is the low word of lParam and height the high word, each at least 1; for
            // example 0x01E00280 gives 640x480.
            const int32_t width = std::max<int32_t>(lParam & 0xFFFF, 1);
            const int32_t height = std::max<int32_t>(lParam >> 16, 1);
            DPY_Api::InstancePointer()->Resize(width, height);
            // No nested frame here: the message pump already runs inside one.
            if (windowed)
                target->ResizeSurfaces(uint32_t(width), uint32_t(height));
        }
        *result = 0;
        return BL::kHandled;
    case Win::WM_ERASEBKGND:
    case Win::WM_SIZING:
        *result = 1;
        return BL::kHandled;
    case Win::WM_NCHITTEST:
        if (windowed)
            return BL::kNotHandled;
        *result = int(Win::HTCLIENT);
        return BL::kHandled;
    case Win::WM_CONTEXTMENU:
        if (windowed)
            return BL::kNotHandled;
        *result = 0;
        return BL::kHandled;
    default:
        return BL::kNotHandled;
    }
}

// Surfaces and camera made here are owned and deleted by the destructor. The camera starts at 60
// and 4:3, and a perspective camera then takes its aspect from width over height, skipped when
// height is 0 to avoid dividing by zero.
DPY_RenderTarget::DPY_RenderTarget(int32_t creationFlags, SYS_Window* window, uint32_t width, uint32_t height)
    : api_(new DPY_RenderTargetApi), screen_(&DPY::Screen), window_(window)
{
    if (creationFlags & kCreateColorSurface)
    {
        ownColorSurface_ = new DPY_Surface;
        ownColorSurface_->Create(-1, width, height, 0, DPY_SurfaceApi::kFbColor);
        colorSurface_ = ownColorSurface_;
    }
    if (creationFlags & kCreateDepthSurface)
    {
        ownDepthSurface_ = new DPY_Surface;
        ownDepthSurface_->Create(-1, width, height, 0, DPY_SurfaceApi::kFbDepth);
        depthSurface_ = ownDepthSurface_;
    }
    if (creationFlags & kCreateCamera)
    {
        ownCamera_ = new SPM::Camera;
        ownCamera_->Reset(60.0f, 4.0f / 3.0f);
        if (ownCamera_->Type == SPM::Camera::Perspective && height != 0)
            ownCamera_->Aspect = float(width) / float(height);
        ownCamera_->SetViewportSize(int(width), int(height));
        camera_ = ownCamera_;
        api_->camera = ownCamera_;
        api_->colorSurface = colorSurface_ ? colorSurface_->Api() : nullptr;
        api_->ApplyViewport();
        api_->depthSurface = depthSurface_ ? depthSurface_->Api() : nullptr;
    }
    UpdateClearFlags();
    // Unless messages are ignored, attaches to the given window or, when it is null, the screen's
    // main window.
    if (!(creationFlags & kIgnoreWindowMessages))
    {
        if (!window_)
            window_ = screen_->window;
        api_->Attach(this, window_);
    }
    // A target created with a colour surface clears it once, using clearColor.
    if (colorSurface_)
        Clear(uint32_t(clearFlags_) & 7u);
}

// Clears the global pointer first so nothing keeps using this target, deletes only owned objects
// and detaches before deleting the Api so the window handler stops calling into it.
DPY_RenderTarget::~DPY_RenderTarget()
{
    if (DPY::CurrentRenderTarget == this)
        DPY::CurrentRenderTarget = nullptr;
    delete ownCamera_;
    delete ownDepthSurface_;
    delete ownColorSurface_;
    api_->Detach();
    delete api_;
}

void DPY_RenderTarget::UpdateClearFlags()
{
    clearFlags_ = colorSurface_ ? int32_t(CLEAR_TARGET) : 0;
    // Depth and stencil bits are added only when the depth surface has a device surface whose
    // format can be read.
    if (depthSurface_ && depthSurface_->Api()->Surface())
        clearFlags_ |= int32_t(DPY::ClearFlagsOfDepthFormat(depthSurface_->Api()->Description().Format));
}

void DPY_RenderTarget::SetViewport(const GUI::Rect* rectangle)
{
    if (!colorSurface_)
        return;
    colorSurface_->SetViewport(rectangle);
    // Re-mirrors the surface's Api before pushing its new viewport to the device.
    api_->colorSurface = colorSurface_->Api();
    api_->ApplyViewport();
}

void DPY_RenderTarget::ResizeSurfaces(uint32_t width, uint32_t height)
{
    // Full-screen surfaces keep their size; only windowed ones follow the window.
    if (!screen_->windowed)
        return;
    if (colorSurface_)
        colorSurface_->Resize(width, height);
    if (depthSurface_)
        depthSurface_->Resize(width, height);
}

bool DPY_RenderTarget::Begin()
{
    if (!api_->Begin())
        return false;
    DPY::CurrentRenderTarget = this;
    return true;
}

void DPY_RenderTarget::End()
{
    // Queued 2D quads are flushed before EndScene so they land in this frame; resetting
    // transformsSet makes the next Begin recompute matrices.
    if (DPY::Immediate2dQuad* quads = DPY::Immediate2dQuad::InstancePointer())
        quads->Flush();
    api_->transformsSet = false;
    if (GPU::Device* device = DPY_Api::CurrentDevice())
        device->EndScene();
    DPY::CurrentRenderTarget = nullptr;
}

void DPY_RenderTarget::Clear(uint32_t flags)
{
    // The request is masked by clearFlags_, so asking for stencil on a format without one clears
    // nothing extra; without a colour surface nothing is cleared at all.
    if (colorSurface_)
        api_->Clear(flags & uint32_t(clearFlags_), clearColor);
}

// Takes no ownership; a surface this target created is still deleted by the destructor even after
// being replaced here.
void DPY_RenderTarget::SetColorSurface(DPY_Surface* surface)
{
    colorSurface_ = surface;
    api_->colorSurface = surface ? surface->Api() : nullptr;
    api_->ApplyViewport();
    UpdateClearFlags();
}

void DPY_RenderTarget::SetCamera(SPM::Camera* camera)
{
    camera_ = camera;
    api_->camera = camera;
}

void DPY_RenderTarget::SetDepthSurface(DPY_Surface* surface)
{
    depthSurface_ = surface;
    api_->depthSurface = surface ? surface->Api() : nullptr;
    UpdateClearFlags();
}

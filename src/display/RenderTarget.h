#pragma once

#include "core/SYS/Window.h"
#include "display/Rect.h"
#include "math/SPM/Mtx4.h"
#include "platform/gpu/Types.h"

#include <boost/signals2/connection.hpp>
#include <cstdint>

class DPY_Light;
class DPY_RenderTarget;
class DPY_Surface;
class DPY_SurfaceApi;
struct DPY_Screen;

namespace SPM
{
class Camera;
}

// The device half of a render target: binds its surfaces, works the camera's
// matrices and the frame constants once per frame, clears, begins the scene and
// resizes the device when the window is sized.
class DPY_RenderTargetApi
{
public:
    DPY_RenderTargetApi() = default;
    ~DPY_RenderTargetApi();
    DPY_RenderTargetApi(const DPY_RenderTargetApi&) = delete;
    DPY_RenderTargetApi& operator=(const DPY_RenderTargetApi&) = delete;

    void Attach(DPY_RenderTarget* target, SYS_Window* window);
    void Detach();
    bool Begin();
    GPU::HRESULT Clear(uint32_t flags, uint32_t argb);
    // Once per Begin/End pair.
    void SetupTransforms();
    // The transform widened to 4x4 with (x, y, z, w) as its last column.
    void SetProjectionMatrix(const SPM::Mtx4& transform, const SPM::V3d& lastColumn, float w);
    void GetProjectionMatrix(SPM::Mtx4& transform, SPM::V3d& lastColumn, float& w) const;
    // Writes the colour surface's viewport to the device.
    void ApplyViewport() const;
    BL::CbkReturnType OnWindowMessage(DPY_RenderTarget* target, unsigned message, unsigned wParam, unsigned lParam,
                                      int* result);

    SPM::Camera* camera = nullptr;
    DPY_SurfaceApi* colorSurface = nullptr;
    DPY_SurfaceApi* depthSurface = nullptr;
    bool transformsSet = false;
    // A debug switch: nothing in the engine turns it on.
    bool debugCamera = false;

    const SPM::Matrix4x4& Projection() const { return projection_; }
    const SPM::Mtx4& View() const { return view_; }

private:
    SYS_Window* window_ = nullptr;
    boost::signals2::connection messageConnection_;
    SPM::Matrix4x4 projection_;
    SPM::Mtx4 view_ = SPM::Mtx4::GetIdentity();
};

// A place to draw a frame into: a colour surface, an optional depth surface and a camera.
class DPY_RenderTarget
{
public:
    enum CreationFlags : int32_t
    {
        kCreateColorSurface = 1,
        kCreateDepthSurface = 2,
        kCreateCamera = 4,
        kIgnoreWindowMessages = 8,
    };

    // A null window means the display's main window.
    DPY_RenderTarget(int32_t creationFlags, SYS_Window* window, uint32_t width, uint32_t height);
    ~DPY_RenderTarget();
    DPY_RenderTarget(const DPY_RenderTarget&) = delete;
    DPY_RenderTarget& operator=(const DPY_RenderTarget&) = delete;

    // Target when there is a colour surface; z-buffer and stencil by the depth surface's format.
    void UpdateClearFlags();
    // A rectangle on the colour surface, or null for the surface's own.
    void SetViewport(const GUI::Rect* rectangle);
    void ResizeSurfaces(uint32_t width, uint32_t height);
    // True when the scene began; this becomes the current render target.
    bool Begin();
    void End();
    void Clear(uint32_t flags);
    // Binds a colour or depth surface the owner made (either may be null).
    void SetColorSurface(DPY_Surface* surface);
    void SetDepthSurface(DPY_Surface* surface);
    // The camera of both halves.
    void SetCamera(SPM::Camera* camera);

    DPY_RenderTargetApi* Api() const { return api_; }
    SPM::Camera* Camera() const { return camera_; }
    DPY_Surface* ColorSurface() const { return colorSurface_; }
    DPY_Surface* DepthSurface() const { return depthSurface_; }
    SYS_Window* Window() const { return window_; }
    int32_t ClearFlags() const { return clearFlags_; }

    uint32_t clearColor = 0xFF000000;
    // The light drawn with, not owned; null for none.
    DPY_Light* light = nullptr;

private:
    DPY_RenderTargetApi* api_;
    SPM::Camera* camera_ = nullptr;
    DPY_Surface* colorSurface_ = nullptr;
    DPY_Surface* depthSurface_ = nullptr;
    DPY_Screen* screen_;
    SYS_Window* window_;
    int32_t clearFlags_ = 0;
    SPM::Camera* ownCamera_ = nullptr;
    DPY_Surface* ownColorSurface_ = nullptr;
    DPY_Surface* ownDepthSurface_ = nullptr;
};

namespace DPY
{
// The render target between its Begin and End; null between frames.
extern DPY_RenderTarget* CurrentRenderTarget;
// Depth bits of the formats a render target clears the z-buffer of; stencil of those with one.
uint32_t ClearFlagsOfDepthFormat(GPU::Format format);
} // namespace DPY

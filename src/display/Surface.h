#pragma once

#include "display/Rect.h"
#include "display/SurfaceApi.h"

#include <gc/gc_cpp.h>
#include <string>

// A named kind of drawable storage with a viewport: the back buffer, a depth
// buffer, a render-target texture or a system-memory copy.
class DPY_Surface : public gc_cleanup
{
public:
    using Type = DPY_SurfaceApi::Type;
    // Configuration format codes; the device format of each is the surface storage's business.
    enum Format : int32_t
    {
        kRGBA16 = 0,
        kRGB15 = 1,
        kRGB16 = 2,
        kR4G4B4A4 = 3,
        kI8 = 5,
        kRGB24 = 6,
        kRGBA32 = 7,
        kFloat32 = 8,
        kDepth16 = 11,
        kDepth32 = 13,
        kDepth24 = 14,
        kDepth24Stencil8 = 16,
    };

    DPY_Surface();
    ~DPY_Surface() override;
    DPY_Surface(const DPY_Surface&) = delete;
    DPY_Surface& operator=(const DPY_Surface&) = delete;

    // A multisample type below 0 takes the back buffer's.
    bool Create(int32_t multisampleType, uint32_t width, uint32_t height, int32_t formatCode, int32_t type);
    // Follows a new window size; a rectangle a caller set stays as it is.
    void Resize(uint32_t width, uint32_t height);
    // A caller's rectangle (null: the surface's own), clipped to the surface and handed to the storage.
    void SetViewport(const GUI::Rect* rectangle);
    // Full size from the storage; the viewport is the rectangle, or the whole surface without a
    // caller's rectangle, clipped to the full size.
    void ResetViewport();

    // Exact names; unknown ones give FbColor and RGBA32.
    static int32_t TypeFromString(const std::string& name);
    static int32_t FormatFromString(const std::string& name);

    DPY_SurfaceApi* Api() const { return api_; }
    const DPY::SurfaceViewport& Viewport() const { return viewport_; }
    uint32_t FullWidth() const { return fullWidth_; }
    uint32_t FullHeight() const { return fullHeight_; }
    const GUI::Rect& Rectangle() const { return rectangle_; }
    int32_t GetType() const { return type_; }
    bool HasCustomRectangle() const { return customRectangle_; }

private:
    void ClipToSurface(const GUI::Rect& rectangle);

    DPY_SurfaceApi* api_;
    uint32_t fullWidth_ = 0;
    uint32_t fullHeight_ = 0;
    DPY::SurfaceViewport viewport_;
    GUI::Rect rectangle_;
    int32_t type_ = 0;
    bool customRectangle_ = false;
};

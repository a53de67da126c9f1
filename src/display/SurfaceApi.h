#pragma once

#include "display/DeviceStorage.h"
#include "display/PixelFormat.h"
#include "display/Rect.h"
#include "platform/gpu/Resources.h"

#include <cstdint>
#include <memory>
#include <string>

namespace DPY
{
class Image;

// Texture creation flags; other bits are carried along.
enum : uint32_t
{
    kCreateFullChain = 1,
    kKeepHighPrecision = 16,
};

// The Direct3D format of an image's pixel format code; codes beyond DXT5 are A8R8G8B8.
GPU::Format PixelFormatToD3D(PixelFormat format);
// The pixel format an image's texture takes on a device with or without 32-bit and 24-bit textures.
PixelFormat ChooseTextureFormat(const Image& image, uint32_t flags, bool a8r8g8b8Textures, bool r8g8b8Textures);
// The image's own chain, a chain down to a side of 1, or one level.
uint32_t TextureLevelCount(const Image& image, uint32_t flags);

// The Direct3D format of a surface format code; 0 is not looked up (the display's default).
GPU::Format SurfaceFormatToD3D(int32_t code);
// Depth bits of a depth format, 0 for any other.
uint32_t DepthFormatBits(GPU::Format format);

struct SurfaceViewport
{
    uint32_t x = 0, y = 0, width = 0, height = 0;
    float minimumDepth = 0.0f, maximumDepth = 1.0f;
};
} // namespace DPY

// The device storage behind a surface or texture: made per surface type, dropped
// and made again around a device loss, described, and locked for reading.
class DPY_SurfaceApi
{
public:
    // What the storage is.
    enum Kind : int32_t
    {
        kNone = 0,
        kTexture = 1,
        kDepthStencil = 2,
        kBackBuffer = 3,
        kDeviceDepthStencil = 4,
        kCopyTexture = 5,
    };
    // Surface types, as the configuration names them.
    enum Type : int32_t
    {
        kFbColor = 1,
        kFbDepth = 2,
        kTextureTarget = 4,
        kDepth = 5,
        kFbCopyDest = 6,
    };

    DPY_SurfaceApi();
    virtual ~DPY_SurfaceApi();
    DPY_SurfaceApi(const DPY_SurfaceApi&) = delete;
    DPY_SurfaceApi& operator=(const DPY_SurfaceApi&) = delete;

    // A format code of 0 takes the display's default; a multisample type below 0 the back buffer's.
    bool Create(int32_t formatCode, uint32_t width, uint32_t height, int32_t type, int32_t multisampleType = -1);
    // False without surface: sizes and viewport become 0.
    bool UpdateDesc();
    // The rectangle clipped to the surface, or the whole surface without one; true when one was given.
    bool SetViewport(const GPU::Rect* rectangle);
    // Null when the lock fails; the caller unlocks the surface.
    void* LockForRead();

    // A managed texture from an image (not a cube), its levels uploaded.
    bool CreateFromImage(const DPY::Image* image, uint32_t flags);
    // Writes the image into a level in the texture's format; false when the lock fails.
    static bool UploadLevel(GPU::Texture* texture, uint32_t level, const DPY::Image& image,
                            DPY::PixelFormat formatCode);
    // New contents for level 0 and reductions of them for the other levels.
    bool UploadImage(const DPY::Image* image);
    // A full level chain made from the image; true when there is nothing to do.
    bool GenerateMipmaps(uint32_t flags, const DPY::Image* image);
    // The same from level 0 read back.
    bool RegenerateMipmaps(uint32_t flags);
    // Level 0 of a texture or a system-memory copy as a new image; null for other storage.
    std::unique_ptr<DPY::Image> ReadToImage();

    // Zero bytes over the viewport's rows of level 0; false when the lock fails.
    bool ClearPixels();
    // Copies a rectangle of source (null: its viewport) into this surface's rectangle (null: its
    // viewport), stretching and converting when the sizes or pixel sizes differ; with blend, source
    // pixels are laid over by their alpha. False for an empty rectangle or a failed call.
    bool CopyRect(const GUI::Rect* sourceRect, const GUI::Rect* destinationRect, DPY_SurfaceApi& source, bool blend);
    // The source rectangle onto the whole of this surface.
    bool StretchTo(const GUI::Rect* sourceRect, DPY_SurfaceApi& source);
    // Row copies between level 0 of two textures; each rectangle is clipped to its own surface.
    static bool CopyTextureData(const GPU::Rect& sourceRect, uint32_t sourceBytes, GPU::Texture* source,
                                GPU::Texture* destination, const GPU::Rect& destinationRect, uint32_t destinationBytes,
                                bool blend);
    // The viewport's pixels as an opaque PNG file.
    bool SaveToFile(const std::string& fileName);
    // Bytes per pixel of the storage in copies and clears: 2 for the 16-bit formats, else 4.
    uint32_t CopyBytesPerPixel() const;

    GPU::Surface* Surface() const { return surface_; }
    GPU::Texture* Texture() const { return texture_; }
    const GPU::SurfaceDesc& Description() const { return description_; }
    uint32_t LevelCount() const { return levelCount_; }
    Kind GetKind() const { return kind_; }
    int32_t FormatCode() const { return formatCode_; }
    uint32_t FullWidth() const { return fullWidth_; }
    uint32_t FullHeight() const { return fullHeight_; }
    const DPY::SurfaceViewport& Viewport() const { return viewport_; }

private:
    void ReleaseStorage();
    void TakeLevelZero();
    // Fills the levels after the first from successive reductions of the image.
    void FillLowerLevels(const DPY::Image& image);
    void OnDeviceLost();
    void OnDeviceReset();

    GPU::Surface* surface_ = nullptr;
    GPU::Texture* texture_ = nullptr;
    DPY_DeviceConnections connections_;
    GPU::SurfaceDesc description_;
    uint32_t levelCount_ = 0;
    Kind kind_ = kNone;
    int32_t formatCode_ = 0;
    uint32_t fullWidth_ = 0;
    uint32_t fullHeight_ = 0;
    DPY::SurfaceViewport viewport_;
};

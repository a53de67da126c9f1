/*
 * Owns the device storage behind a surface: a back-buffer or depth-stencil surface, or a texture
 * whose level 0 serves as the surface. Create and CreateFromImage make the storage, and UpdateDesc
 * records its description. That description outlives ReleaseStorage, so OnDeviceReset can remake
 * storage that OnDeviceLost released. The image path chooses a pixel format and level count,
 * uploads level 0 and fills lower levels by repeated resizing; ReadToImage copies a texture back
 * into an image so mipmaps can be regenerated.
 */
#include "display/SurfaceApi.h"

#include "core/SYS/Report.h"
#include "display/Api.h"
#include "display/Image.h"

#include <algorithm>
#include <cstring>

using namespace GPU;

namespace DPY
{
// Takes the surface format codes; 0, 1, 5, 7 and any other code without a case give A8R8G8B8.
Format SurfaceFormatToD3D(int32_t code)
{
    switch (code)
    {
    case 2:
        return FMT_R5G6B5;
    case 3:
        return FMT_A4R4G4B4;
    case 6:
        return FMT_R8G8B8;
    case 8:
        return FMT_R32F;
    case 9:
        return FMT_G32R32F;
    case 10:
        return FMT_A32B32G32R32F;
    case 11:
        return FMT_D16;
    case 12:
        return FMT_D15S1;
    case 13:
        return FMT_D32;
    case 14:
        return FMT_D24X8;
    case 15:
        return FMT_D24X4S4;
    case 16:
        return FMT_D24S8;
    default:
        return FMT_A8R8G8B8;
    }
}

Format PixelFormatToD3D(PixelFormat format)
{
    switch (format)
    {
    case kFormat565:
        return FMT_R5G6B5;
    case kFormat1555:
        return FMT_A1R5G5B5;
    case kFormat4444:
        return FMT_A4R4G4B4;
    case kFormat888:
        return FMT_R8G8B8;
    case kFormatLUM8:
        return FMT_L8;
    case kFormatDXT1:
        return FMT_DXT1;
    case kFormatDXT3:
        return FMT_DXT3;
    case kFormatDXT5:
        return FMT_DXT5;
    default:
        return FMT_A8R8G8B8;
    }
}

// Compressed formats and those past DXT5 pass through. A translucent 8888 image keeps 8888 only
// when the device has such textures, and gets 4444 otherwise. Without kKeepHighPrecision
// everything else, even opaque 8888, drops to 565; with it, 888 becomes 8888 when R8G8B8 textures
// are unsupported.
PixelFormat ChooseTextureFormat(const Image& image, uint32_t flags, bool a8r8g8b8Textures, bool r8g8b8Textures)
{
    const PixelFormat format = image.format;
    if (format > kFormatDXT5 || IsCompressed(format))
        return format;
    if (format == kFormat8888 && image.HasTranslucentPixels())
        return a8r8g8b8Textures ? kFormat8888 : kFormat4444;
    if (!(flags & kKeepHighPrecision))
        return kFormat565;
    return format == kFormat888 && !r8g8b8Textures ? kFormat8888 : format;
}

// Without kCreateFullChain there is one level; with stored mips, those plus the base. Otherwise
// sizes halve, rounding up, until either side reaches 1: 256x64 gives 7 levels and 5x5 gives 4 (5,
// 3, 2, 1).
uint32_t TextureLevelCount(const Image& image, uint32_t flags)
{
    if (!(flags & kCreateFullChain))
        return 1;
    if (!image.mips.empty())
        return static_cast<uint32_t>(image.mips.size()) + 1;
    uint32_t count = 1;
    for (uint32_t width = image.width, height = image.height; width > 1 && height > 1; ++count)
    {
        width = (width + 1) / 2;
        height = (height + 1) / 2;
    }
    return count;
}

// Counts depth bits only, not stencil; 0 for any format not listed.
uint32_t DepthFormatBits(Format format)
{
    switch (format)
    {
    case FMT_D16_LOCKABLE:
    case FMT_D16:
        return 16;
    case FMT_D32:
        return 32;
    case FMT_D15S1:
        return 15;
    case FMT_D24S8:
    case FMT_D24X8:
    case FMT_D24X4S4:
        return 24;
    default:
        return 0;
    }
}
} // namespace DPY

namespace
{
// A render-target texture of the back buffer's kind keeps an alpha channel.
Format WithAlpha(Format format)
{
    switch (format)
    {
    case FMT_X8R8G8B8:
        return FMT_A8R8G8B8;
    case FMT_X1R5G5B5:
        return FMT_A1R5G5B5;
    case FMT_X4R4G4B4:
        return FMT_A4R4G4B4;
    default:
        return format;
    }
}
} // namespace

DPY_SurfaceApi::DPY_SurfaceApi()
{
    // Both handlers capture this, so the destructor disconnects them.
    connections_.Connect([this] { OnDeviceLost(); }, [this] { OnDeviceReset(); });
}

DPY_SurfaceApi::~DPY_SurfaceApi()
{
    ReleaseStorage();
    connections_.Disconnect();
}

// Only the device objects go; description_, kind_ and levelCount_ stay for OnDeviceReset.
void DPY_SurfaceApi::ReleaseStorage()
{
    SafeRelease(surface_);
    SafeRelease(texture_);
}

void DPY_SurfaceApi::TakeLevelZero()
{
    // surface_ becomes level 0 of the texture, so the description, viewport and locks act on that
    // level.
    if (texture_)
        texture_->GetSurfaceLevel(0, &surface_);
}

bool DPY_SurfaceApi::Create(int32_t formatCode, uint32_t width, uint32_t height, int32_t type, int32_t multisampleType)
{
    // Earlier storage is released first, so a failed Create leaves none.
    ReleaseStorage();
    kind_ = kNone;
    formatCode_ = 0;
    GPU::Device* device = DPY_Api::CurrentDevice();
    DPY_Api* api = DPY_Api::InstancePointer();
    if (!device || !api)
        return false;
    const SurfaceDesc& backBuffer = api->BackBufferDesc();
    switch (type)
    {
    case kFbColor:
        kind_ = kBackBuffer;
        device->GetBackBuffer(0, 0, &surface_);
        break;
    case kFbDepth:
    case kDepth:
    {
        kind_ = kDepthStencil;
        // Code 0 takes the device's current depth-stencil format and a negative multisample type
        // takes the back buffer's; the quality always follows the back buffer.
        const Format format =
            formatCode ? DPY::SurfaceFormatToD3D(formatCode) : api->CurrentSettings().depthStencilFormat;
        const uint32_t samples = multisampleType >= 0 ? uint32_t(multisampleType) : backBuffer.MultiSampleType;
        device->CreateDepthStencilSurface(width, height, format, samples, backBuffer.MultiSampleQuality, true,
                                          &surface_);
        break;
    }
    case kTextureTarget:
        kind_ = kTexture;
        // A single-level render target in the default pool; without a code it uses the back
        // buffer's format with alpha.
        device->CreateTexture(width, height, 1, USAGE_RENDERTARGET,
                              formatCode ? DPY::SurfaceFormatToD3D(formatCode) : WithAlpha(backBuffer.Format),
                              POOL_DEFAULT, &texture_);
        break;
    case kFbCopyDest:
    {
        kind_ = kCopyTexture;
        const Format wanted = formatCode ? DPY::SurfaceFormatToD3D(formatCode) : WithAlpha(backBuffer.Format);
        // A system-memory copy target is R5G6B5 when that was asked for and A8R8G8B8 otherwise:
        // the two formats ReadToImage reads.
        device->CreateTexture(width, height, 1, 0, wanted == FMT_R5G6B5 ? FMT_R5G6B5 : FMT_A8R8G8B8, POOL_SYSTEMMEM,
                              &texture_);
        break;
    }
    case 3:
        break;
    default:
        return false;
    }
    TakeLevelZero();
    // Success means a surface came out.
    return UpdateDesc();
}

bool DPY_SurfaceApi::UpdateDesc()
{
    if (surface_)
    {
        description_ = surface_->GetDesc();
        levelCount_ = texture_ ? texture_->GetLevelCount() : 1;
        fullWidth_ = description_.Width;
        fullHeight_ = description_.Height;
    }
    else
    {
        description_ = SurfaceDesc();
        levelCount_ = fullWidth_ = fullHeight_ = 0;
    }
    // The viewport covers the whole surface with a depth range of 0 to 1; with no surface it is
    // empty.
    viewport_ = DPY::SurfaceViewport{0, 0, fullWidth_, fullHeight_, 0.0f, 1.0f};
    return surface_ != nullptr;
}

bool DPY_SurfaceApi::SetViewport(const GPU::Rect* rectangle)
{
    // Null resets the viewport to the full size and reports false.
    if (!rectangle)
    {
        viewport_.x = viewport_.y = 0;
        viewport_.width = fullWidth_;
        viewport_.height = fullHeight_;
        return false;
    }
    // The rectangle is clamped to the surface: {-10, 5, 300, 400} on 256x256 gives x 0, y 5, width
    // 256, height 251. An inverted or outside rectangle gives a width or height of 0.
    const int32_t left = std::max(rectangle->left, 0), top = std::max(rectangle->top, 0);
    const int32_t right = std::min(rectangle->right, int32_t(fullWidth_));
    const int32_t bottom = std::min(rectangle->bottom, int32_t(fullHeight_));
    viewport_.x = uint32_t(left);
    viewport_.y = uint32_t(top);
    viewport_.width = right > left ? uint32_t(right - left) : 0;
    viewport_.height = bottom > top ? uint32_t(bottom - top) : 0;
    return true;
}

void* DPY_SurfaceApi::LockForRead()
{
    LockedRect locked;
    // Locks the whole surface read-only and leaves it locked; null when there is no surface or the
    // lock fails.
    if (!surface_ || Failed(surface_->LockRect(&locked, nullptr, LOCK_READONLY)))
        return nullptr;
    return locked.Bits;
}

void DPY_SurfaceApi::OnDeviceLost()
{
    // Managed storage survives device loss and is kept; with nothing held there is nothing to
    // release.
    if (description_.Pool == POOL_MANAGED || (!surface_ && !texture_))
        return;
    ReleaseStorage();
}

void DPY_SurfaceApi::OnDeviceReset()
{
    GPU::Device* device = DPY_Api::CurrentDevice();
    // Nothing is done for managed storage, for storage already present or without a device.
    if (description_.Pool == POOL_MANAGED || surface_ || !device)
        return;
    // The description kept from before the loss gives size, format, multisampling, usage and pool;
    // textures also keep their level count.
    const SurfaceDesc& d = description_;
    switch (kind_)
    {
    case kDepthStencil:
        device->CreateDepthStencilSurface(d.Width, d.Height, d.Format, d.MultiSampleType, d.MultiSampleQuality, true,
                                          &surface_);
        break;
    case kBackBuffer:
        device->GetBackBuffer(0, 0, &surface_);
        break;
    case kDeviceDepthStencil:
        device->GetDepthStencilSurface(&surface_);
        break;
    case kTexture:
    case kCopyTexture:
        device->CreateTexture(d.Width, d.Height, levelCount_, d.Usage, d.Format, d.Pool, &texture_);
        TakeLevelZero();
        break;
    default:
        return;
    }
    UpdateDesc();
}

bool DPY_SurfaceApi::CreateFromImage(const DPY::Image* image, uint32_t flags)
{
    GPU::Device* device = DPY_Api::CurrentDevice();
    DPY_Api* api = DPY_Api::InstancePointer();
    // Cube images are not handled here.
    if (!image || image->cube || !device || !api)
        return false;
    const uint32_t levels = DPY::TextureLevelCount(*image, flags);
    const DPY::PixelFormat format =
        DPY::ChooseTextureFormat(*image, flags, api->HasA8R8G8B8Textures(), api->CheckTextureFormat(FMT_R8G8B8, 0));
    GPU::Texture* texture = nullptr;
    // The new texture is made before the old storage is released, so a failed creation keeps the
    // old storage.
    if (Failed(device->CreateTexture(image->width, image->height, levels, 0, DPY::PixelFormatToD3D(format),
                                     POOL_MANAGED, &texture)))
        return false;
    ReleaseStorage();
    texture_ = texture;
    kind_ = kTexture;
    // formatCode_ now holds a pixel format, which UploadImage and ReadToImage use later.
    formatCode_ = static_cast<int32_t>(format);
    TakeLevelZero();
    UpdateDesc();
    // Without stored mips only level 0 is uploaded here and the rest is left to FillLowerLevels;
    // with mips, level n takes mips[n - 1].
    const uint32_t uploaded = image->mips.empty() ? 1 : levels;
    for (uint32_t level = 0; level < uploaded; ++level)
        UploadLevel(texture_, level, level == 0 ? *image : image->mips[level - 1], format);
    return true;
}

bool DPY_SurfaceApi::UploadLevel(GPU::Texture* texture, uint32_t level, const DPY::Image& image,
                                 DPY::PixelFormat formatCode)
{
    LockedRect locked;
    if (!texture || Failed(texture->LockRect(level, &locked, nullptr, 0)))
        return false;
    const GPU::Surface& surface = *texture->Level(level);
    const SurfaceDesc& desc = surface.GetDesc();
    // An image of another size, or with more bytes than the level, would write past it.
    const bool fits = image.width == desc.Width && image.height == desc.Height &&
                      (!DPY::IsCompressed(image.format) || image.pixels.size() <= surface.Bytes().size());
    // A level that does not fit is unlocked untouched, and the call still returns true once the
    // lock worked.
    if (fits)
        image.ConvertPixelsTo(formatCode, static_cast<uint8_t*>(locked.Bits), uint32_t(locked.Pitch));
    texture->UnlockRect(level);
    return true;
}

void DPY_SurfaceApi::FillLowerLevels(const DPY::Image& image)
{
    // Each level is resized from the one before, not from the original: a 256x256 image gives 128,
    // then 64 from that 128, and so on. The first failed resize stops the fill.
    std::unique_ptr<DPY::Image> previous;
    for (uint32_t level = 1; level < levelCount_; ++level)
    {
        // Each level takes the device's own size for it, so that no row runs past the level.
        SurfaceDesc desc;
        texture_->GetLevelDesc(level, &desc);
        std::unique_ptr<DPY::Image> reduced = (previous ? *previous : image).Resize(desc.Width, desc.Height);
        if (!reduced)
            return;
        UploadLevel(texture_, level, *reduced, static_cast<DPY::PixelFormat>(formatCode_));
        previous = std::move(reduced);
    }
}

bool DPY_SurfaceApi::UploadImage(const DPY::Image* image)
{
    if (!image || !texture_)
        return SYS::Fail(SYS::Error, 0, "Uploading a texture on a NULL or discarded image.");
    // Level 0 is written in the format chosen at creation, then the lower levels are rebuilt from
    // the same image.
    UploadLevel(texture_, 0, *image, static_cast<DPY::PixelFormat>(formatCode_));
    FillLowerLevels(*image);
    return true;
}

bool DPY_SurfaceApi::GenerateMipmaps(uint32_t flags, const DPY::Image* image)
{
    // Two or more levels already, or a side of 1 or less, leave nothing to generate.
    if (levelCount_ >= 2 || fullWidth_ <= 1 || fullHeight_ <= 1)
        return true;
    if (!image)
        return SYS::Fail(SYS::Error, 0, "Generating mipmaps on a NULL or discarded image.");
    // Recreating with a full chain replaces the current storage and uploads level 0 and any stored
    // mips.
    if (!CreateFromImage(image, flags | DPY::kCreateFullChain))
        return false;
    FillLowerLevels(*image);
    return true;
}

bool DPY_SurfaceApi::RegenerateMipmaps(uint32_t flags)
{
    // Level 0 is read back and passed to GenerateMipmaps; ReadToImage returns null, and so this
    // fails, for kinds other than textures.
    const std::unique_ptr<DPY::Image> image = ReadToImage();
    return image && GenerateMipmaps(flags, image.get());
}

std::unique_ptr<DPY::Image> DPY_SurfaceApi::ReadToImage()
{
    if (kind_ != kCopyTexture && kind_ != kTexture)
        return nullptr;
    LockedRect locked;
    if (!surface_ || Failed(surface_->LockRect(&locked, nullptr, LOCK_READONLY)))
        return nullptr;
    DPY::PixelFormat format = static_cast<DPY::PixelFormat>(formatCode_);
    if (kind_ == kCopyTexture)
        format = description_.Format == FMT_R5G6B5 ? DPY::kFormat565 : DPY::kFormat8888;
    auto image = std::make_unique<DPY::Image>();
    // The locked pitch is given to the image, so its rows use the device's stride.
    image->Create(format, description_.Width, uint32_t(locked.Pitch), description_.Height);
    // Compressed levels hold rows of blocks, fewer than the rows of pixels.
    const size_t bytes = std::min(image->pixels.size(), surface_->Bytes().size());
    if (DPY::IsCompressed(format))
        image->pixels.resize(bytes);
    std::memcpy(image->pixels.data(), locked.Bits, bytes);
    surface_->UnlockRect();
    return image;
}

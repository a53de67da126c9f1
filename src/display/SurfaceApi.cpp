#include "display/SurfaceApi.h"

#include "display/Api.h"

#include <algorithm>

using namespace GPU;

namespace DPY
{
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
GPU::Device* CurrentDevice()
{
    DPY_Api* api = DPY_Api::InstancePointer();
    return api ? api->Device() : nullptr;
}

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
    connections_.Connect([this] { OnDeviceLost(); }, [this] { OnDeviceReset(); });
}

DPY_SurfaceApi::~DPY_SurfaceApi()
{
    ReleaseStorage();
    connections_.Disconnect();
}

void DPY_SurfaceApi::ReleaseStorage()
{
    SafeRelease(surface_);
    SafeRelease(texture_);
}

void DPY_SurfaceApi::TakeLevelZero()
{
    if (texture_)
        texture_->GetSurfaceLevel(0, &surface_);
}

bool DPY_SurfaceApi::Create(int32_t formatCode, uint32_t width, uint32_t height, int32_t type,
                            int32_t multisampleType)
{
    ReleaseStorage();
    kind_ = kNone;
    formatCode_ = 0;
    GPU::Device* device = CurrentDevice();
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
        const Format format =
            formatCode ? DPY::SurfaceFormatToD3D(formatCode) : api->CurrentSettings().depthStencilFormat;
        const uint32_t samples = multisampleType >= 0 ? uint32_t(multisampleType) : backBuffer.MultiSampleType;
        device->CreateDepthStencilSurface(width, height, format, samples, backBuffer.MultiSampleQuality, true,
                                          &surface_);
        break;
    }
    case kTextureTarget:
        kind_ = kTexture;
        device->CreateTexture(width, height, 1, USAGE_RENDERTARGET,
                              formatCode ? DPY::SurfaceFormatToD3D(formatCode) : WithAlpha(backBuffer.Format),
                              POOL_DEFAULT, &texture_);
        break;
    case kFbCopyDest:
    {
        kind_ = kCopyTexture;
        const Format wanted = formatCode ? DPY::SurfaceFormatToD3D(formatCode) : WithAlpha(backBuffer.Format);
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
    viewport_ = DPY::SurfaceViewport{0, 0, fullWidth_, fullHeight_, 0.0f, 1.0f};
    return surface_ != nullptr;
}

bool DPY_SurfaceApi::SetViewport(const GPU::Rect* rectangle)
{
    if (!rectangle)
    {
        viewport_.x = viewport_.y = 0;
        viewport_.width = fullWidth_;
        viewport_.height = fullHeight_;
        return false;
    }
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
    if (!surface_ || Failed(surface_->LockRect(&locked, nullptr, LOCK_READONLY)))
        return nullptr;
    return locked.Bits;
}

void DPY_SurfaceApi::OnDeviceLost()
{
    if (description_.Pool == POOL_MANAGED || (!surface_ && !texture_))
        return;
    ReleaseStorage();
}

void DPY_SurfaceApi::OnDeviceReset()
{
    GPU::Device* device = CurrentDevice();
    if (description_.Pool == POOL_MANAGED || surface_ || !device)
        return;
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

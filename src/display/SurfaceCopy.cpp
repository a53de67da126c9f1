/*
 * Copies, clears and saves the pixels of a DPY_SurfaceApi's storage. CopyRect picks a path by
 * case: a device stretch for a back-buffer source, a device surface update for equal-size copies
 * without blending, and otherwise CopyTextureData. CopyTextureData locks level 0 of both textures
 * through LevelLock and either copies rows directly or samples nearest pixels, converting between
 * 16-bit 565 and 32-bit ARGB and blending by alpha. SaveToFile goes through a render target and a
 * system-memory copy before writing PNG rows. Pixel sizes come from CopyBytesPerPixel, which
 * counts every format that is not 16-bit as 4 bytes.
 */
#include "display/Api.h"
#include "display/Color.h"
#include "display/PngCodec.h"
#include "display/SurfaceApi.h"
#include "platform/gpu/Formats.h"

#include <algorithm>
#include <cstring>
#include <vector>

using namespace GPU;

namespace
{
// Turns the viewport's origin and size into corners; a viewport at x 10 with width 20 gives left
// 10 and right 30.
GPU::Rect ViewportRect(const DPY_SurfaceApi& surface)
{
    const DPY::SurfaceViewport& v = surface.Viewport();
    return GPU::Rect{int32_t(v.x), int32_t(v.y), int32_t(v.x + v.width), int32_t(v.y + v.height)};
}

// The rectangle's corners, or false for an empty one.
bool Corners(const GUI::Rect& r, GPU::Rect& corners)
{
    // The corners are written even when false is returned; callers give up in that case.
    corners = GPU::Rect{r.x, r.y, r.x + r.width, r.y + r.height};
    return r.width > 0 && r.height > 0;
}

// Clamps each edge to the surface's bounds without reordering them, so a rectangle wholly outside
// comes back with right at or below left, which CopyTextureData rejects as empty.
GPU::Rect ClipTo(const GPU::Rect& r, uint32_t width, uint32_t height)
{
    return GPU::Rect{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, int32_t(width)),
                     std::min(r.bottom, int32_t(height))};
}

// Only 2-byte and 4-byte pixels are handled; any other size is read as 4 bytes. memcpy reads the
// bytes without casting the row pointer to a wider type.
uint32_t ReadPixel(const uint8_t* p, uint32_t bytes)
{
    if (bytes == 2)
    {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

void WritePixel(uint8_t* p, uint32_t bytes, uint32_t v)
{
    if (bytes == 2)
    {
        const uint16_t v16 = uint16_t(v);
        std::memcpy(p, &v16, 2);
    }
    else
        std::memcpy(p, &v, 4);
}

// Expands 5-6-5 to opaque ARGB by shifting each channel up and filling the freed low bits with
// ones: 0xF800 becomes 0xFFFF0307, and black becomes 0xFF070307.
uint32_t Widen565(uint32_t v)
{
    const uint32_t r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
    return 0xFF000000u | (r << 3 | 7) << 16 | (g << 2 | 3) << 8 | (b << 3 | 7);
}

// Keeps the top 5, 6 and 5 bits of red, green and blue and drops alpha: 0xFFFF8040 becomes 0xFC08.
uint32_t Narrow8888(uint32_t v)
{
    const uint32_t r = (v >> 16) & 255, g = (v >> 8) & 255, b = v & 255;
    return (r >> 3) << 11 | (g >> 2) << 5 | b >> 3;
}

// Locks level 0 of a texture for the life of the object.
class LevelLock
{
public:
    // A null texture or a failed lock leaves the object unlocked; the level description is read
    // only after a successful lock, and its width and height bound the clipping in
    // CopyTextureData.
    LevelLock(GPU::Texture* texture, uint32_t flags) : texture_(texture)
    {
        locked_ = texture && Succeeded(texture->LockRect(0, &rect_, nullptr, flags));
        if (locked_)
            texture->GetLevelDesc(0, &desc_);
    }
    // Unlocks only what was locked, so every early return in a caller still releases the level.
    ~LevelLock()
    {
        if (locked_)
            texture_->UnlockRect(0);
    }
    LevelLock(const LevelLock&) = delete;
    LevelLock& operator=(const LevelLock&) = delete;

    bool Locked() const { return locked_; }
    // Rows are Pitch bytes apart, which can exceed width times pixel size; y is not range-checked
    // here.
    uint8_t* Row(int32_t y) const { return static_cast<uint8_t*>(rect_.Bits) + size_t(y) * size_t(rect_.Pitch); }
    const SurfaceDesc& Desc() const { return desc_; }

private:
    GPU::Texture* texture_;
    LockedRect rect_;
    SurfaceDesc desc_;
    bool locked_ = false;
};
} // namespace

uint32_t DPY_SurfaceApi::CopyBytesPerPixel() const
{
    // Any unit size other than 2, including 1 or 3, counts as 4.
    return GPU::FormatUnitBytes(description_.Format) == 2 ? 2 : 4;
}

bool DPY_SurfaceApi::ClearPixels()
{
    LevelLock lock(texture_, 0);
    if (!lock.Locked())
        return false;
    // Clears viewport.height rows starting at row 0, each viewport.width pixels from the row's
    // start; a 100-pixel-wide 32-bit viewport zeroes 400 bytes per row.
    const size_t rowBytes = size_t(viewport_.width) * CopyBytesPerPixel();
    for (uint32_t y = 0; y < viewport_.height; ++y)
        std::memset(lock.Row(int32_t(y)), 0, rowBytes);
    return true;
}

bool DPY_SurfaceApi::CopyRect(const GUI::Rect* sourceRect, const GUI::Rect* destinationRect, DPY_SurfaceApi& source,
                              bool blend)
{
    // Without a current device nothing is copied.
    GPU::Device* device = DPY_Api::CurrentDevice();
    if (!device)
        return false;
    // The source defaults to its own viewport; a given rectangle replaces it, and an empty one
    // ends the copy.
    GPU::Rect from = ViewportRect(source);
    if (sourceRect && !Corners(*sourceRect, from))
        return false;
    GPU::Rect to;
    if (destinationRect && !Corners(*destinationRect, to))
        return false;
    // A back-buffer source is stretched by the device into the top-left of this surface at the
    // source rectangle's size; the destination rectangle and the blend flag play no part on this
    // path.
    if (source.GetKind() == kBackBuffer)
    {
        const GPU::Rect whole{0, 0, from.right - from.left, from.bottom - from.top};
        return Succeeded(device->StretchRect(source.Surface(), &from, surface_, &whole, TEXF_LINEAR));
    }
    if (!destinationRect)
        to = ViewportRect(*this);
    // Sizes are compared on the unclipped rectangles.
    const bool sameSize = from.right - from.left == to.right - to.left && from.bottom - from.top == to.bottom - to.top;
    // The device update is tried first for plain same-size copies between surfaces; when it fails,
    // the CPU copy below still runs.
    if (!blend && sameSize && source.Surface() && surface_)
    {
        // Only the destination's top-left corner is given; the size comes from the source
        // rectangle.
        const GPU::Rect corner{to.left, to.top, 0, 0};
        if (Succeeded(device->UpdateSurface(source.Surface(), &from, surface_, &corner)))
            return true;
    }
    return CopyTextureData(from, source.CopyBytesPerPixel(), source.Texture(), texture_, to, CopyBytesPerPixel(),
                           blend);
}

bool DPY_SurfaceApi::StretchTo(const GUI::Rect* sourceRect, DPY_SurfaceApi& source)
{
    const DPY::SurfaceViewport& v = viewport_;
    // GUI rectangles hold origin and size, so the viewport maps straight across; a source of
    // another size is stretched by CopyRect's paths, never blended.
    const GUI::Rect whole{int32_t(v.x), int32_t(v.y), int32_t(v.width), int32_t(v.height)};
    return CopyRect(sourceRect, &whole, source, false);
}

bool DPY_SurfaceApi::CopyTextureData(const GPU::Rect& sourceRect, uint32_t sourceBytes, GPU::Texture* source,
                                     GPU::Texture* destination, const GPU::Rect& destinationRect,
                                     uint32_t destinationBytes, bool blend)
{
    // The source is locked read-only and the destination for writing; both locks must succeed.
    const LevelLock from(source, LOCK_READONLY);
    const LevelLock to(destination, 0);
    if (!from.Locked() || !to.Locked())
        return false;
    // Rectangles reaching past either surface would read or write outside its rows.
    const GPU::Rect s = ClipTo(sourceRect, from.Desc().Width, from.Desc().Height);
    const GPU::Rect d = ClipTo(destinationRect, to.Desc().Width, to.Desc().Height);
    const int32_t sw = s.right - s.left, sh = s.bottom - s.top, dw = d.right - d.left, dh = d.bottom - d.top;
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0)
        return false;
    // The same pixel size, no blending and equal clipped sizes allow one memcpy per row.
    if (sourceBytes == destinationBytes && !blend && sw == dw && sh == dh)
    {
        for (int32_t y = 0; y < dh; ++y)
            std::memcpy(to.Row(d.top + y) + size_t(d.left) * destinationBytes,
                        from.Row(s.top + y) + size_t(s.left) * sourceBytes, size_t(dw) * destinationBytes);
        return true;
    }
    // Nearest pixels in 16.16 fixed point.
    const uint32_t stepX = (uint32_t(sw) << 16) / uint32_t(dw), stepY = (uint32_t(sh) << 16) / uint32_t(dh);
    // The step is source size over destination size in 16.16: copying 100 source pixels into 50
    // gives 0x20000, so every second source pixel is taken; the integer part of the running total
    // picks the source row or column.
    uint32_t fy = 0;
    for (int32_t y = 0; y < dh; ++y, fy += stepY)
    {
        const uint8_t* sourceRow = from.Row(s.top + int32_t(fy >> 16));
        uint8_t* destinationRow = to.Row(d.top + y);
        uint32_t fx = 0;
        for (int32_t x = 0; x < dw; ++x, fx += stepX)
        {
            uint32_t pixel = ReadPixel(sourceRow + size_t(s.left + int32_t(fx >> 16)) * sourceBytes, sourceBytes);
            // Pixels are converted only between 2 and 4 bytes; equal sizes pass the value
            // unchanged.
            if (sourceBytes == 2 && destinationBytes == 4)
                pixel = Widen565(pixel);
            else if (sourceBytes == 4 && destinationBytes == 2)
                pixel = Narrow8888(pixel);
            uint8_t* target = destinationRow + size_t(d.left + x) * destinationBytes;
            // Blending needs an alpha channel, so 16-bit destinations are written as they come.
            // Alpha 0 leaves the destination pixel untouched; any other alpha mixes from the
            // existing pixel toward the source by alpha/255, so 128 gives about half of each.
            // Widened 565 pixels are opaque and replace the destination.
            if (blend && destinationBytes != 2)
            {
                const uint32_t alpha = pixel >> 24;
                if (alpha == 0)
                    continue;
                const DPY::Color over(pixel), under(ReadPixel(target, 4));
                pixel = DPY::Color::Lerp(under, over, float(alpha) / 255.0f).ToARGB();
            }
            WritePixel(target, destinationBytes, pixel);
        }
    }
    return true;
}

bool DPY_SurfaceApi::SaveToFile(const std::string& fileName)
{
    GPU::Device* device = DPY_Api::CurrentDevice();
    // An empty viewport or a missing device gives false before any storage is made.
    if (!device || viewport_.width == 0 || viewport_.height == 0)
        return false;
    // A render target shown whole is read back as it stands; any other view is stretched into one first.
    const bool wholeTarget = surface_ && (description_.Usage & USAGE_RENDERTARGET) && viewport_.x == 0 &&
                             viewport_.y == 0 && viewport_.width == description_.Width &&
                             viewport_.height == description_.Height;
    // Both are temporaries at the viewport's size in the display's default format, released when
    // the method returns.
    DPY_SurfaceApi target, copy;
    if (!wholeTarget &&
        (!target.Create(0, viewport_.width, viewport_.height, kTextureTarget) || !target.StretchTo(nullptr, *this)))
        return false;
    // GetRenderTargetData moves the render target's contents into the system-memory copy, which is
    // then locked for reading.
    if (!copy.Create(0, viewport_.width, viewport_.height, kFbCopyDest) ||
        Failed(device->GetRenderTargetData(wholeTarget ? surface_ : target.Surface(), copy.Surface())))
        return false;
    const LevelLock lock(copy.Texture(), LOCK_READONLY);
    if (!lock.Locked())
        return false;
    const uint32_t width = viewport_.width;
    // 16-bit rows are widened into a reused buffer so that ArgbRowToRgba always receives 32-bit
    // ARGB.
    const bool wide = copy.CopyBytesPerPixel() == 4;
    std::vector<uint32_t> widened(wide ? 0 : width);
    // A screenshot is what the player saw: the back buffer keeps no alpha worth writing.
    return DPY::WritePNG(fileName, width, viewport_.height,
                         [&](uint32_t y, uint8_t* rgba)
                         {
                             const uint8_t* row = lock.Row(int32_t(y));
                             if (!wide)
                             {
                                 for (uint32_t x = 0; x < width; ++x)
                                     widened[x] = Widen565(ReadPixel(row + size_t(x) * 2, 2));
                                 row = reinterpret_cast<const uint8_t*>(widened.data());
                             }
                             DPY::ArgbRowToRgba(row, width, true, rgba);
                         });
}

#pragma once

#include "core/SYS/MemFile.h"
#include "display/PixelFormat.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace DPY
{
// A system-memory image: level 0 of face 0 with the further levels and faces in
// mips. With L levels per face, mips[c - 1] holds chain position c = face * L + level.
// Rows are stored top row first. Copies are deep.
class Image
{
public:
    Image() = default;

    // A pitch below width * bytes per pixel is reported and replaced by it.
    bool Create(PixelFormat newFormat, uint32_t newWidth, uint32_t newPitch, uint32_t newHeight);
    bool Create(PixelFormat newFormat, uint32_t newWidth, uint32_t newHeight);
    // Zeroed level 0 and count further chain entries over faces faces; returns count.
    size_t Allocate(size_t count, uint32_t faces);
    // Back to a new image.
    void Clear();
    // Empties pixels and mips, zeroes the sizes; keeps format and cube flag.
    void Reset();

    // 888 as byte0 << 16 | byte1 << 8 | byte2, 8888 as packed ARGB, LUM8 the byte,
    // other formats 0xFF000000; 0 outside the image.
    uint32_t GetPixel(uint32_t x, uint32_t y) const;
    // 8888 and 565 only; false for other formats and outside the image.
    bool SetPixel(uint32_t x, uint32_t y, uint32_t argb);
    // An alpha below 255 among the inner pixels of an 8888 image (the border is not looked at).
    bool HasTranslucentPixels() const;

    bool CopyPixelsTo(uint8_t* destination, uint32_t destinationPitch) const;
    // Level 0 in the target format; false, writing nothing, for a pair without a rule.
    bool ConvertPixelsTo(PixelFormat target, uint8_t* destination, uint32_t destinationPitch) const;
    // Box filter for reductions of power-of-two images to powers of two, bilinear for
    // enlargements of other images (not 565); null
    // for the same size or a size change the format's filter refuses.
    std::unique_ptr<Image> Resize(uint32_t newWidth, uint32_t newHeight) const;
    // 8x8 8888 of 4x4 squares, a at the top left.
    static std::unique_ptr<Image> CreateCheckerboard(uint32_t a, uint32_t b);

    // Clears the image and decodes the file the current file system reads.
    bool LoadFromFile(const std::string& path);
    // The same from bytes in memory; name is what reports call it.
    bool LoadFromMemory(const uint8_t* bytes, size_t size, const std::string& name);
    // Level 0 as RGBA PNG (565 and 8888 only); an existing file is replaced only
    // by a complete one.
    bool SavePNG(const std::string& path) const;

    PixelFormat format = kFormat8888;
    int32_t bytesPerPixel = 0;
    uint32_t width = 0;
    uint32_t pitch = 0;
    uint32_t height = 0;
    SYS::ByteVector pixels;
    bool cube = false;
    std::vector<Image> mips;

private:
    // Byte offset of a pixel, or false outside the image or its bytes.
    bool PixelOffset(uint32_t x, uint32_t y, size_t& offset) const;
};
} // namespace DPY

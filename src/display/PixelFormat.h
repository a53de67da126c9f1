#pragma once

#include <cstdint>

namespace DPY
{
// The pixel format codes shared by images, texture storage and surfaces. 16-bit
// formats are little-endian words; 888 and 8888 are bytes blue, green, red (alpha).
using PixelFormat = uint32_t;

enum : PixelFormat
{
    kFormat565 = 0,
    kFormat1555 = 1,
    kFormat4444 = 2,
    kFormat888 = 3,
    kFormat8888 = 4,
    kFormatLUM8 = 5,
    kFormatDXT1 = 6,
    kFormatDXT3 = 7,
    kFormatDXT5 = 8,
};

// 0 for the block-compressed formats and unknown codes.
inline int32_t BytesPerPixel(PixelFormat format)
{
    switch (format)
    {
    case kFormat565:
    case kFormat1555:
    case kFormat4444:
        return 2;
    case kFormat888:
        return 3;
    case kFormat8888:
        return 4;
    case kFormatLUM8:
        return 1;
    default:
        return 0;
    }
}

inline bool IsCompressed(PixelFormat format)
{
    return format == kFormatDXT1 || format == kFormatDXT3 || format == kFormatDXT5;
}
} // namespace DPY

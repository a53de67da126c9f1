#pragma once

#include "display/Image.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ZephTest
{
// An image of the given format whose rows hold exactly these bytes (minimum pitch).
inline DPY::Image ImageFromBytes(DPY::PixelFormat format, uint32_t width, uint32_t height,
                                 const std::vector<uint8_t>& bytes)
{
    DPY::Image image;
    image.Create(format, width, height);
    std::copy(bytes.begin(), bytes.end(), image.pixels.begin());
    return image;
}

inline std::vector<uint8_t> BytesOf(const DPY::Image& image)
{
    return std::vector<uint8_t>(image.pixels.begin(), image.pixels.end());
}

inline std::string FixturePath(const std::string& name)
{
    return std::string(ZEPH_FIXTURES) + "/images/" + name;
}
} // namespace ZephTest

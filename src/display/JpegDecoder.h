#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace DPY
{
class Image;

// Grey JPEGs become LUM8, colour ones 888; CMYK is refused.
bool DecodeJpeg(const uint8_t* bytes, size_t size, const std::string& name, Image& image);
} // namespace DPY

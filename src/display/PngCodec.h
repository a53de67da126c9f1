#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace DPY
{
class Image;

// Grey becomes LUM8, RGB and palette 888, anything with alpha or a transparent
// colour 8888; 16-bit channels keep their top byte.
bool DecodePng(const uint8_t* bytes, size_t size, const std::string& name, Image& image);
// Level 0 of an 8888 image as 8-bit RGBA, encoded in memory and handed to the
// current file system whole, so that a failure leaves no partial file.
bool WritePNG(const std::string& path, const Image& image);
} // namespace DPY

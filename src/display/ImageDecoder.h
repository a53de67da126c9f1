#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace DPY
{
class Image;

// The code of every report of the image layer.
constexpr int kImageReportCode = 400;

// The largest width or height a decoded image may have: the device's largest
// texture, which it sets once it knows it.
void SetMaxTextureDimension(uint32_t dimension);
uint32_t MaxTextureDimension();

// PNG and JPEG through their libraries; DDS, TGA and BMP through DevIL once their
// headers have passed our screen. Recognised by content, TGA being what is left.
bool DecodeImage(const uint8_t* bytes, size_t size, const std::string& name, Image& image);

// The image layer's report of a file it refuses; returns false.
bool ReportImageRefusal(const std::string& name, const std::string& reason);
} // namespace DPY

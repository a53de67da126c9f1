#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace DPY
{
class Image;

// Grey becomes LUM8, RGB and palette 888, anything with alpha or a transparent
// colour 8888; 16-bit channels keep their top byte.
bool DecodePng(const uint8_t* bytes, size_t size, const std::string& name, Image& image);
// Fills the row y, top row first, with width pixels of 8-bit RGBA.
using PngRowFill = std::function<void(uint32_t y, uint8_t* rgba)>;
// Rows of 8-bit RGBA encoded in memory and handed to the current file system
// whole, so that a failure leaves no partial file.
bool WritePNG(const std::string& path, uint32_t width, uint32_t height, const PngRowFill& fillRow);
// Level 0 of an 8888 image, its alpha kept.
bool WritePNG(const std::string& path, const Image& image);
// A row of 32-bit ARGB pixels as the device stores them, as RGBA bytes; opaque
// sets every alpha to 255.
void ArgbRowToRgba(const uint8_t* argb, uint32_t width, bool opaque, uint8_t* rgba);
} // namespace DPY

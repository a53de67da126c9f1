#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// DevIL trusts the headers of the files it reads: sizes beyond the data, masks
// wider than the pixel, partial cube maps or palettes past the end make it read
// out of bounds, allocate gigabytes or crash. These screens read each header
// first and refuse, with a report, what DevIL could not read safely: dimensions of
// 0 or beyond the largest texture, pixel data (every level and face) beyond the
// file, a pixel format whose bit count and masks disagree, a partial cube map, a
// colour map, palette or pixel offset beyond the file.
namespace DPY
{
bool ScreenDdsHeader(const uint8_t* bytes, size_t size, const std::string& name);
bool ScreenTgaHeader(const uint8_t* bytes, size_t size, const std::string& name);
bool ScreenBmpHeader(const uint8_t* bytes, size_t size, const std::string& name);
} // namespace DPY

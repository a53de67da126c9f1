#pragma once

#include "math/SPM/V2d.h"

#include <cstdint>
#include <string>

struct lua_State;

namespace DPY
{
class Image;
}

// Images of texture files in memory, for scripts that edit the pixels a frame shows.
namespace GUI
{
class Texture;

// A new 32-bit image filled from the file; width and height stay 0 when it does not load.
// Collected once nothing refers to it.
DPY::Image* LoadImage(const std::string& path);
// The pixel under a point, 0 outside the image.
uint32_t GetPixel(const SPM::V2d& point, const DPY::Image& image);

// Pushes a texture copy object: a texture over a copy of original's properties and the same
// display texture, with "GetImage" and "Update"; nil without original.
void PushTextureCopy(lua_State* state, const Texture* original);
} // namespace GUI

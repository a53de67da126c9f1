#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace DPY
{
class Image;

enum class DevilFileType
{
    kDds,
    kTga,
    kBmp,
};

// Starts the image library once; later calls do nothing.
void StartDevil();
// Decodes bytes whose header has passed our screen; the type is named to DevIL, so
// that its own detection (and its JPEG path) never runs. DXT data stays compressed.
bool DecodeWithDevil(DevilFileType type, const uint8_t* bytes, size_t size, const std::string& name, Image& image);
} // namespace DPY

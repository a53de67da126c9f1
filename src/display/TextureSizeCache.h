#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace DPY
{
struct TextureSizeLimit
{
    uint16_t width = 1024;
    uint16_t height = 1024;
};

// The maxima of "_texture_sizes.txt": triples of file name, width and height; reading
// stops at the first word that does not read as expected, and a name whose numbers
// cannot be read keeps 0 x 0.
std::map<std::string, TextureSizeLimit> ParseTextureSizes(const std::string& text);

// The maxima for a texture file, from its directory's "_texture_sizes.txt" read once per
// run; 1024 x 1024 for a file it does not list.
TextureSizeLimit LookUpTextureSizeLimit(const std::string& path);
// "Texture too big: ..." when the size exceeds the file's maxima, else empty.
std::string CheckTextureSize(const std::string& path, uint32_t width, uint32_t height);
// Empties the cache at exit.
void ClearTextureSizeCache();
} // namespace DPY

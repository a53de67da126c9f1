#pragma once

#include "display/Image.h"

#include <array>
#include <cstdint>
#include <istream>
#include <map>
#include <string>
#include <vector>

// The sample interface's font and textures from their text sources (tools/interface).
namespace InterfaceGen
{
// A bitmap font source: glyphs of a fixed cell, each pixel drawn as scale x scale pixels.
struct FontSource
{
    uint32_t cellWidth = 5;
    uint32_t cellHeight = 10;
    uint32_t baseRow = 2;
    uint32_t scale = 1;
    uint32_t advance = 6;
    // Each code's cell rows, bit (cellWidth - 1) the leftmost pixel; composed glyphs included.
    std::map<int, std::vector<uint32_t>> glyphs;
};

// Reads a font source; false with the line's number and reason in error.
bool ReadFontSource(std::istream& in, const std::string& name, FontSource& font, std::string& error);

// The atlas: codes 32 to 255 in rows of 16 cells, opaque white where a glyph pixel is set,
// transparent white elsewhere; a power of two each way.
struct FontImage
{
    DPY::Image atlas;
    // The ".fnt" table of the atlas.
    std::string table;
};
FontImage DrawFont(const FontSource& font);

struct NinePatch
{
    std::string name;
    uint32_t size = 0;
    uint32_t corner = 0;
    uint32_t radius = 0;
    uint32_t border = 0;
    uint32_t fill = 0;
    uint32_t borderColor = 0;
    // A transparent margin around the shape, which then measures size - 2 x inset.
    uint32_t inset = 0;
};

bool ReadTextureSource(std::istream& in, const std::string& name, std::vector<NinePatch>& patches, std::string& error);
// A square of the fill inside a border, its outer corners rounded and transparent outside, inset
// from the image's edges.
DPY::Image DrawNinePatch(const NinePatch& patch);
} // namespace InterfaceGen

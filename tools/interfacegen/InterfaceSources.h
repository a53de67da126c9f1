#pragma once

#include "display/Image.h"

#include <array>
#include <cstdint>
#include <istream>
#include <map>
#include <string>
#include <utility>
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

// A step button: a nine-patch with a triangle pointing one way in its middle.
struct Arrow
{
    NinePatch button;
    // "up", "down", "left" or "right".
    std::string direction;
    uint32_t color = 0;
};

// A bar filling from left to right: a horizontal blend of two colours.
struct Gradient
{
    std::string name;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t left = 0;
    uint32_t right = 0;
};

struct TextureSources
{
    std::vector<NinePatch> patches;
    std::vector<Arrow> arrows;
    std::vector<Gradient> gradients;
};

bool ReadTextureSource(std::istream& in, const std::string& name, TextureSources& sources, std::string& error);
// A square of the fill inside a border, its outer corners rounded and transparent outside, inset
// from the image's edges.
DPY::Image DrawNinePatch(const NinePatch& patch);
// The button with the arrow's pixel centres inside the triangle in the arrow's colour.
DPY::Image DrawArrow(const Arrow& arrow);
// Column x blends left into right by x / (width - 1), each channel rounded to the nearest.
DPY::Image DrawGradient(const Gradient& gradient);
// Every texture of the sources by name, in the order above.
std::vector<std::pair<std::string, DPY::Image>> DrawTextures(const TextureSources& sources);
} // namespace InterfaceGen

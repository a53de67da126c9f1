#pragma once

#include "gui/GUI/Font.h"
#include "gui/textures/FontTableSupport.h"

#include <string>

namespace ZephBench
{
// A font of Dear ImGui's default metrics: 7 x 13 glyphs advancing 7, lines 13 high; the space has no
// area. Its glyphs lie in a 128 x 128 image.
inline GUI::Font* MakeImGuiMetricsFont(DPY::AbstractTexture* image)
{
    std::string table = ZephTest::HeaderLine(12, 0) + ZephTest::GlyphLine(32, 0, 0, 0, 0, 0, 0, 7);
    for (int code = 33; code < 127; ++code)
        table += ZephTest::GlyphLine(code, (code % 16) * 8, (code / 16) * 14, 7, 13, 0, 0, 7);
    return ZephTest::LoadFont(table, image);
}
} // namespace ZephBench

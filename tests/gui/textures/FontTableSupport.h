#pragma once

#include "core/SYS/MemFile.h"
#include "display/Image.h"
#include "display/Texture.h"
#include "gui/GUI/Font.h"
#include "gui/GUI/Texture.h"
#include "gui/GUI/TextureProperties.h"

#include <string>

namespace ZephTest
{
// A ".fnt" table held in memory.
class TextFile : public SYS_MemFile
{
public:
    explicit TextFile(const std::string& text) : SYS_MemFile(kRead), bytes_(text.begin(), text.end()) {}

    uint32_t Read(void* buffer, uint32_t size) override { return ReadBytes(buffer, size); }
    uint32_t Write(const void*, uint32_t) override { return 0; }
    bool Flush() override { return true; }

private:
    const SYS::ByteVector& Bytes() const override { return bytes_; }

    SYS::ByteVector bytes_;
};

// A blank display texture of a power-of-two size, as interface images are stored (needs a device).
inline DPY::AbstractTexture* MakeBlankImage(uint32_t width, uint32_t height)
{
    DPY::Image pixels;
    pixels.Create(DPY::kFormat8888, width, height);
    auto* texture = new DPY::TextureDX9;
    texture->CreateFromGuiImage(pixels);
    return texture;
}

// A texture over a single block of the given region whose image is display (any texture object:
// measuring needs none loaded).
inline GUI::Texture* MakeGlyphTexture(DPY::AbstractTexture* display, int width, int height)
{
    auto* properties = GUI::CreateTextureProperties("SingleBlock");
    properties->Name = "glyphs";
    properties->SetRect(0, 0, width, height, 0);
    auto* texture = new GUI::Texture;
    texture->Properties = properties;
    texture->SetTexture(display);
    return texture;
}

// A font read from the table, over a texture whose image is display.
inline GUI::Font* LoadFont(const std::string& table, DPY::AbstractTexture* display)
{
    auto* font = new GUI::Font(MakeGlyphTexture(display, 256, 256));
    TextFile file(table);
    return font->Load(file) ? font : nullptr;
}

// A glyph line of the table.
inline std::string GlyphLine(int code, int x, int y, int width, int height, int xOffset, int yOffset, int advance)
{
    return "char id=" + std::to_string(code) + " x=" + std::to_string(x) + " y=" + std::to_string(y) +
           " width=" + std::to_string(width) + " height=" + std::to_string(height) +
           " xoffset=" + std::to_string(xOffset) + " yoffset=" + std::to_string(yOffset) +
           " xadvance=" + std::to_string(advance) + "\n";
}

// The header line: nominal height and spacing.
inline std::string HeaderLine(int height, int spacing)
{
    return "info size=" + std::to_string(height) + " a=0 b=0 c=0 d=0 spacing=" + std::to_string(spacing) + "\n";
}

// The letters a to d: glyphs 9 x 12 advancing 10; the space advances 5 and has no area; lines 13
// apart (nominal height 12), no spacing.
inline std::string LetterTable()
{
    std::string table = HeaderLine(12, 0) + GlyphLine(' ', 0, 0, 0, 0, 0, 0, 5);
    for (int code = 'a'; code <= 'd'; ++code)
        table += GlyphLine(code, (code - 'a') * 10, 0, 9, 12, 0, 0, 10);
    return table;
}
} // namespace ZephTest

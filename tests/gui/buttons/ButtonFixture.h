#pragma once

#include "gui/GUI/Font.h"
#include "gui/GUI/Widget.h"
#include "gui/textures/FontTableSupport.h"
#include "gui/textures/GuiWidgetFixture.h"

#include <string>
#include <vector>

namespace ZephTest
{
// Every printable ASCII character a 9 x 12 glyph advancing 10, except the space and the dot, which
// advance 5; lines 13 apart. Glyphs lie in rows of 25 in a 256 x 64 image.
inline std::string MonospaceTable()
{
    std::string table = HeaderLine(12, 0);
    for (int code = ' '; code < 127; ++code)
    {
        const int index = code - ' ';
        const bool narrow = code == ' ' || code == '.';
        table += GlyphLine(code, (index % 25) * 10, (index / 25) * 13, code == ' ' ? 0 : 9, code == ' ' ? 0 : 12, 0, 0,
                           narrow ? 5 : 10);
    }
    return table;
}

// Buttons over the recording display with that font as the default one, and the named signals
// they emit gathered in order.
class ButtonTest : public GuiWidgetTest
{
protected:
    void SetUp() override
    {
        GuiWidgetTest::SetUp();
        glyphs = MakeBlankImage(256, 64);
        font = LoadFont(MonospaceTable(), glyphs);
        ASSERT_NE(font, nullptr);
        GUI::DefaultFont = font;
    }

    // Each emission as "signal" (or "signal:x,y") in events.
    void Record(GUI::Widget* widget, const std::string& signal)
    {
        widget->ConnectSignal(SYS::Symbol(signal), [this, signal](GUI::Widget*) { events.push_back(signal); });
    }
    void RecordXY(GUI::Widget* widget, const std::string& signal)
    {
        widget->ConnectXYSignal(SYS::Symbol(signal), [this, signal](GUI::Widget*, int x, int y)
                                { events.push_back(signal + ":" + std::to_string(x) + "," + std::to_string(y)); });
    }

    // The quads of glyphs, in the order queued.
    std::vector<DPY::Immediate2dQuad::RecordedQuad> Glyphs() const
    {
        std::vector<DPY::Immediate2dQuad::RecordedQuad> found;
        for (const auto& quad : Recorded())
            if (quad.texture == glyphs)
                found.push_back(quad);
        return found;
    }

    DPY::AbstractTexture* glyphs = nullptr;
    GUI::Font* font = nullptr;
    std::vector<std::string> events;
};
} // namespace ZephTest

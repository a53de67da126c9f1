#pragma once

#include "core/SYS/Symbol.h"

#include <cstdint>
#include <string>

namespace GUI
{
class Font;

// A pen that writes characters one after another; a line feed returns it to Left, one line lower.
// Its user fills the fields.
class Stream
{
public:
    // Draws what was written at once, when there is something to draw.
    virtual ~Stream();

    void Put(uint8_t c);
    Stream& operator<<(const char* text);
    Stream& operator<<(const std::string& text);
    Stream& operator<<(SYS::Symbol symbol);

    int32_t Left;
    int32_t Top;
    int32_t X;
    int32_t Y;
    // The tallest line height used on the current line; start it at 0.
    uint32_t CurrentLineHeight;
    // Null: nothing is written.
    GUI::Font* Font;
    uint32_t Color;
    // Negative: the font's glyph height.
    int32_t FixedLineHeight;
    // Negative: each character's own advance.
    int32_t FixedAdvance;
};
} // namespace GUI

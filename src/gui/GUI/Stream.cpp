/*
 * Writes text with a font at a moving pen. Each byte is drawn at X, Y, and X then moves by a fixed
 * or per-character advance. A line feed moves Y down by the tallest line height used on that line
 * and sets X back to Left. The destructor flushes the shared quad batch when there is a font and
 * text drawing is on.
 */
#include "gui/GUI/Stream.h"

#include "display/Immediate2dQuad.h"
#include "gui/GUI/Font.h"
#include "gui/GUI/WindowHandler.h"

#include <algorithm>

namespace GUI
{
Stream::~Stream()
{
    if (Font && TextDrawingEnabled())
        if (DPY::Immediate2dQuad* quads = DPY::Immediate2dQuad::InstancePointer())
            quads->Flush();
    Font = nullptr;
}

void Stream::Put(uint8_t c)
{
    if (!Font)
        return;
    const uint32_t lineHeight = FixedLineHeight >= 0 ? uint32_t(FixedLineHeight) : Font->GlyphHeight;
    CurrentLineHeight = std::max(CurrentLineHeight, lineHeight);
    Font->DrawChar(c, X, Y, Color);
    if (c == '\n')
    {
        Y += int32_t(CurrentLineHeight);
        X = Left;
        CurrentLineHeight = 0;
    }
    else
        X += FixedAdvance >= 0 ? FixedAdvance : int32_t(Font->CharWidth(c));
}

Stream& Stream::operator<<(const char* text)
{
    // A null pointer writes nothing.
    for (const char* p = text; p && *p; ++p)
        Put(uint8_t(*p));
    return *this;
}

Stream& Stream::operator<<(const std::string& text)
{
    return *this << text.c_str();
}

Stream& Stream::operator<<(SYS::Symbol symbol)
{
    return *this << symbol.GetString();
}
} // namespace GUI

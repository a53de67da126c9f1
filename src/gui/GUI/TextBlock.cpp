/*
 * Lays out a string in the Box its owner gives, in two steps. ComputeSize sets TextRect's size
 * from the wrap mode, then Place sets the cursor's position and TextRect's origin, scrolling so
 * that the cursor stays in the box. Setters only flag Dirty; UpdateLayout, the cursor getters and
 * Draw lay the text out again before using it. Draw clips to Box through the window handler's
 * viewport only when TextRect overflows it.
 */
#include "gui/GUI/TextBlock.h"

#include "gui/GUI/Alignment.h"
#include "gui/GUI/Font.h"
#include "gui/GUI/FontHandler.h"
#include "gui/GUI/WindowHandler.h"

#include <algorithm>

namespace GUI
{
namespace
{
bool HasArea(const Rect& r)
{
    return r.width != 0 && r.height != 0;
}

bool SameRect(const Rect& a, const Rect& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
} // namespace

TextBlock::TextBlock() : Font(DefaultFont) {}

void TextBlock::SetText(const std::string& text)
{
    if (Text == text)
        return;
    Text = text;
    Dirty = true;
}

void TextBlock::SetAlignment(const std::string& text)
{
    unsigned horizontal = 0, vertical = 0;
    ParseAlignment(text, horizontal, vertical);
    // A direction the text does not name stays 0, and the current value is kept.
    if (horizontal != 0)
        HorizontalAlignment = int32_t(horizontal);
    if (vertical != 0)
        VerticalAlignment = int32_t(vertical);
    if (horizontal != 0 || vertical != 0)
        Dirty = true;
}

std::string TextBlock::GetAlignmentText() const
{
    return AlignmentToText(unsigned(HorizontalAlignment), unsigned(VerticalAlignment));
}

void TextBlock::SetBox(const Rect& box)
{
    // The layout depends on nothing else that could have changed unflagged.
    if (!Dirty && SameRect(box, Box))
        return;
    Box = box;
    // Empty text stores the box but skips both the flag and the layout.
    if (Text.empty())
        return;
    Dirty = true;
    if (Font)
        Layout();
}

void TextBlock::UpdateLayout()
{
    if (Dirty && Font && !Text.empty())
        Layout();
}

int32_t TextBlock::GetCursorX()
{
    UpdateLayout();
    return CursorX + TextRect.x;
}

int32_t TextBlock::GetCursorY()
{
    UpdateLayout();
    return CursorLineY + TextRect.y;
}

void TextBlock::Draw(uint32_t color)
{
    if (!TextDrawingEnabled() || !Font || Text.empty() || !HasArea(Box))
        return;
    UpdateLayout();
    // A text that reaches the box's edges still fits: clipping it would change nothing but cost two flushes.
    const bool inside = TextRect.x >= Box.x && TextRect.y >= Box.y &&
                        int64_t(TextRect.x) + TextRect.width <= int64_t(Box.x) + Box.width &&
                        int64_t(TextRect.y) + TextRect.height <= int64_t(Box.y) + Box.height;
    if (inside)
    {
        Font->DrawText(color, HorizontalAlignment, Text, TextRect);
        return;
    }
    WindowHandler* handler = WindowHandler::InstancePointer();
    if (!handler)
        return;
    // The box, offset by the handler's current clip origin, becomes the viewport.
    const Rect clip{handler->ClipRect.x + Box.x, handler->ClipRect.y + Box.y, Box.width, Box.height};
    const Rect saved = handler->PushViewport(clip);
    // A box outside the current viewport shows nothing of its text.
    if (!HasArea(saved))
        return;
    Font->DrawText(color, HorizontalAlignment, Text, TextRect);
    handler->PopViewport(saved);
}

void TextBlock::Layout()
{
    ComputeSize();
    Dirty = false;
    Place();
}

void TextBlock::ComputeSize()
{
    NaturalWidth = Font->GetTextWidth(Text);
    // A box without area keeps TextRect's previous size.
    if (!HasArea(Box))
        return;
    switch (WrapMode)
    {
    case 0:
        // One line, at least as wide as the box: box 100 and text 150 give 150.
        TextRect.width = int32_t(std::max(uint32_t(Box.width), NaturalWidth));
        TextRect.height = Font->GlyphHeight;
        break;
    case 1:
        TextRect.width = Box.width;
        // Wrapped lines take the box's width and the height the font measures for them.
        TextRect.height = Font->GetTextHeight(uint32_t(Box.width), Text);
        break;
    default:
        TextRect.width = 0;
        TextRect.height = 0;
    }
}

void TextBlock::PlaceCursor(uint32_t& lines)
{
    // An index beyond the text is treated as its end.
    const size_t cursor = std::min<size_t>(Text.size(), CursorIndex);
    const char* begin = Text.data();
    const char* end = begin + Text.size();
    lines = 0;
    if (WrapMode == 0)
    {
        // A cursor at the end, where text is typed, stands at the width the layout measured.
        CursorX = int32_t(cursor == Text.size() && !Dirty ? NaturalWidth : Font->GetTextWidth(begin, begin + cursor));
        return;
    }
    CursorX = 0;
    if (WrapMode != 1 || Text.empty())
        return;
    for (const char* lineStart = begin;;)
    {
        // Each pass measures one line from lineStart within the box's width; lines counts the
        // breaks passed so far.
        const Font::LineEnd line = Font->FindLineEnd(lineStart, end, uint32_t(Box.width));
        const size_t lineEnd = size_t(line.end - begin);
        // The cursor is inside this line, or at its end on the first or last line, so its x is
        // measured within the line.
        if (cursor < lineEnd || (cursor == lineEnd && (lines == 0 || line.end == end)))
        {
            CursorX = int32_t(Font->GetTextWidth(lineStart, begin + cursor));
            return;
        }
        if (cursor == lineEnd)
        {
            // At a break: the start of the next line.
            ++lines;
            return;
        }
        lines += line.breaks;
        lineStart = line.end;
        if (lineStart == end)
        {
            CursorX = int32_t(line.width);
            return;
        }
    }
}

void TextBlock::Place()
{
    if (!Font)
        return;
    uint32_t lines = 0;
    PlaceCursor(lines);
    // With 2 lines above, LineHeight 18 and GlyphHeight 16, the cursor's line starts at 18 + 16 =
    // 34; on the first line it is 0.
    CursorLineY = lines > 0 ? int32_t(lines - 1) * Font->LineHeight + Font->GlyphHeight : 0;

    int32_t scroll = 0;
    // A zero-width box cannot scroll: the text stays at its left edge.
    if (Box.width != 0 && uint32_t(Box.width) < uint32_t(CursorX) && CursorIndex != 0)
        scroll = int32_t(uint32_t(CursorX) % uint32_t(Box.width)) - CursorX;

    int32_t offset = 0;
    // Text that fits is offset by its alignment: 40 spare pixels give 20 when centred and 40 at
    // the bottom.
    if (uint32_t(Box.height) >= uint32_t(TextRect.height))
    {
        const uint32_t spare = uint32_t(Box.height) - uint32_t(TextRect.height);
        if (VerticalAlignment == 2)
            offset = int32_t(spare / 2);
        else if (VerticalAlignment == 3)
            offset = int32_t(spare);
    }
    else if (CursorIndex != 0)
    {
        // Keeps the cursor's line near the middle of the box.
        const int32_t half = Box.height / 2;
        if (CursorLineY <= half)
            offset = 0;
        else if (half + CursorLineY < TextRect.height)
            offset = half - CursorLineY;
        else
            offset = Box.height - TextRect.height;
    }
    TextRect.x = Box.x + scroll;
    TextRect.y = Box.y + offset;
}
} // namespace GUI

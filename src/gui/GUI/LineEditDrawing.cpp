/*
 * Draws a line edit in layers: the background texture or a flat fill, then the selection highlight
 * in text mode, then the text, then the cursor. In password mode the real text is swapped out of
 * TextBlock for a run of '*' of the same byte count for the whole draw, then swapped back. The
 * cursor is therefore placed against the starred layout. DrawSelection turns the selection range
 * into one rectangle for each covered line, using Lines() and WidthBetween, and clips each
 * rectangle to the text block's box.
 */
#include "gui/GUI/Font.h"
#include "gui/GUI/LineEdit.h"
#include "gui/GUI/Texture.h"

#include <algorithm>

namespace GUI
{
void LineEdit::Draw()
{
    const GUI::Rect& r = GetRect();
    // A line edit in text mode looks pressed.
    const GUI::Texture* texture =
        TextMode ? PressedTexture : (Pressed && PressedTexture ? PressedTexture : GetCurrentTexture());
    // In text mode a null PressedTexture leaves texture null, so the background falls back to a
    // plain fill of Color, and to nothing when Color is transparent.
    if (texture)
        texture->Draw(Color, r);
    else if (!IsTransparent(Color))
        DrawFilled(r, Color);
    // The highlight is drawn before the text so the glyphs stay on top of it.
    if (TextMode && SelectionStart != SelectionEnd)
        DrawSelection();

    std::string hidden;
    if (Password)
    {
        // The swap leaves TextBlock.Text empty and keeps the real text in hidden, so the assign
        // produces exactly one '*' per stored byte.
        hidden.swap(TextBlock.Text);
        TextBlock.Text.assign(hidden.size(), '*');
        // Dirty is set on both swaps because the text changed under the block without going
        // through its setters.
        TextBlock.Dirty = true;
    }
    UpdateText();
    TextBlock.Draw(TextColor.Effective);
    if (TextMode && CursorTexture)
    {
        // Without a font the cursor is drawn zero pixels high.
        const int32_t height = TextBlock.Font ? TextBlock.Font->GlyphHeight : 0;
        CursorTexture->Draw(Color,
                            GUI::Rect{TextBlock.GetCursorX(), TextBlock.GetCursorY(), CursorTexture->Width, height});
    }
    if (Password)
    {
        // The restore comes after the cursor is drawn, so the cursor position was taken from the
        // starred text.
        TextBlock.Text.swap(hidden);
        TextBlock.Dirty = true;
    }
}

void LineEdit::DrawSelection()
{
    const GUI::Font* font = TextBlock.Font;
    // Glyph and line heights come from the font, so without one no highlight can be placed.
    if (!font)
        return;
    // The layout is refreshed first so that TextRect and Box match the current text before the
    // offsets are read.
    TextBlock.UpdateLayout();
    const GUI::Rect& r = GetRect();
    const GUI::Rect& box = TextBlock.Box;
    const int32_t padding = int32_t(Padding);
    const int32_t dx = TextBlock.TextRect.x - box.x;
    const int32_t dy = TextBlock.TextRect.y - box.y;
    // The highlight is 1.25 glyph heights tall; a 16-pixel glyph gives 20.
    const auto height = int32_t(1.25f * float(font->GlyphHeight));

    const std::vector<Line> lines = Lines();
    const auto coveredLine = [&lines](size_t index)
    {
        size_t line = 0;
        while (line + 1 < lines.size() && lines[line].end < index)
            ++line;
        return line;
    };
    const size_t length = TextBlock.Text.size();
    // Both ends are clamped to the text length so stale selection indices never reach past the
    // text.
    const size_t start = std::min<size_t>(SelectionStart, length);
    const size_t end = std::min<size_t>(SelectionEnd, length);
    const size_t first = coveredLine(start);
    const size_t last = coveredLine(end);
    const auto before = int32_t(WidthBetween(lines[first].start, start));
    const int32_t top = r.y + padding + dy + (int32_t(first) - 1) * font->LineHeight + height;

    std::vector<GUI::Rect> pieces;
    if (first == last)
        pieces.push_back({r.x + padding + dx + before, top, int32_t(WidthBetween(start, end)), height});
    else
    {
        // The first piece runs from the selection start to the right edge of the box.
        pieces.push_back({r.x + padding + dx + before, top, box.width - before - dx, height});
        // Only lines strictly between first and last get full-width pieces: first 0 and last 3
        // give k = 1 and 2.
        for (size_t k = 1; k + 1 < last - first + 1; ++k)
            pieces.push_back({r.x, top + int32_t(k) * font->LineHeight, box.width, height});
        // The last piece starts at the left edge and covers the text from its line's start up to
        // the selection end.
        pieces.push_back({r.x, top + int32_t(last - first) * font->LineHeight,
                          int32_t(WidthBetween(lines[last].start, end)), height});
    }

    const uint32_t color = GetSelectionColorInUse();
    for (const GUI::Rect& piece : pieces)
    {
        // Pieces are clipped to the text box, and a piece entirely outside it is skipped.
        const GUI::Rect clipped = GUI::Rect::Intersect(piece, box);
        if (clipped.width == 0 || clipped.height == 0)
            continue;
        if (SelectionTexture)
            SelectionTexture->Draw(color, clipped);
        else if (!IsTransparent(color))
            DrawFilled(clipped, color);
    }
}
} // namespace GUI

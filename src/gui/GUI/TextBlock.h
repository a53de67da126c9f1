#pragma once

#include "display/Rect.h"

#include <cstdint>
#include <string>

namespace GUI
{
class Font;

// The text of a text widget laid out in the box its owner gives: one line or wrapped at the box's
// width, aligned, scrolled so that a cursor stays visible, and clipped to the box when it overflows.
// Laid out lazily: owners change the fields, set Dirty, and the next use lays it out again.
class TextBlock
{
public:
    TextBlock();

    // Text, flagged for a new layout only when it changes.
    void SetText(const std::string& text);
    // Sets the directions the alignment text names.
    void SetAlignment(const std::string& text);
    std::string GetAlignmentText() const;
    void SetBox(const Rect& box);
    void UpdateLayout();
    int32_t GetCursorX();
    int32_t GetCursorY();
    // Allocates nothing; changes the viewport only when the text overflows the box.
    void Draw(uint32_t color);
    // Puts the cursor and scrolls the text so that it stays inside the box, with the size as last
    // laid out; nothing without a font.
    void Place();

    GUI::Font* Font;
    std::string Text;
    uint32_t NaturalWidth = 0;
    Rect TextRect;
    Rect Box;
    uint32_t MinimumCharacterCount = 0;
    int32_t CursorX = 0;
    int32_t CursorLineY = 0;
    // 0 also means that no cursor is kept visible.
    uint16_t CursorIndex = 0;
    // 1 left, 2 centre, 3 right.
    int32_t HorizontalAlignment = 1;
    // 1 top, 2 centre, 3 bottom.
    int32_t VerticalAlignment = 1;
    // 0 one line, 1 wrapped at the box's width; others lay out to nothing.
    int32_t WrapMode = 1;
    bool Dirty = false;

private:
    void Layout();
    void ComputeSize();
    // The cursor's x in its line and the number of lines above it.
    void PlaceCursor(uint32_t& lines);
};
} // namespace GUI

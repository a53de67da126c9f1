#pragma once

#include "display/Rect.h"

#include <cstdint>

namespace GUI
{
class LayoutItem;
class Widget;

// One direction of the layout passes: the members a pass reads and writes along
// it, so that each sizing and placing algorithm is written once for both.
struct Direction
{
    int32_t GUI::Rect::*Position;
    int32_t GUI::Rect::*Length;
    uint32_t Widget::*Minimum;
    uint32_t Widget::*Maximum;
    uint8_t Widget::*Stretch;
    void (Widget::*UpdateLength)();
    void (Widget::*SetLength)(int);
    void (Widget::*ClampLength)(unsigned);
    int32_t LayoutItem::*Preferred;
    unsigned (LayoutItem::*GetStretch)() const;
    uint8_t LayoutItem::*Alignment;
};

// Widths, x and the horizontal members; heights, y and the vertical ones.
extern const Direction Horizontal;
extern const Direction Vertical;
} // namespace GUI

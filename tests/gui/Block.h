#pragma once

#include "gui/GUI/Widget.h"

// The least concrete widget: it asks for its minimum size and fills its rectangle
// with its colour.
class Block : public GUI::Widget
{
public:
    explicit Block(uint32_t width = 0, uint32_t height = 0)
    {
        MinWidth = width;
        MinHeight = height;
    }

    void Draw() override { GUI::DrawFilled(Rect, Color); }
    void UpdateWidth() override { ClampWidth(0); }
    void UpdateHeight() override { ClampHeight(0); }
};

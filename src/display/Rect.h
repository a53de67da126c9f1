#pragma once

#include <algorithm>
#include <cstdint>

namespace GUI
{
// A rectangle of whole pixels: corner and size. Surfaces and render targets keep
// their viewports in it; the GUI uses it for its layouts.
struct Rect
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;

    // The common part of a and b; an empty one has zero size.
    static Rect Intersect(const Rect& a, const Rect& b)
    {
        Rect out;
        out.x = std::max(a.x, b.x);
        out.y = std::max(a.y, b.y);
        out.width = std::max(std::min(a.x + a.width, b.x + b.width) - out.x, 0);
        out.height = std::max(std::min(a.y + a.height, b.y + b.height) - out.y, 0);
        return out;
    }
};
} // namespace GUI

/*
 * Paints the icon as a size-by-size pixel buffer in the tile colour, then recolours a Z inside a
 * margin of an eighth of the size: a top bar, a bottom bar and a diagonal joining them.
 */
#include "game/GameIcon.h"

#include <cstdlib>

namespace Orvane
{
std::vector<uint32_t> DrawGameIcon(int size)
{
    constexpr uint32_t kTile = 0xFF1E3A5Fu;
    constexpr uint32_t kLetter = 0xFFE8EEF4u;
    const int margin = size / 8;
    // The stroke is at least one pixel, so small sizes still get lines.
    const int stroke = size / 8 > 0 ? size / 8 : 1;
    const int top = margin;
    const int bottom = size - 1 - margin;
    std::vector<uint32_t> pixels(static_cast<size_t>(size) * static_cast<size_t>(size), kTile);
    for (int y = 0; y < size; ++y)
    {
        for (int x = 0; x < size; ++x)
        {
            const bool inside = x >= margin && x < size - margin && y >= top && y <= bottom;
            const bool bar = y < top + stroke || y > bottom - stroke;
            // The diagonal from the top bar's right end to the bottom bar's left end.
            const int diagonalX = size - 1 - margin - (y - top) * (size - 1 - 2 * margin) / (bottom - top);
            // Example for size 32: margin and stroke are 4, rows 4 to 27; diagonalX runs from 27
            // at y 4 down to 4 at y 27.
            const bool diagonal = std::abs(x - diagonalX) < stroke;
            if (inside && (bar || diagonal))
                pixels[static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)] = kLetter;
        }
    }
    return pixels;
}
} // namespace Orvane

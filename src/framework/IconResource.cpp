/*
 * Keeps one process-wide map from resource number to drawing function. Registering a number again
 * replaces its drawing, and loading draws the icon on demand, rejecting any result that is not
 * exactly size × size pixels.
 */
#include "framework/IconResource.h"

#include <map>

namespace GAF
{
namespace
{
std::map<int32_t, IconDrawing>& Icons()
{
    // A function-local static, so it exists before the first registration whatever the order of
    // static initialization.
    static std::map<int32_t, IconDrawing> icons;
    return icons;
}
} // namespace

void RegisterIconResource(int32_t number, IconDrawing drawing)
{
    Icons()[number] = std::move(drawing);
}

std::vector<uint32_t> LoadIconResource(int32_t number, int size)
{
    const auto found = Icons().find(number);
    // An unknown number or a size of 0 or below gives the empty vector, the same as no icon.
    if (found == Icons().end() || size <= 0)
        return {};
    // For size 32 the drawing must return 32 × 32 = 1024 pixels.
    std::vector<uint32_t> pixels = found->second(size);
    // A drawing of the wrong size is no icon.
    if (pixels.size() != static_cast<size_t>(size) * static_cast<size_t>(size))
        return {};
    return pixels;
}
} // namespace GAF

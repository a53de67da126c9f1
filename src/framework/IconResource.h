#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace GAF
{
// An icon the program carries, drawn at a square size: 32-bit ARGB pixels, row by row from the top.
using IconDrawing = std::function<std::vector<uint32_t>(int size)>;

// The program's icons by resource number, as the game registers them before start-up.
void RegisterIconResource(int32_t number, IconDrawing drawing);
// The icon of that number at that size; empty when the program has none.
std::vector<uint32_t> LoadIconResource(int32_t number, int size);
} // namespace GAF

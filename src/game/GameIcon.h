#pragma once

#include <cstdint>
#include <vector>

namespace Orvane
{
// The game's window icon resource.
constexpr int32_t kIconResource = 101;

// The icon at a square size: a light "Z" on a dark blue tile, ARGB rows from the top.
std::vector<uint32_t> DrawGameIcon(int size);
} // namespace Orvane

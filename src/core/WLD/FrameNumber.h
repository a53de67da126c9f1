#pragma once

#include <cstdint>

namespace WLD::Detail
{
// The frame number that the visibility stamps compare against: the frames counted so far.
std::int32_t CurrentFrame();
} // namespace WLD::Detail

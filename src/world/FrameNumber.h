#pragma once

#include "core/SYS/FpsCounter.h"

#include <cstdint>

namespace WLD::Detail
{
// The frame number that the visibility stamps compare against: the frames counted so far.
inline std::int32_t CurrentFrame()
{
    return static_cast<std::int32_t>(SYS::FpsCounter.totalFrames);
}
} // namespace WLD::Detail

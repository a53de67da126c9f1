#include "simulation/engine/GameEngineGameState.h"

#include <cmath>
#include <limits>

namespace LSD
{
uint32_t InGameTimeStep(uint32_t clockStep, bool fastMode, float gameSpeed)
{
    const float factor = (fastMode ? 5.0f : 1.0f) * gameSpeed;
    const float product = static_cast<float>(clockStep) * factor;
    // NaN fails every comparison: it takes the first branch too.
    if (!(product > 0.0f))
        return 0;
    if (product >= 4294967296.0f)
        return std::numeric_limits<uint32_t>::max();
    // The default rounding mode rounds to nearest, ties to even.
    return static_cast<uint32_t>(std::nearbyint(product));
}
} // namespace LSD

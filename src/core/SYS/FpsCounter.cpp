#include "core/SYS/FpsCounter.h"

#include "core/SYS/Clock.h"
#include "core/SYS/GlobalSignals.h"

namespace SYS
{
SYS_FpsCounter FpsCounter;

void ConnectFpsCounter()
{
    FpsCounter.frameConnection.disconnect();
    FpsCounter.frameConnection = ConnectOnFrame([] { UpdateFpsCounter(FpsCounter); });
}

void UpdateFpsCounter(SYS_FpsCounter& counter)
{
    if (IsTimePaused())
        return;
    const uint32_t elapsed = static_cast<uint32_t>(GameClock.realTime) - counter.windowStart;
    if (elapsed < 1000)
        counter.updated = false;
    else
    {
        counter.framesPerSecond = (counter.framesInWindow * 1000 + elapsed / 2) / elapsed;
        counter.framesInWindow = 0;
        counter.updated = true;
        // Whole seconds only, so the window keeps its phase.
        counter.windowStart += (elapsed / 1000) * 1000;
    }
    // The current frame counts toward the new window.
    ++counter.framesInWindow;
    ++counter.totalFrames;
}
} // namespace SYS

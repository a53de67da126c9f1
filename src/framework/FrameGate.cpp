/*
 * Implements the frame-rate gate and the loop that sleeps on it until a frame may start, comparing
 * a millisecond clock rounded from the accurate clock.
 */
#include "framework/FrameGate.h"

#include "core/SYS/Clock.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace SYS
{
FrameGate MainFrameGate;

bool FrameGate::TryOpen(uint32_t now)
{
    if (TimeToWait(now) != 0)
        return false;
    if (period_ == 0)
        return true;
    // Example: with period 16, deadline 100 and now 103, lateness is 3 and the next deadline is
    // 116. At now 130 lateness caps at 16 and the deadline becomes 130 itself, so only the
    // one-millisecond rule delays the next frame.
    const uint32_t lateness = std::min(now - nextDeadline_, period_);
    nextDeadline_ = now + period_ - lateness;
    opened_ = true;
    lastOpening_ = now;
    return true;
}

uint32_t FrameGate::TimeToWait(uint32_t now) const
{
    if (period_ == 0)
        return 0;
    // At the clock value of the last opening, one more millisecond is asked for.
    if (opened_ && now == lastOpening_)
        return 1;
    return now < nextDeadline_ ? nextDeadline_ - now : 0;
}

uint32_t FrameClock()
{
    const float narrowed = static_cast<float>(GetAccurateTime());
    return static_cast<uint32_t>(std::nearbyint(narrowed));
}

bool WaitForFrame()
{
    for (;;)
    {
        const uint32_t now = FrameClock();
        if (MainFrameGate.TryOpen(now))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(MainFrameGate.TimeToWait(now)));
    }
}
} // namespace SYS

#pragma once

#include <boost/signals2/connection.hpp>
#include <cstdint>

// Counts frames and measures frames per second over whole-second windows of the
// game clock's real time.
struct SYS_FpsCounter
{
    // Frames since start-up; the frame number of work spread over frames.
    uint32_t totalFrames = 0;
    uint32_t framesPerSecond = 0;
    // True during the frame in which the rate was measured.
    bool updated = false;
    uint32_t windowStart = 0;
    uint32_t framesInWindow = 0;
    boost::signals2::connection frameConnection;
};

namespace SYS
{
extern SYS_FpsCounter FpsCounter;

// (Re)connects the counter's update to the frame signal, after the game clock.
void ConnectFpsCounter();
// Per-frame update; stands still while time is paused.
void UpdateFpsCounter(SYS_FpsCounter& counter);
} // namespace SYS

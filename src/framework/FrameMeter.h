#pragma once

#include <cstdint>
#include <string>

namespace GAF
{
// What a run of frames cost, so that a frame can be measured on real data without
// a stopwatch: the wall clock gives the frame rate, the main thread's CPU clock the
// work of each frame without the time spent waiting.
class FrameMeter
{
public:
    // Starts both clocks.
    FrameMeter();

    // "<frames> frames: <f> frames per second, <c> ms of CPU per frame (main thread)".
    std::string Summary(uint32_t frames) const;

private:
    double wallStart_;
    double cpuStart_;
};
} // namespace GAF

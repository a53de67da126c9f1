/*
 * Measures a run of frames from construction: elapsed monotonic wall time gives frames per second,
 * and elapsed CPU time of the calling thread gives milliseconds per frame.
 */
#include "framework/FrameMeter.h"

#include <cstdio>
#include <ctime>

namespace GAF
{
namespace
{
double Seconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}
} // namespace

FrameMeter::FrameMeter() : wallStart_(Seconds(CLOCK_MONOTONIC)), cpuStart_(Seconds(CLOCK_THREAD_CPUTIME_ID)) {}

std::string FrameMeter::Summary(uint32_t frames) const
{
    const double wall = Seconds(CLOCK_MONOTONIC) - wallStart_;
    const double cpu = Seconds(CLOCK_THREAD_CPUTIME_ID) - cpuStart_;
    // Zero wall time or zero frames report 0 rather than dividing by zero.
    const double perSecond = wall > 0.0 ? frames / wall : 0.0;
    const double cpuMilliseconds = frames > 0 ? cpu * 1000.0 / frames : 0.0;
    char text[160];
    std::snprintf(text, sizeof text, "%u frames: %.1f frames per second, %.3f ms of CPU per frame (main thread)",
                  frames, perSecond, cpuMilliseconds);
    return text;
}
} // namespace GAF

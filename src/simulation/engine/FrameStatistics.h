#pragma once

#include <cstdint>
#include <string>

namespace LSD
{
class Parameters;

// Frame times of the frames drawn with statistics: a running maximum that starts again every
// "NbrFramesMaxTime" frames of the frame counter, and the sum of the frames since the last
// multiple of "NbrFramesAvgTime", divided by that window when it is reached. A window of 0 or
// less never starts again.
class FrameStatistics
{
public:
    // One frame of that time (ms) and number.
    void Add(float frameTime, uint32_t frame, int32_t maxWindow, int32_t averageWindow);
    // The block of text, four lines: frame, average, maximum, frames per second.
    std::string Text(float frameTime, int32_t maxWindow, int32_t averageWindow, uint32_t framesPerSecond) const;
    // This frame added and its block drawn in white with the GUI's default font, 260 pixels from
    // the screen's right edge and 94 from its bottom, without alpha test and blending by alpha.
    void Draw(const Parameters& parameters);

    float maximum = 0.0f;
    float sum = 0.0f;
    float average = 0.0f;

private:
    // This frame added and its block queued.
    void DrawText(const Parameters& parameters);
};
} // namespace LSD

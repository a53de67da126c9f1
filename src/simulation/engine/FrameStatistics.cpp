/*
 * Keeps running frame-time statistics and draws them as a text block. Draw saves the driver's
 * alpha-test reference and sets the blend. DrawText reads the clock and the two window parameters,
 * feeds this frame to Add, and streams the four lines of Text. The stream draws them when it
 * closes.
 */
#include "simulation/engine/FrameStatistics.h"

#include "core/SYS/Clock.h"
#include "core/SYS/FpsCounter.h"
#include "display/Driver.h"
#include "display/Screen.h"
#include "gui/GUI/FontHandler.h"
#include "gui/GUI/Stream.h"
#include "simulation/control/Parameters.h"

#include <algorithm>
#include <cstdio>

namespace LSD
{
namespace
{
bool StartsWindow(uint32_t frame, int32_t window)
{
    // A window of 0 or less never starts. The cast to unsigned happens only after that check, so a
    // negative window never becomes a divisor.
    return window > 0 && frame % static_cast<uint32_t>(window) == 0;
}
} // namespace

void FrameStatistics::Add(float frameTime, uint32_t frame, int32_t maxWindow, int32_t averageWindow)
{
    // The maximum is cleared on the window's first frame before this frame is taken in, so that
    // frame counts toward the new window.
    if (StartsWindow(frame, maxWindow))
        maximum = 0.0f;
    maximum = std::max(maximum, frameTime);
    sum += frameTime;
    if (StartsWindow(frame, averageWindow))
    {
        // Example: with a window of 30, the sum is cleared at frame 30, frames 31 to 60 are added,
        // and at frame 60 their sum is divided by 30.
        average = sum / static_cast<float>(averageWindow);
        sum = 0.0f;
    }
}

std::string FrameStatistics::Text(float frameTime, int32_t maxWindow, int32_t averageWindow,
                                  uint32_t framesPerSecond) const
{
    // The buffer holds the three formatted lines, and snprintf truncates rather than overflows.
    char text[160];
    std::snprintf(text, sizeof text, "Frame: %6.2fms\nAvg  : %6.2fms/%d\nMax  : %6.2fms/%d\n", frameTime, average,
                  averageWindow, maximum, maxWindow);
    return text + std::string("Fps : ") + std::to_string(framesPerSecond) + "\n";
}

void FrameStatistics::Draw(const Parameters& parameters)
{
    DPY::Driver* driver = DPY::Driver::InstancePointer();
    if (!driver)
        return;
    // Saved and set to 0 for the text, then put back once the blend scope has closed, so the
    // caller's setting survives the draw.
    const int32_t alphaTest = driver->GetAlphaTestReference();
    driver->SetAlphaTestReference(0);
    {
        // Puts the saved factors back when they are valid and differ.
        const DPY::ScopedBlend blend(DPY::kBlendSrcAlpha, DPY::kBlendInvSrcAlpha);
        DrawText(parameters);
    }
    driver->SetAlphaTestReference(alphaTest);
}

void FrameStatistics::DrawText(const Parameters& parameters)
{
    const float frameTime = SYS::GameClock.scaledStepFloat;
    const int32_t maxWindow = parameters.nbrFramesMaxTime.GetInt();
    const int32_t averageWindow = parameters.nbrFramesAvgTime.GetInt();
    Add(frameTime, SYS::FpsCounter.totalFrames, maxWindow, averageWindow);
    // The stream draws what it queued when it closes.
    GUI::Stream stream;
    stream.Left = stream.X = DPY::Screen.width - 260;
    stream.Top = stream.Y = DPY::Screen.height - 94;
    stream.CurrentLineHeight = 0;
    stream.Font = GUI::DefaultFont;
    stream.Color = 0xFFFFFFFFu;
    stream.FixedLineHeight = -1;
    stream.FixedAdvance = -1;
    stream << Text(frameTime, maxWindow, averageWindow, SYS::FpsCounter.framesPerSecond);
}
} // namespace LSD

// The frame statistics the in-game state draws while "DisplayFPS" is on.
#include "display/Immediate2dQuad.h"
#include "display/Screen.h"
#include "support/EngineFixture.h"

#include <algorithm>

namespace
{
// Frames 30 to 50 each add 10 ms against an average window of 50 and a maximum window of 200; at
// frame 50 the sum of 210 is published as the average and then cleared.
TEST(FrameStatisticsTest, TheWindowsRestartAtTheirMultiplesOfTheFrameCounter)
{
    LSD::FrameStatistics statistics;
    // Shown from frame 30 on: the first average, at frame 50, is 21 frames' sum over 50.
    for (uint32_t frame = 30; frame <= 50; ++frame)
        statistics.Add(10.0f, frame, 200, 50);
    // 210 / 50 = 4.2, though only 21 frames fed the sum, because the divisor is the window and not
    // the count of frames seen.
    EXPECT_FLOAT_EQ(statistics.average, 210.0f / 50.0f);
    // Publishing the average restarts the sum at zero for the next window.
    EXPECT_EQ(statistics.sum, 0.0f);
    // Frame 51 is no multiple of 200, so the maximum keeps growing: 40 beats the earlier 10s.
    statistics.Add(40.0f, 51, 200, 50);
    EXPECT_EQ(statistics.maximum, 40.0f);
    // 200 is a multiple of the maximum's window, so its old value of 40 is dropped and 5 alone is
    // kept.
    statistics.Add(5.0f, 200, 200, 50);
    EXPECT_EQ(statistics.maximum, 5.0f) << "the maximum starts again at a multiple of its window";
}

TEST(FrameStatisticsTest, AWindowOfZeroNeverRestarts)
{
    LSD::FrameStatistics statistics;
    // With both windows 0 no frame closes a window: the sum reaches 0 + 1 + ... + 9 = 45, the
    // maximum 9, and no average is ever published.
    for (uint32_t frame = 0; frame < 10; ++frame)
        statistics.Add(float(frame), frame, 0, 0);
    EXPECT_EQ(statistics.maximum, 9.0f);
    EXPECT_EQ(statistics.sum, 45.0f);
    EXPECT_EQ(statistics.average, 0.0f);
}

TEST(FrameStatisticsTest, TheTextHasFourLines)
{
    LSD::FrameStatistics statistics;
    statistics.average = 16.5f;
    statistics.maximum = 33.25f;
    // Arguments are the frame time, the maximum's window, the average's window and the frame rate;
    // each window is printed after its value's slash, with two decimals.
    EXPECT_EQ(statistics.Text(16.0f, 200, 50, 60),
              "Frame:  16.00ms\nAvg  :  16.50ms/50\nMax  :  33.25ms/200\nFps : 60\n");
}

class FrameStatisticsDrawTest : public SimTest::EngineTest
{
};

TEST_F(FrameStatisticsDrawTest, TheBlockSits260PixelsFromTheRightAnd94FromTheBottomOnlyWhenShown)
{
    // The recorder is a singleton, so clearing it first leaves only this render's quads to check.
    DPY::Immediate2dQuad& quads = *DPY::Immediate2dQuad::InstancePointer();
    quads.ClearRecording();
    engine->InGameState().RenderInterface();
    EXPECT_TRUE(quads.GetRecording().empty()) << "nothing without DisplayFPS";
    // With the flag off, RenderInterface does not even feed the statistics.
    EXPECT_EQ(engine->InGameState().frameStatistics.maximum, 0.0f) << "and no state changes";

    engine->GetParameters().displayFPS.Set(true);
    engine->InGameState().RenderInterface();
    const auto& recorded = quads.GetRecording();
    ASSERT_FALSE(recorded.empty());
    // Large starting values so the first quad always lowers both bounds.
    float left = 1e9f, top = 1e9f;
    for (const auto& quad : recorded)
    {
        left = std::min(left, quad.corner0.x);
        // Both corners' y are taken because either may be the upper one.
        top = std::min(top, std::min(quad.corner0.y, quad.corner1.y));
        EXPECT_EQ(quad.color, 0xFFFFFFFFu) << "white";
    }
    // Screen quads sit half a pixel up and left, on the pixel centres.
    EXPECT_GE(left, float(DPY::Screen.width - 260) - 0.5f);
    // The 20-pixel upper bound gives the first glyph room to sit a little inside the block's
    // corner.
    EXPECT_LT(left, float(DPY::Screen.width - 260) + 20.0f);
    EXPECT_GE(top, float(DPY::Screen.height - 94) - 0.5f);
    EXPECT_LT(top, float(DPY::Screen.height - 94) + 20.0f);
}
} // namespace

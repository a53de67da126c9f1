/*
 * Checks SYS::Timer, driven by a fake time source through SYS::FrameSignal. Also checks
 * SYS_FpsCounter and SYS_Blinker, which read the global SYS::GameClock, and the packing of the
 * time of day. The timer tests set the source time and then signal a frame, and TearDown resets
 * the global suspension flags. The tests that write GameClock.realTime save it first and restore
 * it at the end.
 */
#include "core/SYS/Clock.h"

#include "core/SYS/Blinker.h"
#include "core/SYS/Date.h"
#include "core/SYS/FpsCounter.h"
#include "core/SYS/GlobalSignals.h"

#include <gtest/gtest.h>

namespace
{
class FakeTimeSource : public SYS::TimeSource
{
public:
    void Initialize() override {}
    // Returns whatever now holds, in milliseconds.
    double Now() override { return now; }
    double now = 0.0;
};

class GameClockTest : public testing::Test
{
protected:
    void SetUp() override
    {
        source_.now = 1000.0;
        // The clock starts at 1000, so a frame at 1500 gives a real time of 500.
        clock_.Start();
    }
    void TearDown() override
    {
        SYS::SuspensionCount = 0;
        SYS::LoadingScreenDrawing = false;
    }
    // now must be set before the signal so the frame sees the new time.
    void FrameAt(double now)
    {
        source_.now = now;
        SYS::FrameSignal();
    }

    FakeTimeSource source_;
    SYS::Timer clock_{source_};
};

TEST_F(GameClockTest, LongFrameIsClampedToTheMaximumStep)
{
    clock_.maximumStep = 66;
    // The real time stays unclamped at 500, but the 500 ms step is clamped to 66 and the game time
    // only advances 66.
    FrameAt(1500.0);
    EXPECT_EQ(clock_.realTime, 500);
    EXPECT_EQ(clock_.realStep, 66u);
    EXPECT_EQ(clock_.scaledStep, 66);
    EXPECT_EQ(clock_.gameTime, 66);

    // A maximum of zero turns clamping off: the step is 10000 and the game time becomes 66+10000.
    clock_.maximumStep = 0;
    FrameAt(11500.0);
    EXPECT_EQ(clock_.realStep, 10000u);
    EXPECT_EQ(clock_.GetCurrentTime(), 10066u);
}

TEST_F(GameClockTest, ClockGoingBackwardsGivesTheMaximumStep)
{
    clock_.maximumStep = 66;
    FrameAt(1040.0);
    // A negative step of -20 is replaced by the maximum step, so the game time becomes 40+66.
    FrameAt(1020.0);
    EXPECT_EQ(clock_.realStep, 66u);
    EXPECT_EQ(clock_.gameTime, 40 + 66);
}

TEST_F(GameClockTest, SpeedScalesTheStepAndRoundsToEven)
{
    clock_.speed = 0.5f;
    FrameAt(1005.0); // 2.5 rounds to 2
    EXPECT_FLOAT_EQ(clock_.scaledStepFloat, 2.5f);
    EXPECT_EQ(clock_.scaledStep, 2);
    // 7 ms at half speed is 3.5, which rounds to 4; the rounded steps add up to a game time of
    // 2+4.
    FrameAt(1012.0); // 3.5 rounds to 4
    EXPECT_EQ(clock_.scaledStep, 4);
    EXPECT_EQ(clock_.gameTime, 6);
}

TEST_F(GameClockTest, SuspensionStopsGameTimeUnlessTheLoadingScreenDraws)
{
    FrameAt(1010.0);
    SYS::SuspensionCount = 1;
    // The suspended frame updates the real time and step but leaves the scaled step and the game
    // time at their earlier values.
    FrameAt(1030.0);
    EXPECT_EQ(clock_.realTime, 30);
    EXPECT_EQ(clock_.realStep, 20u);
    EXPECT_EQ(clock_.scaledStep, 10);
    EXPECT_EQ(clock_.gameTime, 10);

    SYS::LoadingScreenDrawing = true;
    // While the loading screen draws, the 5 ms step counts even though the game is suspended.
    FrameAt(1035.0);
    EXPECT_EQ(clock_.gameTime, 15);
}

TEST_F(GameClockTest, RealTimeIsNarrowedToFloatBeforeRounding)
{
    // Beyond 2^24 ms a float holds only even values.
    FrameAt(1000.0 + 16777217.0);
    EXPECT_EQ(clock_.realTime, 16777216);
}

struct FpsCase
{
    uint32_t windowStart, framesInWindow;
    int32_t realTime;
    uint32_t rate, newWindowStart, newFramesInWindow;
    bool updated;
};

TEST(FpsCounter, MeasuresOverWholeSecondWindows)
{
    // At 1003 the second since 0 is complete: the rate is the 59 frames counted, the window
    // restarts at the whole second 1000, and this frame is its first. At 999 the frame is only
    // counted. At 2500, 100 frames over 2.5 s give 40.
    const FpsCase cases[] = {
        {0, 59, 1003, 59, 1000, 1, true},
        {0, 59, 999, 0, 0, 60, false},
        {0, 100, 2500, 40, 2000, 1, true},
    };
    const int32_t savedRealTime = SYS::GameClock.realTime;
    for (const FpsCase& c : cases)
    {
        SYS_FpsCounter counter;
        counter.windowStart = c.windowStart;
        counter.framesInWindow = c.framesInWindow;
        SYS::GameClock.realTime = c.realTime;
        SYS::UpdateFpsCounter(counter);
        EXPECT_EQ(counter.framesPerSecond, c.rate) << c.realTime;
        EXPECT_EQ(counter.windowStart, c.newWindowStart) << c.realTime;
        EXPECT_EQ(counter.framesInWindow, c.newFramesInWindow) << c.realTime;
        EXPECT_EQ(counter.updated, c.updated) << c.realTime;
        EXPECT_EQ(counter.totalFrames, 1u);
    }

    SYS_FpsCounter counter;
    SYS::GameClock.realTime = 1003;
    SYS::UpdateFpsCounter(counter);
    EXPECT_TRUE(counter.updated);
    SYS::GameClock.realTime = 1020;
    SYS::UpdateFpsCounter(counter);
    EXPECT_FALSE(counter.updated);

    // A call made while suspended does not count a frame, so the total stays at 2.
    SYS::SuspensionCount = 1;
    SYS::UpdateFpsCounter(counter);
    SYS::SuspensionCount = 0;
    EXPECT_EQ(counter.totalFrames, 2u);
    SYS::GameClock.realTime = savedRealTime;
}

TEST(Blinker, TogglesOncePerPeriod)
{
    const int32_t savedRealTime = SYS::GameClock.realTime;
    SYS_Blinker blinker;
    blinker.period = 300;
    blinker.nextToggleTime = 100;
    // A toggle happens only once the time passes nextToggleTime, at 101 rather than 100. The next
    // toggle is due one period after that frame: 401, then 702.
    const std::pair<int32_t, bool> frames[] = {{100, false}, {101, true},  {401, true},
                                               {402, false}, {702, false}, {703, true}};
    for (const auto& [time, state] : frames)
    {
        SYS::GameClock.realTime = time;
        blinker.Update();
        EXPECT_EQ(blinker.state, state) << time;
    }
    SYS::GameClock.realTime = savedRealTime;
}

TEST(Date, PacksTheTimeOfDay)
{
    // Hours start at bit 22, minutes at bit 16, seconds at bit 10, and milliseconds fill the low
    // 10 bits.
    EXPECT_EQ(SYS::PackTimeOfDay(23, 59, 58, 999), (23u << 22) | (59u << 16) | (58u << 10) | 999u);
    SYS::PackedTimeOfDay packed;
    EXPECT_TRUE(SYS::GetLocalTime(packed));
    EXPECT_LT(packed.value >> 22, 24u);
    const SYS::Date date;
    EXPECT_GE(date.year, 2024);
    EXPECT_GE(date.month, 1);
    EXPECT_LE(date.month, 12);
}
} // namespace

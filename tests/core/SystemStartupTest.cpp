/*
 * Checks that SYS::Initialize succeeds when called twice, that each FrameSignal then adds exactly
 * one frame to FpsCounter, and that the game clock starts non-negative with realTime equal to
 * previousRealTime.
 */
#include "core/SYS/SystemStartup.h"

#include "core/SYS/Clock.h"
#include "core/SYS/FpsCounter.h"
#include "core/SYS/GlobalSignals.h"

#include <gtest/gtest.h>

namespace
{
TEST(SystemStartup, ConnectsTheClockAndTheCounterOnce)
{
    EXPECT_TRUE(SYS::Initialize());
    EXPECT_TRUE(SYS::Initialize());
    const uint32_t frames = SYS::FpsCounter.totalFrames;
    SYS::FrameSignal();
    SYS::FrameSignal();
    EXPECT_EQ(SYS::FpsCounter.totalFrames, frames + 2);
    EXPECT_GE(SYS::GameClock.realTime, 0);
    EXPECT_EQ(SYS::GameClock.realTime, SYS::GameClock.previousRealTime);
}
} // namespace

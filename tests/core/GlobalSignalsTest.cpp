/*
 * Checks the process-wide signals. Activation changes are counted so that nested suspensions are
 * announced once on entering and once on leaving, frame slots are called in the order they were
 * connected, and exit slots run once when the process exits.
 */
#include "core/SYS/GlobalSignals.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace
{
TEST(GlobalSignals, NestedSuspensionsAreAnnouncedOnceEachWay)
{
    std::vector<bool> emitted;
    // The scoped_connection disconnects at the end of the test, so the lambda's reference to
    // emitted never outlives it.
    boost::signals2::scoped_connection connection =
        SYS::ConnectOnActivate([&](bool active, SYS::WindowHandle) { emitted.push_back(active); });

    // Two deactivations raise the count to 2, but only the first one reaches the slots; likewise
    // only the resume that brings the count back to 0 is announced.
    SYS::NotifyActivation(false, nullptr);
    SYS::NotifyActivation(false, nullptr);
    EXPECT_EQ(SYS::SuspensionCount, 2);
    EXPECT_TRUE(SYS::IsSuspended());
    SYS::NotifyActivation(true, nullptr);
    SYS::NotifyActivation(true, nullptr);
    EXPECT_EQ(SYS::SuspensionCount, 0);
    EXPECT_EQ(emitted, (std::vector<bool>{false, true}));

    // A resumption with nothing suspended is not announced and the count stays 0.
    SYS::NotifyActivation(true, nullptr);
    EXPECT_EQ(SYS::SuspensionCount, 0);
    EXPECT_EQ(emitted.size(), 2u);
}

TEST(GlobalSignals, FrameSlotsRunInConnectionOrder)
{
    std::vector<int> order;
    boost::signals2::scoped_connection first = SYS::ConnectOnFrame([&] { order.push_back(1); });
    boost::signals2::scoped_connection second = SYS::ConnectOnFrame([&] { order.push_back(2); });
    SYS::FrameSignal();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST(GlobalSignalsDeathTest, ExitSlotsRunOnceInConnectionOrder)
{
    // The threadsafe style re-runs the test binary for the child, so the slots are connected and
    // exit runs only there; the regex on stderr checks that each slot prints once and in order.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            SYS::ConnectOnExit([] { std::fputs("first-", stderr); });
            SYS::ConnectOnExit([] { std::fputs("second-", stderr); });
            std::exit(0);
        },
        testing::ExitedWithCode(0), "^first-second-$");
}
} // namespace

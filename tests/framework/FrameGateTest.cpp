#include "framework/FrameGate.h"

#include <gtest/gtest.h>
#include <ostream>
#include <vector>

namespace
{
struct Poll
{
    uint32_t now;
    bool opens;
    uint32_t deadlineAfter;
};

struct GateCase
{
    const char* name;
    uint32_t period;
    std::vector<Poll> polls;
};

// Test listings show the case by its name, not by its bytes.
void PrintTo(const GateCase& c, std::ostream* os)
{
    *os << c.name;
}

class FrameGateTable : public testing::TestWithParam<GateCase>
{
};

TEST_P(FrameGateTable, OpensAtTheDeadlineAndKeepsThePhase)
{
    const GateCase& table = GetParam();
    SYS::FrameGate gate;
    gate.SetPeriod(table.period);
    for (const Poll& poll : table.polls)
    {
        EXPECT_EQ(gate.TryOpen(poll.now), poll.opens) << "poll at " << poll.now;
        EXPECT_EQ(gate.NextDeadline(), poll.deadlineAfter) << "poll at " << poll.now;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Polls, FrameGateTable,
    testing::Values(
        // No period: every poll opens, the clock is not even looked at.
        GateCase{"NoCap", 0, {{5, true, 0}, {5, true, 0}, {6, true, 0}}},
        // The first poll opens and sets the deadline to the clock; a second poll on the
        // same clock value stays closed; one millisecond later it opens on the period.
        GateCase{"FirstPoll", 16, {{1000, true, 1000}, {1000, false, 1000}, {1001, true, 1016}}},
        // 4 ms late keeps the phase; an unchanged clock never opens twice.
        GateCase{"LateByFour",
                 16,
                 {{84, true, 84}, {100, true, 100}, {104, true, 116}, {110, false, 116}, {110, false, 116}}},
        // 30 ms late: the lateness counts as one period, the deadline becomes the clock.
        GateCase{"LateByMoreThanAPeriod", 16, {{84, true, 84}, {100, true, 100}, {130, true, 130}}}),
    [](const testing::TestParamInfo<GateCase>& info) { return info.param.name; });

TEST(FrameGate, WaitsUntilTheDeadlineAndNeverSpinsOnAnUnchangedClock)
{
    SYS::FrameGate gate;
    gate.SetPeriod(16);
    ASSERT_TRUE(gate.TryOpen(200));
    EXPECT_EQ(gate.TimeToWait(200), 1u);
    ASSERT_TRUE(gate.TryOpen(201));
    EXPECT_EQ(gate.TimeToWait(205), 11u);
    EXPECT_EQ(gate.TimeToWait(216), 0u);

    SYS::FrameGate uncapped;
    EXPECT_EQ(uncapped.TimeToWait(200), 0u);
}
} // namespace

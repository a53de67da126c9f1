/*
 * Checks that a switch-state buffer fed with changes one by one hands each Read a state the
 * switches actually passed through. No press or release may be lost between reads, the backlog may
 * grow only so far, and Restart replaces everything. Reads are compared as the set of indexes
 * whose byte is exactly kDown.
 */
#include "platform/input/SwitchStates.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace
{
using DI::SwitchStates;

// A held switch is exactly 0x80 and a released one is 0. Each Change below passes one of these two
// values.
constexpr uint8_t kDown = 0x80;
constexpr uint8_t kA = 0x1E, kB = 0x30, kQ = 0x10, kCtrl = 0x1D;

struct Change
{
    uint8_t index;
    bool down;
};

// A switch counts as down only when its byte equals kDown. Any other nonzero value counts as up.
std::set<int> DownSwitches(const SwitchStates::States& states)
{
    std::set<int> down;
    for (size_t index = 0; index < states.size(); ++index)
        if (states[index] == kDown)
            down.insert(static_cast<int>(index));
    return down;
}

struct ReadCase
{
    const char* name;
    std::set<int> heldBefore;
    std::vector<Change> changes;
    // What each read after the changes gives.
    std::vector<std::set<int>> reads;
};

TEST(SwitchStatesTest, EachReadGivesAStateTheSwitchesPassedThroughAndMissesNoChange)
{
    const ReadCase cases[] = {
        {"a tap between two reads", {}, {{kA, true}, {kA, false}}, {{kA}, {}, {}}},
        {"a chord tapped between two reads",
         {},
         {{kCtrl, true}, {kQ, true}, {kQ, false}, {kCtrl, false}},
         {{kCtrl, kQ}, {}}},
        {"two taps between two reads", {}, {{kA, true}, {kA, false}, {kA, true}, {kA, false}}, {{kA}, {}, {kA}, {}}},
        {"a held key's repeated presses", {}, {{kA, true}, {kA, true}, {kA, true}}, {{kA}, {kA}}},
        {"a held key released and pressed again", {kA}, {{kA, false}, {kA, true}}, {{}, {kA}}},
        {"a key held while another taps", {}, {{kA, true}, {kB, true}, {kB, false}}, {{kA, kB}, {kA}}},
        {"no change", {kB}, {}, {{kB}, {kB}}},
    };
    for (const ReadCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        // Value-initialised, so every switch not named in heldBefore starts at 0.
        SwitchStates::States held{};
        for (int index : test.heldBefore)
            held[index] = kDown;
        SwitchStates states;
        states.Restart(held);
        for (const Change& change : test.changes)
            states.Change(change.index, change.down ? kDown : 0);
        // By the cases above, a read gathers changes until one would undo a change already
        // gathered. For example, a tap gives {A} and then {}, and a chord gives {Ctrl, Q} and then
        // {}. Repeated presses of a held key merge into one state.
        for (size_t read = 0; read < test.reads.size(); ++read)
            EXPECT_EQ(DownSwitches(states.Read()), test.reads[read]) << "read " << read;
    }
}

TEST(SwitchStatesTest, ADeviceNobodyReadsCatchesUpWithinABoundedNumberOfReads)
{
    SwitchStates states;
    for (int tap = 0; tap < 10000; ++tap)
    {
        states.Change(kA, kDown);
        states.Change(kA, 0);
    }
    states.Change(kB, kDown);
    int reads = 0;
    // Capped at 10000 so that a buffer which never reaches {B} fails the check below instead of
    // looping forever.
    while (DownSwitches(states.Read()) != std::set<int>{kB} && reads < 10000)
        ++reads;
    // 10000 taps are 20000 waiting changes, yet only up to 256 reads may pass before the newest
    // state shows.
    EXPECT_LE(reads, 256) << "only the newest changes wait";
    EXPECT_EQ(DownSwitches(states.Read()), std::set<int>{kB});
}

TEST(SwitchStatesTest, RestartDropsTheWaitingChanges)
{
    SwitchStates states;
    states.Change(kA, kDown);
    states.Change(kA, 0);
    SwitchStates::States held{};
    held[kB] = kDown;
    // The waiting A tap is dropped, so both reads give the restarted state alone.
    states.Restart(held);
    EXPECT_EQ(DownSwitches(states.Read()), std::set<int>{kB});
    EXPECT_EQ(DownSwitches(states.Read()), std::set<int>{kB});
}
} // namespace

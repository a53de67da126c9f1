/*
 * Drives the pressed, released, double-clicked, click-after-a-wait and all-of adapters through
 * scripted frames of one fake key, kKeyA, and checks in which frames each reports on. Presses
 * builds a key timeline in 20 ms steps. Check replays that timeline through the fixture's Frame,
 * setting the key and reading the adapter in the same engine step. Each Timeline lists the exact
 * game times at which the adapter must be on, and every other frame must read off.
 */
#include "input/ControlAdapters.h"
#include "input/InputTest.h"

#include <functional>
#include <set>
#include <vector>

namespace
{
using namespace ZephTest;

// A key's state frame by frame and the frames in which the adapter is on.
struct Timeline
{
    const char* message;
    // Frames replay in list order, and expectedOn is matched by exact game time, not by frame
    // index.
    std::vector<std::pair<uint32_t, bool>> frames; // (game time, key down)
    std::set<uint32_t> expectedOn;
};

// Frames 20 ms apart from 0 to end, the key down during each [press, release).
std::vector<std::pair<uint32_t, bool>> Presses(std::vector<std::pair<uint32_t, uint32_t>> presses, uint32_t end,
                                               uint32_t start = 0)
{
    std::vector<std::pair<uint32_t, bool>> frames;
    // Example: Presses({{40, 140}}, 200) gives 11 frames at 0, 20, …, 200, down at 40 to 120; 140
    // reads up because a release is exclusive. Press windows are relative to the first frame, so
    // start shifts only the reported times.
    for (uint32_t time = 0; time <= end; time += 20)
    {
        bool down = false;
        // A frame is down when any window covers it, so overlapping windows merge into one press.
        for (const auto& [press, release] : presses)
            down = down || (time >= press && time < release);
        // start + time wraps in uint32_t, so a start of 0xFFFFFF00 runs the frames past 0xFFFFFFFF
        // into small times.
        frames.emplace_back(start + time, down);
    }
    return frames;
}

class ControlAdapterTest : public InputTest
{
protected:
    // Runs the timeline and checks the adapter in the engine step of each frame.
    void Check(const Timeline& timeline, IPT::BinaryControl_ABC* adapter)
    {
        for (const auto& [time, down] : timeline.frames)
            Frame(time,
                  [&, time = time, down = down]
                  {
                      Hold(kKeyA, down);
                      // The adapter is read after Hold in the same step, so it must already
                      // reflect this frame's key state.
                      EXPECT_EQ(adapter->IsOn(), timeline.expectedOn.count(time) == 1)
                          << timeline.message << " at " << time << " ms";
                  });
        // Leaves the key up, so the next Check on the same adapter starts from a released key.
        Hold(kKeyA, false);
    }
};

TEST_F(ControlAdapterTest, PressedIsOnInTheFirstFrameOfAPress)
{
    // The key is down from 40 to 120 ms, and only 40, the first down frame, may read on.
    Check({"held five frames", Presses({{40, 140}}, 200), {40}}, devices_.CreatePressedAdapter(Key(kKeyA)));
}

TEST_F(ControlAdapterTest, ReleasedIsOnAtTheEndOfAPressWithinItsTimes)
{
    // Each row gets a press window of [0, 500] ms. A 300 ms press fires at 300, its first up
    // frame. A 600 ms press is too long and never fires. The wrap row measures 300 ms across the
    // clock's overflow.
    const Timeline rows[] = {
        {"300 ms press", Presses({{0, 300}}, 400), {300}},
        {"600 ms press", Presses({{0, 600}}, 700), {}},
        {"across the clock's wrap", Presses({{0, 300}}, 400, 0xFFFFFF00u), {0xFFFFFF00u + 300}},
        // Adding 500 to a start time of 100000000 in floats rounds to a step of 8 ms.
        {"501 ms late in the clock", {{100000000u, true}, {100000501u, false}}, {}},
        {"500 ms late in the clock", {{100000000u, true}, {100000500u, false}}, {100000500u}},
    };
    for (const Timeline& row : rows)
    {
        // A new adapter for each row, so no press state carries from one row to the next.
        IPT::BinaryControlReleased* released = devices_.CreateReleasedAdapter(Key(kKeyA));
        released->SetMinPressedTime(0.0f);
        released->SetMaxPressedTime(500.0f);
        Check(row, released);
    }
}

TEST_F(ControlAdapterTest, ReleasedHonoursAMinimumPressTime)
{
    IPT::BinaryControlReleased* released = devices_.CreateReleasedAdapter(Key(kKeyA));
    released->SetMinPressedTime(100.0f);
    // The same adapter takes both presses: the 60 ms press is under the 100 ms minimum and never
    // fires. The refusal must not stop the later 120 ms press from firing at its release at 320.
    Check({"60 ms press", Presses({{0, 60}}, 100), {}}, released);
    Check({"120 ms press", Presses({{200, 320}}, 400), {320}}, released);
}

TEST_F(ControlAdapterTest, DoubleClickedIsOnAtASecondPressWithin200Milliseconds)
{
    // A second press 140 ms after the first fires at 140, and one 260 ms later never does. A held
    // key counts as double-clicked at its second frame (20 ms). After that a separate press at 200
    // does not fire again.
    const Timeline rows[] = {
        {"second press 140 ms later", Presses({{0, 20}, {140, 160}}, 400), {140}},
        {"second press 260 ms later", Presses({{0, 20}, {260, 280}}, 600), {}},
        {"held: its second frame", Presses({{0, 100}}, 400), {20}},
        {"three-frame press, then a second", Presses({{0, 60}, {200, 220}}, 600), {20}},
    };
    for (const Timeline& row : rows)
        Check(row, devices_.CreateDoubleClickedAdapter(Key(kKeyA)));
}

TEST_F(ControlAdapterTest, SingleClickWaitsToBeSureNoSecondClickFollows)
{
    // The adapter stays off through any second click or long hold. A lone 20 ms click fires only
    // at 240, while a press released at 200 fires at 220, its first up frame.
    const Timeline rows[] = {
        {"short click", Presses({{0, 20}}, 600), {240}},
        {"second press 140 ms after the first", Presses({{0, 20}, {140, 160}}, 600), {}},
        {"held 300 ms", Presses({{0, 300}}, 800), {}},
        {"held 600 ms", Presses({{0, 600}}, 1200), {}},
        {"released at 200 ms: fires at once", Presses({{0, 200}}, 600), {220}},
    };
    for (const Timeline& row : rows)
        Check(row, devices_.CreateOnDoubleClickAdapter(Key(kKeyA)));
}

TEST_F(ControlAdapterTest, AnalogicAndBinaryConvert)
{
    // Axis 1 of the first joypad and its binary view, which reads the axis value each time IsOn is
    // called.
    FakeAxis& axis = devices_.Joypad(0).Axis(1);
    IPT::BinaryControl_ABC* on = axis.GetOn();
    const struct
    {
        float value;
        bool on;
    } rows[] = {{0.5f, false}, {0.51f, true}, {-1.0f, false}, {1.0f, true}};
    for (const auto& row : rows)
    {
        axis.value = row.value;
        EXPECT_EQ(on->IsOn(), row.on) << row.value;
    }
    // A key's analogic view reads 0 while the key is up and 1 while it is held.
    IPT::AnalogicControl_ABC* analogic = Key(kKeyA)->GetAnalogic();
    EXPECT_EQ(analogic->GetValue(), 0.0f);
    Hold(kKeyA);
    EXPECT_EQ(analogic->GetValue(), 1.0f);
    // Asking a view for its own kind answers the same object rather than a new wrapper.
    EXPECT_EQ(analogic->GetAnalogic(), analogic);
    EXPECT_EQ(on->GetOn(), on);
}

TEST_F(ControlAdapterTest, AllControlIsOnWhileEveryControlIs)
{
    IPT::AllBinaryControl* all = devices_.CreateAllBinaryControl();
    // With no controls added, the all-control reads off rather than vacuously on.
    EXPECT_FALSE(all->IsOn()) << "empty";
    all->Add(Key(kLeftControl));
    all->Add(Key(kKeyA));
    Hold(kKeyA);
    EXPECT_FALSE(all->IsOn()) << "A alone";
    Hold(kLeftControl);
    EXPECT_TRUE(all->IsOn()) << "control and A";
}

TEST_F(ControlAdapterTest, ConsumingAnAdapterConsumesItsKeyUntilTheFrameEnds)
{
    IPT::BinaryControl_ABC* pressed = Key(kKeyA)->GetPressed();
    // GetPressed on a pressed adapter answers the adapter itself.
    EXPECT_EQ(pressed->GetPressed(), pressed);
    Frame(1000,
          [&]
          {
              Hold(kKeyA);
              // Consuming through the adapter marks the underlying key consumed as well.
              pressed->Consume();
              EXPECT_TRUE(Key(kKeyA)->IsConsumed());
              EXPECT_TRUE(pressed->IsConsumed());
          });
    // Once Frame returns, the frame has ended and the key's consumed flag is clear again.
    EXPECT_FALSE(Key(kKeyA)->IsConsumed()) << "the frame's end clears it";
}
} // namespace

/*
 * Tests the engine's state machine, the frame runner, finalizer timing, guarded runs, the loading
 * screen and screenshot names. Recording doubles push one line per call into a shared journal.
 * Frame clears that journal, runs one engine Update and returns the lines, so each expectation
 * lists one frame's calls in order. Several tests also set globals (the suspension count, the
 * loading-screen flag, the Application record), and TearDown resets them.
 */
#include "GameFrameworkFixture.h"
#include "core/SYS/Date.h"
#include "core/SYS/DiskFileSystem.h"
#include "core/SYS/GlobalSignals.h"
#include "core/XML/Platform.h"
#include "framework/Application.h"
#include "framework/LoadingScreen.h"
#include "gui/GUI/DialogStack.h"
#include "gui/GUI/Label.h"
#include "gui/GUI/ProgressBar.h"
#include "gui/GUI/WindowHandler.h"
#include "input/DeviceManager.h"
#include "input/JoypadDevice.h"
#include "support/TemporaryDataFolder.h"

#include <algorithm>
#include <fstream>
#include <gc/gc.h>
#include <gtest/gtest.h>
#include <stdexcept>

namespace
{
using GafTest::Journal;

class GameEngineTest : public testing::Test
{
protected:
    // These are globals that outlive the fixture. Without this reset, a later test could start
    // suspended, or with a pointer to a destroyed engine.
    void TearDown() override
    {
        SYS::SuspensionCount = 0;
        SYS::LoadingScreenDrawing = false;
        GAF::Application = GAF::ApplicationRecord();
    }

    // The journal of one frame.
    Journal Frame()
    {
        journal_.clear();
        engine_.Update();
        return journal_;
    }

    // Declared first because the menus, engine and states keep references to it and are built
    // after it. Members are built in declaration order.
    Journal journal_;
    GafTest::TestInitializer initializer_;
    GafTest::RecordingMenus menus_{journal_};
    GafTest::RecordingEngine engine_{initializer_, &menus_, journal_};
    GafTest::RecordingState game_{journal_, "Game", true};
    GafTest::RecordingState pause_{journal_, "Pause"};
};

TEST_F(GameEngineTest, SwitchLeavesTheOldStateBeforeEnteringTheNewOneAndDrawsNothingThatFrame)
{
    engine_.SetNextState(game_);
    // This frame only enters Game; its journal is not checked.
    Frame();
    ASSERT_EQ(&engine_.CurrentState(), &game_);

    // Frame N: a script asks for the menus while the game draws.
    game_.onRender = [this] { engine_.SetMenuState("Options"); };
    // The switch requested while rendering takes effect in the next frame.
    EXPECT_EQ(Frame(), (Journal{"Game.Update", "Engine.Present", "Engine.Render", "Game.Render"}));
    // Frame N+1: the game steps, then is left before the menus open; nothing is drawn.
    EXPECT_EQ(Frame(), (Journal{"Game.Update", "Engine.Present", "Game.Leave", "Menus.Open Options"}));
    // Frame N+2: the menu state renders.
    EXPECT_EQ(Frame(), (Journal{"Engine.Present", "Engine.Render"}));
    EXPECT_EQ(&engine_.CurrentState(), &engine_.GetMenuState());

    // Leaving the menus pops the current menu before the game is entered again.
    engine_.SetNextState(game_);
    // The menu state logs no Leave of its own. Menus.Pop comes before Game.Enter.
    EXPECT_EQ(Frame(), (Journal{"Engine.Present", "Menus.Pop", "Game.Enter"}));
}

TEST_F(GameEngineTest, SettingTheCurrentStateCancelsAPendingSwitch)
{
    engine_.SetNextState(game_);
    // The second request replaces the first. The null state is already current, so no Leave or
    // Enter appears.
    engine_.SetNextState(engine_.GetNullState());
    EXPECT_EQ(Frame(), (Journal{"Engine.Present", "Engine.Render"}));
    EXPECT_EQ(&engine_.CurrentState(), &engine_.GetNullState());
}

TEST_F(GameEngineTest, MenuStateWithAnEmptyNameKeepsTheCurrentMenu)
{
    engine_.SetMenuState("Options");
    engine_.SetMenuState("");
    EXPECT_EQ(menus_.CurrentMenuName(), "Options");
}

TEST_F(GameEngineTest, SuspendedFrameDoesNothingUnlessTheLoadingScreenDraws)
{
    engine_.SetNextState(game_);
    game_.delta = 16;
    // While SuspensionCount is non-zero, a frame records nothing, switches nothing and adds no
    // time.
    SYS::SuspensionCount = 1;
    EXPECT_TRUE(Frame().empty());
    EXPECT_EQ(&engine_.CurrentState(), &engine_.GetNullState());
    EXPECT_EQ(engine_.AccumulatedTime(), 0u);

    SYS::LoadingScreenDrawing = true;
    // With the loading screen drawing, the frame presents and performs the pending switch, but no
    // state updates and nothing renders.
    EXPECT_EQ(Frame(), (Journal{"Engine.Present", "Game.Enter"}));
}

TEST_F(GameEngineTest, TimeAccumulatesTheCurrentStatesDeltas)
{
    engine_.SetNextState(game_);
    game_.delta = 16;
    Frame(); // the null state's step: no time
    Frame();
    Frame();
    // The two Game frames add 2 × 16 = 32.
    EXPECT_EQ(engine_.AccumulatedTime(), 32u);
}

TEST_F(GameEngineTest, ModalStateUpdatesOnlyTheModalStateAndDrawsBothThenClosesBackToTheStateUnderneath)
{
    engine_.SetNextState(game_);
    Frame();
    engine_.pauseState = &pause_;
    engine_.Pause();
    // Game.Leave is logged, yet the next frame still renders Game before Pause. The state
    // underneath stays drawn while only Pause updates.
    EXPECT_EQ(Frame(), (Journal{"Game.Update", "Engine.Present", "Game.Leave", "Pause.Enter"}));
    EXPECT_EQ(Frame(), (Journal{"Pause.Update", "Engine.Present", "Engine.Render", "Game.Render", "Pause.Render"}));
    EXPECT_TRUE(engine_.CurrentState().IsInGameState()); // the game underneath says so

    engine_.Unpause();
    // Pause still updates in the frame that closes it, before Pause.Leave and Game.Enter.
    EXPECT_EQ(Frame(), (Journal{"Pause.Update", "Engine.Present", "Pause.Leave", "Game.Enter"}));
    EXPECT_EQ(&engine_.CurrentState(), &game_);
}

TEST_F(GameEngineTest, PauseWithoutAPauseStateDoesNothing)
{
    // No pauseState was set, so neither call queues a next state.
    engine_.Pause();
    engine_.SwitchPause();
    EXPECT_EQ(&engine_.NextState(), &engine_.GetNullState());
}

TEST_F(GameEngineTest, CloseOnAStateThatIsNoWrapperDoesNothing)
{
    engine_.SetNextState(game_);
    Frame();
    // Game is a plain state, not a wrapper, so Close leaves it as the next state.
    game_.Close();
    EXPECT_EQ(&engine_.NextState(), &game_);
}

// A joypad that writes the device manager's frame steps to the journal.
class RecordingJoypad : public IPT::JoypadDevice_ABC
{
public:
    explicit RecordingJoypad(Journal& journal) : journal_(journal) {}
    void ReadHardwareState() override { journal_.push_back("Read"); }
    std::string GetInstanceName() const override { return "Recording"; }
    void Update() override { journal_.push_back("Update"); }
    void EndFrame() override { journal_.push_back("EndFrame"); }

private:
    Journal& journal_;
};

class RecordingDevices : public IPT::DeviceManager
{
public:
    // The manager holds one recording joypad and installs itself as the instance. The destructor
    // clears the instance, so it is only valid for the object's lifetime on the stack.
    explicit RecordingDevices(Journal& journal) : DeviceManager(nullptr)
    {
        joypads_.push_back(new RecordingJoypad(journal));
        SetInstance(this);
    }
    ~RecordingDevices() override { SetInstance(nullptr); }
    IPT::MouseDevice* GetFallbackMouse() override { return nullptr; }
    IPT::KeyboardDevice_ABC* GetFallbackKeyboard() override { return nullptr; }
    IPT::JoypadDevice_ABC* GetFallbackJoypad() override { return joypads_.front(); }
};

class ThrowingState : public GafTest::RecordingState
{
public:
    using RecordingState::RecordingState;
    void Update() override { throw std::runtime_error("frame failed"); }
};

TEST_F(GameEngineTest, RunFrameUpdatesTheDevicesAlsoWhenTheEngineThrows)
{
    RecordingDevices devices(journal_);
    GAF::Application.engine = &engine_;
    GAF::Application.deviceManager = &devices;
    journal_.clear();
    // Reading comes before the engine's Present and Render; the devices' Update and EndFrame come
    // after.
    EXPECT_TRUE(GAF::RunFrame());
    EXPECT_EQ(journal_, (Journal{"Read", "Engine.Present", "Engine.Render", "Update", "EndFrame"}));

    ThrowingState failing(journal_, "Failing");
    engine_.SetNextState(failing);
    // This RunFrame only makes Failing current. The next one calls its Update, which throws. The
    // journal shows Read, Update and EndFrame still ran, while Present and Render did not.
    GAF::RunFrame();
    journal_.clear();
    EXPECT_THROW(GAF::RunFrame(), std::runtime_error);
    EXPECT_EQ(journal_, (Journal{"Read", "Update", "EndFrame"}));
}

TEST_F(GameEngineTest, RunFrameEndsTheLoopWhenTheEngineMustExit)
{
    GAF::Application.engine = &engine_;
    engine_.SetMustExit();
    // RunFrame returns false once the engine must exit.
    EXPECT_FALSE(GAF::RunFrame());
}

// Objects with a finalizer that writes to the journal, made in a frame of their own
// so that no live stack slot keeps their addresses.
__attribute__((noinline)) void MakeFinalizedGarbage(Journal& journal)
{
    // Each of the 64 blocks is 32 bytes and carries the journal's address as finalizer data. No
    // pointer to any block is kept.
    for (int i = 0; i < 64; ++i)
        GC_REGISTER_FINALIZER(
            GC_MALLOC(32), [](void*, void* data) { static_cast<Journal*>(data)->push_back("Finalized"); }, &journal,
            nullptr, nullptr);
}

TEST_F(GameEngineTest, MainLoopRunsPendingFinalizersAfterTheFrame)
{
    GAF::Application.engine = &engine_;
    journal_.clear();
    MakeFinalizedGarbage(journal_);
    // The collection queues the finalizers of unreachable blocks but runs none of them.
    GC_gcollect();
    // Finalizers run on demand only: the collection itself runs none.
    EXPECT_TRUE(journal_.empty());
    // A conservative scan may still find the blocks reachable. Then no finalizer is pending, and
    // the test is skipped rather than failed.
    if (!GC_should_invoke_finalizers())
        GTEST_SKIP() << "the collector conservatively kept every object";

    // Present and Render come before the first Finalized line, so the finalizers run after the
    // frame. None is left pending afterwards.
    EXPECT_TRUE(SYS::RunMainLoopFrame());
    const auto firstFinalized = std::find(journal_.begin(), journal_.end(), "Finalized");
    ASSERT_NE(firstFinalized, journal_.end());
    EXPECT_EQ(Journal(journal_.begin(), firstFinalized), (Journal{"Engine.Present", "Engine.Render"}));
    EXPECT_FALSE(GC_should_invoke_finalizers());
}

TEST_F(GameEngineTest, UnhandledExceptionGivesANonZeroExitCode)
{
    // A thrown exception makes RunGuarded return 1 and also store 1 in Application.exitCode. The
    // field is reset between runs so that each check sees only its own result.
    EXPECT_EQ(GAF::RunGuarded([] { throw std::runtime_error("boom"); }), 1);
    EXPECT_EQ(GAF::Application.exitCode, 1);
    GAF::Application.exitCode = 0;
    EXPECT_EQ(GAF::RunGuarded([] { throw std::bad_alloc(); }), 1);
    GAF::Application.exitCode = 0;
    // A callable that does not throw gives 0.
    EXPECT_EQ(GAF::RunGuarded([] {}), 0);
}

TEST_F(GameEngineTest, LoadingScreenDrawsWhileSuspendedAndMovesTheBarOnlyOnNewProgressOfItsMaximum)
{
    ASSERT_TRUE(XML::Initialize());
    const ZephTest::TemporaryDataFolder data;
    // The dialog, label and progress bar are named so that Load can find them by name.
    std::ofstream("LoadingBar.ui") << "<ui version='5.0'><widget class='QWidget' name='LoadingScreenDialog'>"
                                      "<widget class='QLabel' name='Label'/>"
                                      "<widget class='QProgressBar' name='ProgressBar'/></widget></ui>";
    GUI::WindowHandler::Instance();
    GAF::Application.engine = &engine_;
    GAF::LoadingScreen& screen = GAF::LoadingScreen::Instance();
    screen.Load("LoadingBar.ui");
    ASSERT_NE(screen.Label(), nullptr);
    EXPECT_TRUE(screen.Dialog().Modal);
    GUI::ProgressBar* bar = screen.ProgressBar();
    ASSERT_NE(bar, nullptr);
    int changes = 0;
    // Counts the bar's changed() signals, to show when its value really moved.
    bar->ConnectSignal(SYS::Symbol("changed()"), [&](GUI::Widget*) { ++changes; });
    // While suspended, Show is expected to draw one frame itself (Present and Render). The
    // loading-screen flag is expected to be back to false afterwards.
    SYS::SuspensionCount = 1;

    journal_.clear();
    screen.Show();
    EXPECT_EQ(screen.Label()->Text, "Loading...");
    EXPECT_EQ(GUI::WindowHandler::InstancePointer()->Dialogs->Top(), &screen.Dialog());
    EXPECT_EQ(journal_, (Journal{"Engine.Present", "Engine.Render"}));
    EXPECT_FALSE(SYS::LoadingScreenDrawing);

    screen.progress = 40;
    screen.Update();
    // The second Update with unchanged progress sends no further signal. A ratio of 0.4 from 40
    // implies a maximum of 100 before SetMaximum.
    screen.Update();
    EXPECT_EQ(bar->Value, 40.0f);
    EXPECT_FLOAT_EQ(bar->Ratio, 0.4f);
    EXPECT_EQ(changes, 1);

    // The bar's range follows the screen's maximum: 40 of 250 steps fill 16 % of it.
    screen.SetMaximum(250);
    EXPECT_EQ(screen.Maximum(), 250u);
    EXPECT_EQ(bar->Maximum, 250.0f);
    EXPECT_FLOAT_EQ(bar->Ratio, 40.0f / 250.0f);
    screen.progress = 125;
    screen.Update();
    EXPECT_FLOAT_EQ(bar->Ratio, 0.5f);
    EXPECT_EQ(changes, 2) << "a new maximum alone is no new value";

    journal_.clear();
    // Setting the same text again draws no frame.
    screen.SetText("Loading...");
    EXPECT_TRUE(journal_.empty());

    // Dialogs are popped before the screen and the window handler are released.
    GUI::WindowHandler::InstancePointer()->Dialogs->PopAll();
    GAF::LoadingScreen::Release();
    GUI::WindowHandler::Release();
}

// Each field is narrowed to the width SYS::Date stores.
SYS::Date MakeDate(int year, int month, int day, int hour, int minute, int second)
{
    SYS::Date date;
    date.year = static_cast<uint16_t>(year);
    date.month = static_cast<uint8_t>(month);
    date.day = static_cast<uint8_t>(day);
    date.hour = static_cast<uint8_t>(hour);
    date.minute = static_cast<uint8_t>(minute);
    date.second = static_cast<uint8_t>(second);
    return date;
}

TEST(ScreenshotName, FollowsTheDateInTwoDigitFields)
{
    // The fields are joined as yyMMdd_HHmm_ss, each with two digits, after "directory/prefix". So
    // 2007-12-13 15:30:45 gives 071213_1530_45.png.
    EXPECT_EQ(GAF::FormatScreenshotFilename("/shots/Zeph", "screen", MakeDate(2007, 12, 13, 15, 30, 45)),
              "/shots/Zeph/screen071213_1530_45.png");
    EXPECT_EQ(GAF::FormatScreenshotFilename("s", "p", MakeDate(2009, 1, 2, 3, 4, 5)), "s/p090102_0304_05.png");
}
} // namespace

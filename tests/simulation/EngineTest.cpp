// The simulation's engine on the test traits: its start-up, the frame's order, shadows, the
// interface pass and its Lua functions.
#include "display/Driver.h"
#include "display/ShaderHandler.h"
#include "display/TextureHandler.h"
#include "gui/GUI/Dialog.h"
#include "gui/GUI/DialogStack.h"
#include "gui/GUI/ProgressBar.h"
#include "platform/gpu/Object.h"
#include "sound/NullOutput.h"
#include "sound/SoundManager.h"
#include "support/EngineFixture.h"

#include <AL/alext.h>
#include <functional>

namespace
{
using SimTest::journal;
using SimTest::Journal;

// A state of the tests' own: it journals what it is asked and runs the test's hook while drawing.
class RecordingState : public GAF::State
{
public:
    uint32_t GetDeltaTime() override { return 0; }
    bool IsInGameState() override { return false; }
    void Simulate() override
    {
        journal.push_back("State.Simulate");
        if (onSimulate)
            onSimulate();
    }
    void Render() override
    {
        journal.push_back("State.Render");
        if (onRender)
            onRender();
    }
    void RenderInterface() override { journal.push_back("State.RenderInterface"); }

    std::function<void()> onSimulate;
    std::function<void()> onRender;
};

class SimulationEngineTest : public SimTest::EngineTest
{
protected:
    // Makes the state current.
    void Enter(GAF::State& entered)
    {
        engine->SetNextState(entered);
        Frame();
        journal.clear();
    }

    RecordingState state;
};

TEST_F(SimulationEngineTest, StartUpRunsItsStepsInOrderAndOpensTheMenus)
{
    // Start-up runs these five steps in exactly this order, and the fixture's start leaves them in
    // the journal because nothing has cleared it yet.
    EXPECT_EQ(journal, (Journal{"Menus.Initialize", "World", "Engine.ReadConfiguration", "Engine.InitShadows",
                                "GameState.PostInitialize"}));
    // Each byte of the clear colour is one value of the default background, in alpha, red, green,
    // blue order: 0xBC is 188, 0xE6 is 230 and 0xED is 237.
    EXPECT_EQ(engine->RenderTarget().clearColor, 0xFFBCE6EDu) << "188 230 237";
    ASSERT_NE(LSD::World<SimTest::TestTraits>::Current, nullptr);
    EXPECT_EQ(DPY::TextureHandler::InstancePointer()->defaultFilter, 0x212u);
    // After start-up the menu state is the next state, so the first frame opens the menus.
    EXPECT_EQ(&engine->NextState(), &engine->GetMenuState());
    EXPECT_EQ(engine->firstLevel, "Level1");
    EXPECT_EQ(engine->loadingSteps, 100u);
    // The loading screen's dialog must be off the top of the dialog stack once start-up has loaded
    // everything.
    EXPECT_NE(GUI::WindowHandler::InstancePointer()->Dialogs->Top(), &GAF::LoadingScreen::InstancePointer()->Dialog())
        << "closed after loading";
    // LUA_PATH keeps every script folder, including the debug tests folder outside the data
    // folder.
    EXPECT_EQ(Lua("assert(LUA_PATH == 'Scripts/?.lua;Scripts/Tools/?.lua;Scripts/Common/?.lua;"
                  "Scripts/Demos/?.lua;../debug/Scripts/Tests/?.lua')"),
              "");
    // package.path gets the same list without its last entry.
    EXPECT_EQ(Lua("assert(package.path == "
                  "'Scripts/?.lua;Scripts/Tools/?.lua;Scripts/Common/?.lua;Scripts/Demos/?.lua')"),
              "")
        << "the folder outside the data folder is left out";
    // message takes a string without raising an error, while a table makes the chunk fail, so Lua
    // returns a non-empty error text.
    EXPECT_EQ(Lua("message('ignored')"), "");
    EXPECT_NE(Lua("message({})"), "") << "a string only";
    EXPECT_EQ(Lua("assert(type(Menus.GetMenu) == 'function' and type(Menus.PushMenu) == 'function')"), "");
}

TEST_F(SimulationEngineTest, TheConfigurationSetsTheGeneralValuesAndTheHighlightTakesItsRedChannel)
{
    struct Case
    {
        const char* color;
        float component;
        uint32_t packed;
    };
    // Each case restarts the engine with the same General section, so only the highlight differs
    // between runs.
    for (const Case& test : {Case{"red", 1.0f, 0xFFFF0000u}, Case{"black", 0.0f, 0xFF000000u}})
    {
        Start(std::string("[General]\nFirstLevel = Town\nBackgroundColor = \"10 20 30\"\nLoadingSteps = 7\n"
                          "[Highlight]\nColor = ") +
              test.color + "\n");
        const SimTest::World& world = *LSD::World<SimTest::TestTraits>::Current;
        // The packed colour is full alpha plus the configured colour: red gives 0xFFFF0000 and
        // black gives 0xFF000000.
        EXPECT_EQ(world.highlightColor, test.packed) << test.color;
        // All four constant components, alpha included, take the red channel's value: 1.0 for red
        // and 0.0 for black.
        for (float component : {world.highlightConstantColor.r, world.highlightConstantColor.g,
                                world.highlightConstantColor.b, world.highlightConstantColor.a})
            EXPECT_EQ(component, test.component) << test.color;
    }
    // These checks run after the loop, so they see the last start, which used the same General
    // values: "10 20 30" becomes 0x0A, 0x14 and 0x1E under an alpha of 0xFF.
    EXPECT_EQ(engine->firstLevel, "Town");
    EXPECT_EQ(engine->RenderTarget().clearColor, 0xFF0A141Eu);
    EXPECT_EQ(engine->loadingSteps, 7u);
    const GUI::ProgressBar* bar = GAF::LoadingScreen::InstancePointer()->ProgressBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->Maximum, 7.0f) << "the bar counts the loading steps";
    EXPECT_EQ(bar->Ratio, 1.0f) << "7 of 7 steps, full when the loading ends";
}

TEST_F(SimulationEngineTest, PresentSimulatesTheStateFirstThenShowsThePreviousFrameUnlessTold)
{
    Enter(state);
    for (const bool noPresent : {false, true})
    {
        engine->SetNoPresent(noPresent);
        // Counting device Present calls before the call and again from inside Simulate shows the
        // order: the count seen during the simulation must still equal the count from before.
        const size_t before = DeviceCalls("Present");
        size_t whileSimulating = 0;
        state.onSimulate = [&] { whileSimulating = DeviceCalls("Present"); };
        journal.clear();
        engine->Present();
        // Present drives only the state's simulation, not its rendering.
        EXPECT_EQ(journal, Journal{"State.Simulate"}) << noPresent;
        EXPECT_EQ(whileSimulating, before) << "nothing shown before the simulation";
        // One Present call per frame, or none when no-present is set.
        EXPECT_EQ(DeviceCalls("Present"), before + (noPresent ? 0u : 1u));
    }
}

TEST_F(SimulationEngineTest, ShadowsAreDrawnAndReceivedOnlyWhenSwitchedOnWithASamplerStage)
{
    struct Case
    {
        bool renderShadows;
        const char* stage;
        bool active;
    };
    // Shadows are active only when rendering is switched on and the configured stage is not -1, so
    // each of the last two cases switches off one condition.
    for (const Case& test : {Case{true, "5", true}, Case{false, "5", false}, Case{true, "-1", false}})
    {
        Start(std::string("[Shadows]\nStage = ") + test.stage + "\n");
        engine->GetParameters().renderShadows.Set(test.renderShadows);
        Enter(state);
        int receivingStage = -1;
        // The stage is sampled while the state draws, because that is when the shader handler is
        // expected to hold the shadow texture stage.
        state.onRender = [&] { receivingStage = DPY_ShaderHandler::InstancePointer()->extraTextureStage; };
        Frame();
        EXPECT_EQ(receivingStage, test.active ? 5 : -1) << test.renderShadows << " " << test.stage;
        // After the frame the stage is back to -1, so shadows are received only during the state's
        // drawing.
        EXPECT_EQ(DPY_ShaderHandler::InstancePointer()->extraTextureStage, -1) << "received only meanwhile";
        journal.clear();
        engine->RenderShadowPass();
        // The shadow pass journals its draw only when shadows are active, and it is no longer in
        // the pass once RenderShadowPass returns.
        EXPECT_EQ(journal, test.active ? Journal{"Shadows in pass"} : Journal{}) << test.renderShadows;
        EXPECT_FALSE(engine->InShadowPass());
    }
}

TEST_F(SimulationEngineTest, TheInterfacePassDrawsWithoutDepthOrAlphaTestAndRestoresTheDriver)
{
    Enter(state);
    DPY::Driver& driver = DPY::Driver::Instance();
    // These settings are the opposite of what the interface pass uses, so a missing switch or
    // restore shows up in the checks.
    driver.SetAlphaTestReference(24);
    driver.sourceBlend = DPY::kBlendOne;
    driver.destinationBlend = DPY::kBlendZero;
    driver.ApplyBlend();
    driver.SetZEnable(true);
    driver.SetZWriteEnable(true);
    state.onRender = nullptr;
    bool checked = false;
    // The state's interface runs inside the pass.
    struct InterfaceState : RecordingState
    {
        std::function<void()> onInterface;
        void RenderInterface() override { onInterface(); }
    } interfaceState;
    interfaceState.onInterface = [&]
    {
        // Inside the pass the alpha-test reference is 0, blending is source alpha over inverse
        // source alpha, and depth testing and depth writes are off.
        EXPECT_EQ(driver.GetAlphaTestReference(), 0);
        EXPECT_EQ(driver.sourceBlend, DPY::kBlendSrcAlpha);
        EXPECT_EQ(driver.destinationBlend, DPY::kBlendInvSrcAlpha);
        EXPECT_FALSE(driver.GetZEnable());
        EXPECT_FALSE(driver.GetZWriteEnable());
        checked = true;
    };
    Enter(interfaceState);
    Frame();
    // This guards against the hook never running, which would otherwise let every check inside it
    // pass silently.
    EXPECT_TRUE(checked);
    // Once the frame ends, every setting made before it is back.
    EXPECT_EQ(driver.GetAlphaTestReference(), 24);
    EXPECT_EQ(driver.sourceBlend, DPY::kBlendOne);
    EXPECT_EQ(driver.destinationBlend, DPY::kBlendZero);
    EXPECT_TRUE(driver.GetZEnable());
    EXPECT_TRUE(driver.GetZWriteEnable());
    DPY::Driver::Release();
}

TEST_F(SimulationEngineTest, OpenExitMenuTogglesConfirmExitUnlessToggleExitIsFalse)
{
    engine->GetSimulationMenus().AddMenu("ConfirmExit");
    GUI::Dialog* exit = engine->GetSimulationMenus().FindMenu("ConfirmExit");
    GUI::DialogStack& stack = *GUI::WindowHandler::Instance().Dialogs;
    GUI::WindowHandler::Release();
    struct Case
    {
        const char* toggleExit;
        bool toggles;
    };
    // Only an explicit false stops the toggle; nil, true, 0 and 'no' all toggle, even though nil
    // is false in Lua.
    for (const Case& test :
         {Case{"nil", true}, Case{"true", true}, Case{"0", true}, Case{"'no'", true}, Case{"false", false}})
    {
        // Emptying the stack first means any toggle in a case must push ConfirmExit on top.
        stack.PopAll();
        ASSERT_EQ(Lua(std::string("ToggleExit = ") + test.toggleExit + "; GameEngine:OpenExitMenu()"), "");
        EXPECT_EQ(stack.Top() == exit, test.toggles) << test.toggleExit;
    }
}

// The engine over a sound manager on OpenAL's loopback device, with the sample music.
class GameMusicTest : public SimulationEngineTest
{
protected:
    void SetUp() override
    {
        SimulationEngineTest::SetUp();
        // The sample music is copied into the working folder's Music folder, where the sound
        // manager can load it by name.
        std::filesystem::copy(std::filesystem::path(ZEPH_DATA) / "Music", "Music",
                              std::filesystem::copy_options::recursive);
        SND::SoundManager& sound = SND::SoundManager::Instance();
        // The opener ignores the device name and opens a loopback device, whose attributes ask for
        // stereo float samples at 22050 Hz, so no audio hardware is needed.
        sound.SetDeviceOpener(
            [](const char*) { return SND::NullOutput::OpenLoopbackDevice(); },
            {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT, ALC_FREQUENCY, 22050});
        sound.Init("");
        Start("");
    }
    void TearDown() override
    {
        // The engine is destroyed before the sound manager is released, undoing the set-up in
        // reverse order.
        engine.reset();
        SND::SoundManager::Release();
        SimulationEngineTest::TearDown();
    }

    std::string Playing()
    {
        // The name goes through a Lua global so that GetGlobal can read it back; if the chunk
        // fails, the error text is returned instead, so a failure shows up as a wrong name in the
        // comparison.
        const std::string error = Lua("__music = GameEngine:GetMusicSource():GetSound():GetName()");
        return error.empty() ? initializer->LuaState()->GetGlobal("__music").GetString() : error;
    }
};

TEST_F(GameMusicTest, TheGameMusicChangesAtTheNextEntryOfTheGameNotBefore)
{
    ASSERT_EQ(Lua("GameEngine:SetGameMusic('theme') GameEngine:SetGameState()"), "");
    Frame();
    // One frame is enough to carry out the state change asked for from Lua.
    ASSERT_EQ(&engine->CurrentState(), &engine->InGameState());
    EXPECT_EQ(Playing(), "theme");
    ASSERT_EQ(Lua("GameEngine:SetGameMusic('voyage')"), "");
    Frame();
    // Setting new music during play does not replace the current track.
    EXPECT_EQ(Playing(), "theme") << "not while the game runs";
    ASSERT_EQ(Lua("GameEngine:SetMenuState('') "), "");
    Frame();
    ASSERT_EQ(Lua("GameEngine:SetGameState()"), "");
    Frame();
    // Leaving for the menus and then entering the game again is what starts the new track.
    EXPECT_EQ(Playing(), "voyage");
}
} // namespace

// The in-game and pause states inside the test traits' engine.
#include "effects/ComponentElt.h"
#include "effects/EffectDefinition.h"
#include "effects/EffectHandler.h"
#include "support/EngineFixture.h"

#include <algorithm>
#include <fstream>

namespace
{
using SimTest::journal;
using SimTest::Journal;

// Each row traces clock × (5 in fast mode, else 1) × speed, rounded: 16 × 5 × 1 = 80, 16 × 0.5 =
// 8, 5 × 0.5 = 2.5 → 2 and 7 × 0.5 = 3.5 → 4; negative or NaN products give 0, and 250 × 5 × 1e30
// saturates at the largest uint32_t.
TEST(InGameTimeStepTest, TheClocksStepTimesFastModeAndGameSpeedRoundedToTheNearestEven)
{
    struct Case
    {
        uint32_t clock;
        bool fastMode;
        float speed;
        uint32_t expected;
    };
    const Case cases[] = {
        {16, true, 1.0f, 80},  {16, false, 0.5f, 8}, {16, false, 1.0f, 16},           {5, false, 0.5f, 2},
        {7, false, 0.5f, 4}, // 2.5 and 3.5: ties to even
        {16, false, -1.0f, 0}, {16, true, NAN, 0},   {250, true, 1e30f, 4294967295u}, {0, true, 2.0f, 0},
    };
    // The streamed fields name the failing case, since the loop itself has no case label.
    for (const Case& test : cases)
        EXPECT_EQ(LSD::InGameTimeStep(test.clock, test.fastMode, test.speed), test.expected)
            << test.clock << " " << test.fastMode << " " << test.speed;
}

class GameStateTest : public SimTest::EngineTest
{
};

TEST_F(GameStateTest, PauseAndUnpauseNeitherLeaveNorEnterTheGame)
{
    // SetGameState only requests the change; the following Frame applies it and journals the
    // entry.
    ASSERT_EQ(Lua("GameEngine:SetGameState()"), "");
    Frame();
    EXPECT_EQ(journal.back(), "GameState.Enter");
    // Cleared so the counts below see only what pausing and unpausing journal.
    journal.clear();
    // A frame with P down followed by one with nothing down makes a single press, handled by the
    // in-game state.
    Frame({SimTest::kP});
    Frame({});
    auto* paused = dynamic_cast<GAF::ModalGameState*>(&engine->CurrentState());
    ASSERT_NE(paused, nullptr) << "GAMESTATE's Pause opened the pause";
    EXPECT_EQ(&paused->Modal(), &engine->GetSimulationPauseState());
    // The modal wrapper steps the game underneath with a delta of zero.
    EXPECT_EQ(paused->GetDeltaTime(), 0u) << "the game's time stands still";
    EXPECT_EQ(Lua("assert(GameEngine:IsInGameState())"), "") << "the game underneath";
    Frame({SimTest::kP});
    Frame({});
    EXPECT_EQ(&engine->CurrentState(), &engine->InGameState()) << "PAUSESTATE's Pause closed it";
    // Counting over the whole journal catches any Enter or Leave issued on either transition.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "GameState.Enter"), 0) << "no entry";
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "GameState.Leave"), 0) << "no exit";
}

TEST_F(GameStateTest, TheRenderSwitchesFlipInTheGamesCommandStep)
{
    ASSERT_EQ(Lua("GameEngine:SetGameState()"), "");
    Frame();
    // The world is taken after entering the game state, whose entry makes it current.
    SimTest::World& world = *LSD::World<SimTest::TestTraits>::Current;
    Frame({SimTest::kLeftControl});
    // Control is held alone for one frame and then together with 1 and 3; only switches 1 and 3
    // flip, and 0 and 2 stay off.
    Frame({SimTest::kLeftControl, SimTest::k1, SimTest::k3});
    EXPECT_FALSE(world.renderSwitches[0]);
    EXPECT_TRUE(world.renderSwitches[1]);
    EXPECT_FALSE(world.renderSwitches[2]);
    EXPECT_TRUE(world.renderSwitches[3]);
}

TEST_F(GameStateTest, TheGamesStepAdvancesThePlayingEffects)
{
    // A one-flow effect written to the working folder, so the definition below has a file to read.
    std::ofstream("flow.vfa") << "[Effect]\nnumFlows = 1\n[Flow0]\nparticleEmit = 1\nparticleLife = 100\n";
    VFX_EffectDefinition definition;
    ASSERT_TRUE(definition.ReadFile("flow.vfa"));
    // A handler of a single element is enough for the one effect started here.
    ASSERT_TRUE(VFX_EffectHandler::Initialize(1));
    VFX_EffectHandler& effects = VFX_EffectHandler::Get();
    VFX_EffectElt* element = effects.AcquireElement();
    ASSERT_NE(element, nullptr);
    ASSERT_TRUE(element->Init(&definition, nullptr, 0, nullptr, 0, nullptr));
    element->Start(nullptr);
    const VFX_ComponentElt& flow = *element->GetComponents().front();
    // Time is taken after Start so only Simulate's advance is measured.
    const int32_t started = flow.time;
    engine->GetParameters().fastMode.Set(true);
    // A scaled step of 16 in fast mode is the 16 → 80 case of InGameTimeStep above.
    SYS::GameClock.scaledStep = 16;
    engine->InGameState().Simulate();
    EXPECT_EQ(flow.time, started + 80) << "the game's step, five times the clock's in fast mode";
    // The menu state's step runs the same way but leaves the flow's time at +80.
    engine->GetMenuState().Simulate();
    EXPECT_EQ(flow.time, started + 80) << "the menus advance nothing";
    VFX_EffectHandler::Shutdown(&effects);
}
} // namespace

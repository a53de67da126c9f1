#pragma once

#include "framework/GameEngine.h"
#include "framework/State.h"
#include "simulation/Traits.h"
#include "simulation/control/CommandGroups.h"
#include "simulation/engine/FrameStatistics.h"

#include <cstdint>

namespace LSD
{
// The state in which a level runs: its update reads the player's input and the "GAMESTATE"
// commands, its simulation advances the world's commands and the visual effects by the game's
// time step, and it draws the world, opaque then transparent, and the frame statistics.
template <class Traits> class GameEngineGameState : public GAF::GameState, public IPTXML::GAMESTATE
{
public:
    explicit GameEngineGameState(GameEngine<Traits>& engine);

    // The game music, from the start, at every entry.
    void Enter() override;
    // The default cursor comes back and pointing stops.
    void Leave() override;
    // The clock's step in whole milliseconds, five times faster in "FastMode", times "GameSpeed".
    uint32_t GetDeltaTime() override;
    // The "GAMESTATE" commands; "Pause" opens the engine's pause over this state.
    void Update() override;
    // The world's commands, then the visual effects by this frame's time step.
    void Simulate() override;
    // The shadow-map pass.
    void PreRender() override;
    // The background layer, the world; outside the shadow pass also its transparent elements.
    void Render() override;
    // The frame statistics while "DisplayFPS" is on.
    void RenderInterface() override;
    bool IsInGameState() override { return true; }
    void RegisterCommands(IPT::CommandParser& parser) override { Bind(parser); }
    void UnregisterCommands() override { Unbind(); }

    // The command groups a frame of the game handles besides its own: the world's "RENDER".
    virtual void ProcessCommands(typename Traits::World& world);

    // Drawn first, without depth; none by default.
    const GAF::Layer* backgroundLayer = nullptr;
    FrameStatistics frameStatistics;

private:
    GameEngine<Traits>& engine_;
};

// The in-game time step: the clock's step in milliseconds times 5 in fast mode (else 1) times the
// game speed, as a float rounded to the nearest integer, ties to even. A negative or NaN product
// gives 0; one beyond 32 bits the largest 32-bit value.
uint32_t InGameTimeStep(uint32_t clockStep, bool fastMode, float gameSpeed);
} // namespace LSD

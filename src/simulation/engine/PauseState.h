#pragma once

#include "framework/State.h"
#include "simulation/Traits.h"
#include "simulation/control/CommandGroups.h"

#include <cstdint>

namespace GAF
{
class GameEngine;
}

namespace LSD
{
// The pause, shown modally over the in-game state: switching to it or back neither leaves nor
// enters any state, so the game keeps its music, camera and cursor; its time stands still; its
// one command, "Pause", closes it.
template <class Traits> class PauseState : public GAF::PauseState, public IPTXML::PAUSESTATE
{
public:
    explicit PauseState(GAF::GameEngine& engine) : engine_(engine) {}

    void TransitionFrom(GAF::State&) override {}
    void TransitionTo(GAF::State&) override {}
    uint32_t GetDeltaTime() override { return 0; }
    // The "PAUSESTATE" commands; "Pause" closes the engine's current state, the pause over the game.
    void Update() override;
    bool IsInGameState() override { return false; }
    void RegisterCommands(IPT::CommandParser& parser) override { Bind(parser); }
    void UnregisterCommands() override { Unbind(); }

private:
    GAF::GameEngine& engine_;
};
} // namespace LSD

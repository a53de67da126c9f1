#pragma once

#include "game/LSDTraits.h"
#include "simulation/engine/GameEngineGameState.h"

// Instantiated once, in LSDInstantiations.cpp.
extern template class LSD::GameEngineGameState<Orvane::LSDTraits>;

namespace Orvane
{
// The game's in-game state: the game shows no menu while it runs.
class GameEngineGameState : public LSD::GameEngineGameState<LSDTraits>
{
public:
    using LSD::GameEngineGameState<LSDTraits>::GameEngineGameState;

    // Every dialog popped, then the simulation's entry.
    void Enter() override;
};
} // namespace Orvane

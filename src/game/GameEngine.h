#pragma once

#include "game/GameEngineGameState.h"
#include "game/LSDTraits.h"
#include "game/Menus.h"
#include "game/World.h"
#include "simulation/engine/GameEngine.h"
#include "simulation/engine/PauseState.h"

// Instantiated once, in LSDInstantiations.cpp.
extern template class LSD::PauseState<Orvane::LSDTraits>;
extern template class LSD::GameEngine<Orvane::LSDTraits>;

namespace Orvane
{
// The game's engine: the simulation's, with the main menu's and the exit question's Escape
// toggling the exit question.
class GameEngine : public LSD::GameEngine<LSDTraits>
{
public:
    using LSD::GameEngine<LSDTraits>::GameEngine;

    void RegisterLua(const LuaPlus::LuaObject& table) override { RegisterLuaMethods(table); }
    // The simulation's globals, then "uuencode" and "uudecode".
    void RegisterLuaGlobals(const LuaPlus::LuaObject& globals) override;
    void PostInitialize() override;
};
} // namespace Orvane

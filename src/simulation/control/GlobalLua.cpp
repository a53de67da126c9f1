/*
 * Keeps an override Lua state that, while non-null, wins over the application initializer's state.
 */
#include "simulation/control/GlobalLua.h"

#include "framework/Application.h"
#include "framework/GameInitializer.h"

namespace LSD
{
namespace
{
// Written only by SetGlobalLuaState; null means fall back.
LuaPlus::LuaState* globalLuaState = nullptr;
} // namespace

LuaPlus::LuaState* GlobalLuaState()
{
    if (globalLuaState)
        return globalLuaState;
    return GAF::Application.initializer ? GAF::Application.initializer->LuaState() : nullptr;
}

void SetGlobalLuaState(LuaPlus::LuaState* state)
{
    globalLuaState = state;
}
} // namespace LSD

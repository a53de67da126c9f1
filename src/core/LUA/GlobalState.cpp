/*
 * Makes and frees the global Lua state; a failed creation leaves null rather than throwing.
 */
#include "core/LUA/GlobalState.h"

namespace LUA
{
void CreateLuaState(LuaPlus::LuaState*& state)
{
    try
    {
        state = LuaPlus::LuaState::Create();
    }
    catch (...)
    {
        state = nullptr;
    }
}

void DestroyLuaState(LuaPlus::LuaState*& state)
{
    LuaPlus::LuaState::Destroy(state);
    // Cleared so the caller keeps no pointer to the freed state.
    state = nullptr;
}
} // namespace LUA

#pragma once

#include "platform/lua/LuaState.h"

namespace LUA
{
// The global Lua state with the standard libraries, its memory from the collector;
// null when it cannot be made.
void CreateLuaState(LuaPlus::LuaState*& state);
void DestroyLuaState(LuaPlus::LuaState*& state);
} // namespace LUA

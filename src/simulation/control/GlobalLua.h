#pragma once

namespace LuaPlus
{
class LuaState;
}

namespace LSD
{
// The global Lua state the simulation's tables live in: the one set here (a test's, a tool's),
// else the running initializer's; null without either. Levels, elements and definitions reach
// it without an engine or a display.
LuaPlus::LuaState* GlobalLuaState();
// Null gives the initializer's back.
void SetGlobalLuaState(LuaPlus::LuaState* state);
} // namespace LSD

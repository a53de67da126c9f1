#pragma once

#include "platform/lua/LuaState.h"

namespace LuaPlus
{
// Sets the stack top back to where it was when made, also while an exception passes.
class LuaAutoBlock
{
public:
    explicit LuaAutoBlock(lua_State* state) : state_(state), top_(lua_gettop(state)) {}
    explicit LuaAutoBlock(LuaState* state) : LuaAutoBlock(state->GetCState()) {}
    ~LuaAutoBlock() { lua_settop(state_, top_); }
    LuaAutoBlock(const LuaAutoBlock&) = delete;
    LuaAutoBlock& operator=(const LuaAutoBlock&) = delete;

private:
    lua_State* state_;
    int top_;
};
} // namespace LuaPlus

#pragma once

#include "platform/lua/LuaObject.h"

#include <string>

// Pushes of native values as Lua values, shared by the call dispatchers and the
// function wrappers.
namespace LPCD
{
inline void Push(lua_State* state, int value)
{
    lua_pushnumber(state, value);
}
inline void Push(lua_State* state, unsigned int value)
{
    lua_pushnumber(state, value);
}
inline void Push(lua_State* state, float value)
{
    lua_pushnumber(state, value);
}
inline void Push(lua_State* state, double value)
{
    lua_pushnumber(state, value);
}
inline void Push(lua_State* state, bool value)
{
    lua_pushboolean(state, value);
}
// A text is pushed up to its first zero byte; a null text as nil.
inline void Push(lua_State* state, const char* value)
{
    if (value)
        lua_pushstring(state, value);
    else
        lua_pushnil(state);
}
inline void Push(lua_State* state, const std::string& value)
{
    lua_pushstring(state, value.c_str());
}
inline void Push(lua_State* state, const LuaPlus::LuaObject& value)
{
    value.Push(state);
}
} // namespace LPCD

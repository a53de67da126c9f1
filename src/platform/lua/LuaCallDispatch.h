#pragma once

#include "platform/lua/LuaObject.h"

#include <string>

// Native values to and from the Lua stack, shared by the call dispatchers and
// the function wrappers.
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

// The value at index as T, by Lua's conversions: a value that does not convert
// reads as 0, false or an empty text. Numbers truncate toward zero and
// saturate at the type's range (NaN reads as 0); unsigned types keep the low
// bits of the truncated value. A text is valid while the value is on the stack.
template <class T> T Get(lua_State* state, int index);
template <> double Get<double>(lua_State* state, int index);
template <> float Get<float>(lua_State* state, int index);
template <> long long Get<long long>(lua_State* state, int index);
template <> int Get<int>(lua_State* state, int index);
template <> unsigned int Get<unsigned int>(lua_State* state, int index);
template <> unsigned short Get<unsigned short>(lua_State* state, int index);
template <> bool Get<bool>(lua_State* state, int index);
template <> const char* Get<const char*>(lua_State* state, int index);
template <> std::string Get<std::string>(lua_State* state, int index);
} // namespace LPCD

#pragma once

#include "platform/lua/LuaObject.h"

#include <climits>
#include <cmath>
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

template <> inline double Get<double>(lua_State* state, int index)
{
    return lua_tonumber(state, index);
}

template <> inline float Get<float>(lua_State* state, int index)
{
    return static_cast<float>(lua_tonumber(state, index));
}

template <> inline long long Get<long long>(lua_State* state, int index)
{
    const double value = lua_tonumber(state, index);
    if (std::isnan(value))
        return 0;
    if (value >= 9223372036854775807.0)
        return LLONG_MAX;
    if (value <= -9223372036854775808.0)
        return LLONG_MIN;
    return static_cast<long long>(value);
}

template <> inline int Get<int>(lua_State* state, int index)
{
    const long long wide = Get<long long>(state, index);
    return wide > INT_MAX ? INT_MAX : wide < INT_MIN ? INT_MIN : static_cast<int>(wide);
}

template <> inline unsigned int Get<unsigned int>(lua_State* state, int index)
{
    return static_cast<unsigned int>(Get<long long>(state, index));
}

template <> inline unsigned short Get<unsigned short>(lua_State* state, int index)
{
    return static_cast<unsigned short>(Get<long long>(state, index));
}

template <> inline bool Get<bool>(lua_State* state, int index)
{
    return lua_toboolean(state, index) != 0;
}

template <> inline const char* Get<const char*>(lua_State* state, int index)
{
    // Only a string: converting a number would change the value on the stack.
    return lua_type(state, index) == LUA_TSTRING ? lua_tostring(state, index) : nullptr;
}

template <> inline std::string Get<std::string>(lua_State* state, int index)
{
    if (lua_type(state, index) != LUA_TSTRING)
        return {};
    size_t length = 0;
    const char* text = lua_tolstring(state, index, &length);
    return std::string(text, length);
}
} // namespace LPCD

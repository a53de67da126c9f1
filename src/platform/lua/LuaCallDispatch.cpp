/*
 * Reads Lua stack values as native types without raising Lua errors. Non-numbers read as 0, and
 * every integer type goes through Get<long long>, which saturates before the narrower reads clamp
 * or wrap.
 */
#include "platform/lua/LuaCallDispatch.h"

#include <climits>
#include <cmath>

namespace LPCD
{
template <> double Get<double>(lua_State* state, int index)
{
    return lua_tonumber(state, index);
}

template <> float Get<float>(lua_State* state, int index)
{
    return static_cast<float>(lua_tonumber(state, index));
}

template <> long long Get<long long>(lua_State* state, int index)
{
    const double value = lua_tonumber(state, index);
    // NaN fails both range tests, so it is caught here; casting it would be undefined.
    if (std::isnan(value))
        return 0;
    // The literal rounds to 2^63, which long long cannot hold, so >= catches it.
    if (value >= 9223372036854775807.0)
        return LLONG_MAX;
    if (value <= -9223372036854775808.0)
        return LLONG_MIN;
    return static_cast<long long>(value);
}

template <> int Get<int>(lua_State* state, int index)
{
    const long long wide = Get<long long>(state, index);
    // Clamps: 3e9 reads as INT_MAX.
    return wide > INT_MAX ? INT_MAX : wide < INT_MIN ? INT_MIN : static_cast<int>(wide);
}

template <> unsigned int Get<unsigned int>(lua_State* state, int index)
{
    // Wraps: -1 reads as 4294967295.
    return static_cast<unsigned int>(Get<long long>(state, index));
}

template <> unsigned short Get<unsigned short>(lua_State* state, int index)
{
    // Keeps the low 16 bits: 70000 reads as 4464.
    return static_cast<unsigned short>(Get<long long>(state, index));
}

template <> bool Get<bool>(lua_State* state, int index)
{
    return lua_toboolean(state, index) != 0;
}

template <> const char* Get<const char*>(lua_State* state, int index)
{
    // Only a string: converting a number would change the value on the stack.
    return lua_type(state, index) == LUA_TSTRING ? lua_tostring(state, index) : nullptr;
}

template <> std::string Get<std::string>(lua_State* state, int index)
{
    // Non-strings read as empty; copying by length keeps embedded zero bytes.
    if (lua_type(state, index) != LUA_TSTRING)
        return {};
    size_t length = 0;
    const char* text = lua_tolstring(state, index, &length);
    return std::string(text, length);
}
} // namespace LPCD

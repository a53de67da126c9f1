#include "core/LUA/Binding.h"

#include <cmath>

namespace LUA
{
void* GetObjectArgument(lua_State* state)
{
    switch (lua_type(state, 1))
    {
    case LUA_TUSERDATA:
        return lua_touserdata(state, 1);
    case LUA_TTABLE:
    {
        lua_pushliteral(state, "__object");
        lua_rawget(state, 1);
        const int type = lua_type(state, -1);
        if (type != LUA_TUSERDATA && type != LUA_TLIGHTUSERDATA)
            luaL_error(state, "The table does not have a userdata member called __object.");
        void* object = lua_touserdata(state, -1);
        lua_pop(state, 1);
        return object;
    }
    default:
        luaL_argerror(state, 1, "must be userdata or a table with a userdata member called __object");
        return nullptr;
    }
}

std::string GetStringArgument(int index, lua_State* state)
{
    if (lua_type(state, index) != LUA_TSTRING)
        return {};
    size_t length = 0;
    const char* text = lua_tolstring(state, index, &length);
    return std::string(text, length);
}

int64_t TruncateToInt64(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 9223372036854775807.0)
        return INT64_MAX;
    if (value <= -9223372036854775808.0)
        return INT64_MIN;
    return static_cast<int64_t>(value);
}

int TruncateToInt(double value)
{
    const int64_t wide = TruncateToInt64(value);
    return wide > INT_MAX ? INT_MAX : wide < INT_MIN ? INT_MIN : static_cast<int>(wide);
}
} // namespace LUA

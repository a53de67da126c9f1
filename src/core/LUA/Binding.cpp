/*
 * Helpers for the Lua bindings: fetching the native object from the first argument and reading a
 * string argument.
 */
#include "core/LUA/Binding.h"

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
        // A raw lookup ignores the table's metatable, so only a field stored on the table itself
        // counts; full and light user data are both accepted.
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
    return LPCD::Get<std::string>(state, index);
}
} // namespace LUA

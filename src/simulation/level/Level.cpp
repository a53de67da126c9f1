/*
 * Reads native pointers back out of Lua tables.
 */
#include "simulation/level/Level.h"

namespace LSD
{
void* GetNativeArgument(lua_State* state, int index)
{
    if (!lua_istable(state, index))
        return nullptr;
    // A negative relative index is made absolute before the key is pushed, which would shift it;
    // pseudo-indices stay as they are.
    const int table = index > 0 || index <= LUA_REGISTRYINDEX ? index : lua_gettop(state) + index + 1;
    lua_pushstring(state, "__object");
    lua_rawget(state, table);
    void* object = lua_touserdata(state, -1);
    lua_pop(state, 1);
    return object;
}
} // namespace LSD

/*
 * Keeps one metatable per C++ type per Lua state in the registry, keyed by the address of the
 * type's type_info as light userdata. The first call for a type builds a method table through fill
 * and a metatable whose __index is that table. Later calls find the stored metatable and only
 * attach it.
 */
#include "gui/GUI/LuaMethodTable.h"

#include "platform/lua/LuaObject.h"

namespace GUI
{
void SetClassMethods(const LuaPlus::LuaObject& table, const std::type_info& type,
                     const std::function<void(const LuaPlus::LuaObject& methods)>& fill)
{
    lua_State* state = table.GetCState();
    void* key = const_cast<std::type_info*>(&type);
    lua_pushlightuserdata(state, key);
    // A raw get reads the registry without triggering any metamethods; a type seen for the first
    // time yields nil here.
    lua_rawget(state, LUA_REGISTRYINDEX);
    LuaPlus::LuaObject metaTable(table.GetState(), -1);
    lua_pop(state, 1);
    if (!metaTable.IsTable())
    {
        LuaPlus::LuaObject methods;
        methods.AssignNewTable(table.GetState());
        fill(methods);
        metaTable.AssignNewTable(table.GetState());
        metaTable.SetObject("__index", methods);
        lua_pushlightuserdata(state, key);
        metaTable.Push(state);
        lua_rawset(state, LUA_REGISTRYINDEX);
    }
    table.SetMetaTable(metaTable);
}
} // namespace GUI

/*
 * Converts SPM vectors and matrices to and from Lua tables. Reads go through Coordinate, which
 * prefers array slots to named keys, and writes go through SetVector. V3dToTable also gives each
 * new vector the state's vector metatable, which PushVectorMetatable looks up once per state and
 * caches in the registry.
 */
#include "math/LUA/VectorTable.h"

namespace LUA
{
namespace
{
// Registry key of a state's vector metatable: the table, or false when the
// state had none at its first conversion. Kept per state: a table of one state
// must never become the metatable of another state's table.
const char kVectorMetatableKey = 0;

// Tries the index first and the name second: {7, y = 5} reads 7 at index 1, and with index 2 nil
// it reads 5 from y.
float Coordinate(const LuaPlus::LuaObject& table, int index, const char* key)
{
    LuaPlus::LuaObject value = table.GetByIndex(index);
    if (value.IsNil())
        value = table.GetByName(key);
    return value.GetFloat();
}

void SetVector(const LuaPlus::LuaObject& table, const SPM::V3d& vector)
{
    table.SetNumber(1, vector.x);
    table.SetNumber(2, vector.y);
    table.SetNumber(3, vector.z);
}

void PushVectorMetatable(lua_State* state)
{
    // The key is the static char's address, not its value, so no other registry entry can share
    // it.
    lua_pushlightuserdata(state, const_cast<char*>(&kVectorMetatableKey));
    lua_rawget(state, LUA_REGISTRYINDEX);
    // A cached false is not nil, so a state without the global is looked up only once and gets
    // false back here.
    if (!lua_isnil(state, -1))
        return;
    lua_pop(state, 1);
    lua_pushliteral(state, "Vector_metatable");
    lua_rawget(state, LUA_GLOBALSINDEX);
    if (!lua_istable(state, -1))
    {
        lua_pop(state, 1);
        lua_pushboolean(state, false);
    }
    lua_pushlightuserdata(state, const_cast<char*>(&kVectorMetatableKey));
    // The registry store takes the copy, which leaves one value on the stack for the caller.
    lua_pushvalue(state, -2);
    lua_rawset(state, LUA_REGISTRYINDEX);
}
} // namespace

SPM::V3d TableToV3d(const LuaPlus::LuaObject& table)
{
    return SPM::V3d(Coordinate(table, 1, "x"), Coordinate(table, 2, "y"), Coordinate(table, 3, "z"));
}

LuaPlus::LuaObject V3dToTable(LuaPlus::LuaState* state, const SPM::V3d& vector)
{
    LuaPlus::LuaObject table;
    table.AssignNewTable(state, 3, 0);
    SetVector(table, vector);
    lua_State* cState = table.GetCState();
    PushVectorMetatable(cState);
    // Stack trace: [meta]; pushing the table gives [meta, table]; copying meta gives [meta, table,
    // meta]; setmetatable pops the copy, and the pop removes the table. The pop below then removes
    // meta, so the stack ends as it began.
    if (lua_istable(cState, -1))
    {
        table.Push(cState);
        lua_pushvalue(cState, -2);
        lua_setmetatable(cState, -2);
        lua_pop(cState, 1);
    }
    lua_pop(cState, 1);
    return table;
}

SPM::Mtx4 TableToMtx4(const LuaPlus::LuaObject& table)
{
    SPM::Mtx4 matrix;
    matrix.rot.right = TableToV3d(table.GetByName("right"));
    matrix.rot.up = TableToV3d(table.GetByName("up"));
    matrix.rot.at = TableToV3d(table.GetByName("at"));
    matrix.pos = TableToV3d(table.GetByName("pos"));
    return matrix;
}

void Mtx4ToTable(const SPM::Mtx4& matrix, const LuaPlus::LuaObject& table)
{
    SetVector(table.CreateTable("right", 3, 0), matrix.rot.right);
    SetVector(table.CreateTable("up", 3, 0), matrix.rot.up);
    SetVector(table.CreateTable("at", 3, 0), matrix.rot.at);
    SetVector(table.CreateTable("pos", 3, 0), matrix.pos);
}

SPM::V3d GetV3dArgument(lua_State* state)
{
    // Reads the vector at stack slot 2, whatever the call's first argument is.
    return Argument<SPM::V3d>::Get(state, 2);
}

SPM::Mtx4 GetMtx4Argument(int index, lua_State* state)
{
    return TableToMtx4(LuaPlus::LuaObject(LuaPlus::LuaState::CastState(state), index));
}
} // namespace LUA

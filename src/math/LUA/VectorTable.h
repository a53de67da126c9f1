#pragma once

// Vectors and matrices as Lua tables: a vector is {x, y, z} at indices 1 to 3
// (keys "x", "y", "z" are read too when an index is missing); a matrix is a
// table of such vectors under "right", "up", "at" and "pos".

#include "core/LUA/Binding.h"
#include "math/SPM/Mtx4.h"
#include "math/SPM/V3d.h"
#include "platform/lua/LuaObject.h"

namespace LUA
{
// Lua's number conversion: an entry that is not a number reads as 0.
SPM::V3d TableToV3d(const LuaPlus::LuaObject& table);
// A new table; its metatable is the state's global "Vector_metatable" when that
// was a table at the state's first conversion.
LuaPlus::LuaObject V3dToTable(LuaPlus::LuaState* state, const SPM::V3d& vector);
// Starts from zeros; a missing sub-table leaves its row at zero.
SPM::Mtx4 TableToMtx4(const LuaPlus::LuaObject& table);
void Mtx4ToTable(const SPM::Mtx4& matrix, const LuaPlus::LuaObject& table);

// The arguments of a call, which the dispatcher has checked to be tables.
SPM::V3d GetV3dArgument(lua_State* state);
SPM::Mtx4 GetMtx4Argument(int index, lua_State* state);

template <> struct Argument<SPM::V3d>
{
    static bool Check(lua_State* state, int index) { return lua_type(state, index) == LUA_TTABLE; }
    static SPM::V3d Get(lua_State* state, int index)
    {
        return TableToV3d(LuaPlus::LuaObject(LuaPlus::LuaState::CastState(state), index));
    }
};
template <> struct Argument<SPM::Mtx4>
{
    static bool Check(lua_State* state, int index) { return lua_type(state, index) == LUA_TTABLE; }
    static SPM::Mtx4 Get(lua_State* state, int index) { return GetMtx4Argument(index, state); }
};
} // namespace LUA

/*
 * Holds a Lua value for native code as a registry reference, with ref_ LUA_REFNIL for nil. Each
 * read or write pushes that value, works on it and pops back. Copies take their own reference and
 * moves hand theirs over, so no two objects release the same one. Field access is raw and acts
 * only on tables. LuaTableIterator walks a table with lua_next, keeping the current key as a
 * LuaObject between steps.
 */
#include "platform/lua/LuaObject.h"

#include <cstring>
#include <utility>

namespace LuaPlus
{
// Pushes a copy of the slot, which luaL_ref then pops, so the caller's stack keeps its value; the
// reference belongs to the main state.
LuaObject::LuaObject(LuaState* state, int stackIndex)
{
    lua_State* from = state->GetCState();
    lua_pushvalue(from, stackIndex);
    TakeTop(state->GetMainState(), from);
}

// A second reference to the same value, so destroying either object leaves the other valid; a nil
// source makes none.
LuaObject::LuaObject(const LuaObject& other) : state_(other.state_)
{
    if (other.ref_ != LUA_REFNIL)
    {
        other.Push();
        ref_ = luaL_ref(GetCState(), LUA_REGISTRYINDEX);
    }
}

// The source is left with no state and LUA_REFNIL, so its Release does nothing.
LuaObject::LuaObject(LuaObject&& other) noexcept
    : state_(std::exchange(other.state_, nullptr)), ref_(std::exchange(other.ref_, LUA_REFNIL))
{
}

LuaObject& LuaObject::operator=(const LuaObject& other)
{
    if (this != &other)
    {
        LuaObject copy(other);
        *this = std::move(copy);
    }
    return *this;
}

LuaObject& LuaObject::operator=(LuaObject&& other) noexcept
{
    if (this != &other)
    {
        Release();
        state_ = std::exchange(other.state_, nullptr);
        ref_ = std::exchange(other.ref_, LUA_REFNIL);
    }
    return *this;
}

LuaObject::~LuaObject()
{
    Release();
}

// Resetting ref_ makes repeated calls harmless; without a state the reference is only forgotten.
void LuaObject::Release()
{
    if (ref_ != LUA_REFNIL && state_)
        luaL_unref(GetCState(), LUA_REGISTRYINDEX, ref_);
    ref_ = LUA_REFNIL;
}

// Pops the top of from into a new reference, releasing the previous one first so an object never
// holds two.
void LuaObject::TakeTop(LuaState* state, lua_State* from)
{
    Release();
    state_ = state;
    // luaL_ref gives LUA_REFNIL for nil, so a nil object holds no reference.
    ref_ = luaL_ref(from, LUA_REGISTRYINDEX);
}

void LuaObject::Push(lua_State* state) const
{
    if (ref_ == LUA_REFNIL)
        lua_pushnil(state);
    else
        lua_rawgeti(state, LUA_REGISTRYINDEX, ref_);
}

// A nil object never touches the stack and gives a value-initialized result: Type 0 (LUA_TNIL),
// GetNumber 0.0, GetString null. The reader must leave the stack balanced, since only one value is
// popped.
template <class Reader> auto LuaObject::Read(Reader read) const -> decltype(read(nullptr))
{
    if (ref_ == LUA_REFNIL)
        return {};
    lua_State* state = GetCState();
    Push();
    const auto value = read(state);
    lua_pop(state, 1);
    return value;
}

int LuaObject::Type() const
{
    return Read([](lua_State* state) { return lua_type(state, -1); });
}

const char* LuaObject::TypeName() const
{
    return lua_typename(GetCState(), Type());
}

const char* LuaObject::GetString() const
{
    // Only a string stays alive through this reference; numbers are not converted in place.
    return Read([](lua_State* state) -> const char*
                { return lua_type(state, -1) == LUA_TSTRING ? lua_tostring(state, -1) : nullptr; });
}

size_t LuaObject::StrLen() const
{
    return Read([](lua_State* state) -> size_t
                { return lua_type(state, -1) == LUA_TSTRING ? lua_objlen(state, -1) : 0; });
}

double LuaObject::GetNumber() const
{
    return Read([](lua_State* state) { return lua_tonumber(state, -1); });
}

bool LuaObject::GetBoolean() const
{
    return Read([](lua_State* state) { return lua_toboolean(state, -1) != 0; });
}

void* LuaObject::GetUserData() const
{
    return Read([](lua_State* state) { return lua_touserdata(state, -1); });
}

LuaState* LuaObject::ToThread() const
{
    return Read(
        [](lua_State* state) -> LuaState*
        {
            lua_State* thread = lua_tothread(state, -1);
            return thread ? LuaState::CastState(thread) : nullptr;
        });
}

// Unlike StrLen, this measures whatever lua_objlen measures, such as a table's border.
int LuaObject::GetCount() const
{
    return Read([](lua_State* state) { return static_cast<int>(lua_objlen(state, -1)); });
}

// The result starts as nil bound to state_, so a non-table or a missing key gives nil. lua_rawget
// swaps key for value, TakeTop pops the value, and the last pop removes the table.
template <class Key> LuaObject LuaObject::Get(Key pushKey) const
{
    LuaObject result(state_);
    if (!state_)
        return result;
    lua_State* state = GetCState();
    Push();
    if (lua_type(state, -1) == LUA_TTABLE)
    {
        pushKey(state);
        lua_rawget(state, -2);
        result.TakeTop(state_, state);
    }
    lua_pop(state, 1);
    return result;
}

LuaObject LuaObject::GetByName(const char* key) const
{
    return Get([key](lua_State* state) { lua_pushstring(state, key); });
}

LuaObject LuaObject::GetByIndex(int index) const
{
    return Get([index](lua_State* state) { lua_pushinteger(state, index); });
}

LuaObject LuaObject::GetByObject(const LuaObject& key) const
{
    return Get([&key](lua_State* state) { key.Push(state); });
}

// Raw write that skips __newindex; a non-table is left unchanged with no error. lua_rawset at -3
// pops key and value, and a nil value removes the key.
template <class PushValue> const LuaObject& LuaObject::SetField(const char* key, PushValue pushValue) const
{
    lua_State* state = GetCState();
    Push();
    if (lua_type(state, -1) == LUA_TTABLE)
    {
        lua_pushstring(state, key);
        pushValue(state);
        lua_rawset(state, -3);
    }
    lua_pop(state, 1);
    return *this;
}

template <class PushValue> const LuaObject& LuaObject::SetField(int index, PushValue pushValue) const
{
    lua_State* state = GetCState();
    Push();
    if (lua_type(state, -1) == LUA_TTABLE)
    {
        pushValue(state);
        lua_rawseti(state, -2, index);
    }
    lua_pop(state, 1);
    return *this;
}

const LuaObject& LuaObject::SetNil(const char* key) const
{
    return SetField(key, [](lua_State* state) { lua_pushnil(state); });
}

const LuaObject& LuaObject::SetBoolean(const char* key, bool value) const
{
    return SetField(key, [value](lua_State* state) { lua_pushboolean(state, value); });
}

const LuaObject& LuaObject::SetNumber(const char* key, double value) const
{
    return SetField(key, [value](lua_State* state) { lua_pushnumber(state, value); });
}

const LuaObject& LuaObject::SetNumber(int index, double value) const
{
    return SetField(index, [value](lua_State* state) { lua_pushnumber(state, value); });
}

const LuaObject& LuaObject::SetString(const char* key, const std::string& value) const
{
    return SetField(key, [&value](lua_State* state) { lua_pushlstring(state, value.data(), value.size()); });
}

const LuaObject& LuaObject::SetLightUserData(const char* key, void* value) const
{
    return SetField(key, [value](lua_State* state) { lua_pushlightuserdata(state, value); });
}

const LuaObject& LuaObject::SetObject(const char* key, const LuaObject& value) const
{
    return SetField(key, [&value](lua_State* state) { value.Push(state); });
}

const LuaObject& LuaObject::SetObject(int index, const LuaObject& value) const
{
    return SetField(index, [&value](lua_State* state) { value.Push(state); });
}

// The returned object and the stored field share one table; if this is no table, the new one is
// stored nowhere.
LuaObject LuaObject::CreateTable(const char* key, int arraySize, int recordSize) const
{
    LuaObject table;
    table.AssignNewTable(state_, arraySize, recordSize);
    SetObject(key, table);
    return table;
}

LuaObject LuaObject::CreateTable(int index, int arraySize, int recordSize) const
{
    LuaObject table;
    table.AssignNewTable(state_, arraySize, recordSize);
    SetObject(index, table);
    return table;
}

// Keeps a main state without a reference, so later calls on the nil object still have a state.
LuaObject& LuaObject::AssignNil(LuaState* state)
{
    Release();
    state_ = state->GetMainState();
    return *this;
}

// Pushed and popped on the main state's stack, so the value is owned there whatever thread was
// passed.
template <class PushValue> LuaObject& LuaObject::Assign(LuaState* state, PushValue pushValue)
{
    LuaState* main = state->GetMainState();
    pushValue(main->GetCState());
    TakeTop(main, main->GetCState());
    return *this;
}

LuaObject& LuaObject::AssignNewTable(LuaState* state, int arraySize, int recordSize)
{
    return Assign(state, [=](lua_State* lua) { lua_createtable(lua, arraySize, recordSize); });
}

LuaObject& LuaObject::AssignString(LuaState* state, const std::string& value)
{
    return Assign(state, [&value](lua_State* lua) { lua_pushlstring(lua, value.data(), value.size()); });
}

LuaObject& LuaObject::AssignNumber(LuaState* state, double value)
{
    return Assign(state, [value](lua_State* lua) { lua_pushnumber(lua, value); });
}

LuaObject& LuaObject::AssignBoolean(LuaState* state, bool value)
{
    return Assign(state, [value](lua_State* lua) { lua_pushboolean(lua, value); });
}

// lua_getmetatable pushes only when a metatable exists, so without one the result stays nil and
// only the object's value is popped.
LuaObject LuaObject::GetMetaTable() const
{
    LuaObject result(state_);
    lua_State* state = GetCState();
    Push();
    if (lua_getmetatable(state, -1))
        result.TakeTop(state_, state);
    lua_pop(state, 1);
    return result;
}

void LuaObject::SetMetaTable(const LuaObject& metaTable) const
{
    lua_State* state = GetCState();
    Push();
    metaTable.Push(state);
    lua_setmetatable(state, -2);
    lua_pop(state, 1);
}

// The closure takes its upvalues from values the caller pushed beforehand. lua_rawset pops the
// name and the closure copy, and the final pop removes the table and the closure.
void LuaObject::Register(const char* name, lua_CFunction function, int upvalueCount) const
{
    lua_State* state = GetCState();
    lua_pushcclosure(state, function, upvalueCount);
    Push();
    lua_pushstring(state, name);
    lua_pushvalue(state, -3);
    lua_rawset(state, -3);
    lua_pop(state, 2);
}

// The userdata holds callee's bytes and then function's (an 8-byte callee puts function at offset
// 8) and is the closure's single upvalue.
void LuaObject::RegisterHelper(const char* name, lua_CFunction dispatcher, const void* callee, size_t calleeSize,
                               const void* function, size_t functionSize) const
{
    lua_State* state = GetCState();
    auto* block = static_cast<unsigned char*>(lua_newuserdata(state, calleeSize + functionSize));
    if (calleeSize)
        std::memcpy(block, callee, calleeSize);
    if (functionSize)
        std::memcpy(block + calleeSize, function, functionSize);
    Register(name, dispatcher, 1);
}

// Nil equals only nil; otherwise lua_rawequal ignores __eq, so two references to one table are
// equal.
bool LuaObject::operator==(const LuaObject& other) const
{
    if (ref_ == LUA_REFNIL || other.ref_ == LUA_REFNIL)
        return ref_ == other.ref_;
    lua_State* state = GetCState();
    Push();
    other.Push(state);
    const bool equal = lua_rawequal(state, -1, -2) != 0;
    lua_pop(state, 2);
    return equal;
}

LuaTableIterator::LuaTableIterator(const LuaObject& table) : table_(table), key_(table.GetState())
{
    if (table_.IsTable())
        Next();
}

// lua_next pops the key and pushes the next pair, which is copied into references before the three
// pops. At the end it pushes nothing, so only the table is popped. Keys must not be added to the
// table between steps.
void LuaTableIterator::Next()
{
    lua_State* state = table_.GetCState();
    table_.Push();
    key_.Push(state);
    valid_ = lua_next(state, -2) != 0;
    if (valid_)
    {
        value_ = LuaObject(table_.GetState(), -1);
        key_ = LuaObject(table_.GetState(), -2);
        lua_pop(state, 3);
    }
    else
    {
        lua_pop(state, 1);
        key_.AssignNil(table_.GetState());
        value_.AssignNil(table_.GetState());
    }
}
} // namespace LuaPlus

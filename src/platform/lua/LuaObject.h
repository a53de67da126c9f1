#pragma once

#include "platform/lua/LuaState.h"

#include <string>

namespace LuaPlus
{
// The type tests of anything with a Type() answering Lua's type code.
template <class Value> class LuaTypeTests
{
public:
    bool IsNil() const { return TypeOf() == LUA_TNIL; }
    bool IsTable() const { return TypeOf() == LUA_TTABLE; }
    bool IsFunction() const { return TypeOf() == LUA_TFUNCTION; }
    bool IsString() const { return TypeOf() == LUA_TSTRING; }
    bool IsNumber() const { return TypeOf() == LUA_TNUMBER; }
    bool IsBoolean() const { return TypeOf() == LUA_TBOOLEAN; }
    bool IsLightUserData() const { return TypeOf() == LUA_TLIGHTUSERDATA; }
    bool IsUserData() const { return TypeOf() == LUA_TUSERDATA || TypeOf() == LUA_TLIGHTUSERDATA; }
    bool IsThread() const { return TypeOf() == LUA_TTHREAD; }

private:
    int TypeOf() const { return static_cast<const Value&>(*this).Type(); }
};

// A value on the stack of a state, by index; valid while that slot holds it.
class LuaStackObject : public LuaTypeTests<LuaStackObject>
{
public:
    LuaStackObject(LuaState* state, int index) : state_(state), index_(AbsoluteIndex(state->GetCState(), index)) {}

    LuaState* GetState() const { return state_; }
    lua_State* GetCState() const { return state_->GetCState(); }
    int GetIndex() const { return index_; }

    int Type() const { return lua_type(GetCState(), index_); }
    const char* TypeName() const { return lua_typename(GetCState(), Type()); }

    // Lua's conversions: null, 0 or false when the value does not convert.
    const char* GetString() const { return lua_tostring(GetCState(), index_); }
    double GetNumber() const { return lua_tonumber(GetCState(), index_); }
    bool GetBoolean() const { return lua_toboolean(GetCState(), index_) != 0; }

private:
    static int AbsoluteIndex(lua_State* state, int index)
    {
        return index > 0 || index <= LUA_REGISTRYINDEX ? index : lua_gettop(state) + index + 1;
    }

    LuaState* state_;
    int index_;
};

// A reference to any Lua value that keeps it alive. Values are held in the
// registry of the main state, so an object outlives the thread it came from but
// must be released before its state is destroyed. Table access is raw: no
// metamethod ever runs unprotected from here.
class LuaObject : public LuaTypeTests<LuaObject>
{
public:
    LuaObject() = default;
    // nil in that state.
    explicit LuaObject(LuaState* state) : state_(state ? state->GetMainState() : nullptr) {}
    // The value at a stack index of state (or of one of its threads).
    LuaObject(LuaState* state, int stackIndex);
    LuaObject(const LuaStackObject& stackObject) : LuaObject(stackObject.GetState(), stackObject.GetIndex()) {}
    LuaObject(const LuaObject& other);
    LuaObject(LuaObject&& other) noexcept;
    LuaObject& operator=(const LuaObject& other);
    LuaObject& operator=(LuaObject&& other) noexcept;
    ~LuaObject();

    LuaState* GetState() const { return state_; }
    lua_State* GetCState() const { return state_ ? state_->GetCState() : nullptr; }

    // Pushes the value on the main state's stack, or on the stack of one of its threads.
    void Push() const { Push(GetCState()); }
    void Push(lua_State* state) const;

    int Type() const;
    const char* TypeName() const;

    // Lua's conversions: a value that does not convert gives null, 0 or false.
    // The text stays valid while this object holds the string.
    const char* GetString() const;
    size_t StrLen() const;
    double GetNumber() const;
    int GetInteger() const { return static_cast<int>(GetNumber()); }
    float GetFloat() const { return static_cast<float>(GetNumber()); }
    bool GetBoolean() const;
    void* GetUserData() const;
    // The thread this object holds, null when it holds none.
    LuaState* ToThread() const;

    LuaObject GetByName(const char* key) const;
    LuaObject GetByIndex(int index) const;
    LuaObject GetByObject(const LuaObject& key) const;
    LuaObject operator[](const char* key) const { return GetByName(key); }
    LuaObject operator[](int index) const { return GetByIndex(index); }
    // The length operator without metamethods.
    int GetCount() const;

    const LuaObject& SetNil(const char* key) const;
    const LuaObject& SetBoolean(const char* key, bool value) const;
    const LuaObject& SetNumber(const char* key, double value) const;
    const LuaObject& SetNumber(int index, double value) const;
    const LuaObject& SetInteger(const char* key, int value) const { return SetNumber(key, static_cast<double>(value)); }
    const LuaObject& SetString(const char* key, const std::string& value) const;
    const LuaObject& SetLightUserData(const char* key, void* value) const;
    const LuaObject& SetObject(const char* key, const LuaObject& value) const;
    const LuaObject& SetObject(int index, const LuaObject& value) const;

    // A new table stored under key and returned.
    LuaObject CreateTable(const char* key, int arraySize = 0, int recordSize = 0) const;
    LuaObject CreateTable(int index, int arraySize = 0, int recordSize = 0) const;

    LuaObject& AssignNil(LuaState* state);
    LuaObject& AssignNewTable(LuaState* state, int arraySize = 0, int recordSize = 0);
    LuaObject& AssignString(LuaState* state, const std::string& value);
    LuaObject& AssignNumber(LuaState* state, double value);
    LuaObject& AssignBoolean(LuaState* state, bool value);

    LuaObject GetMetaTable() const;
    void SetMetaTable(const LuaObject& metaTable) const;

    // Stores a C function (closing over the values on top of the stack) under name.
    void Register(const char* name, lua_CFunction function, int upvalueCount = 0) const;
    // Stores under name a closure of dispatcher whose one upvalue is a user datum
    // holding the callee bytes followed by the function bytes.
    void RegisterHelper(const char* name, lua_CFunction dispatcher, const void* callee, size_t calleeSize,
                        const void* function, size_t functionSize) const;

    bool operator==(const LuaObject& other) const;
    bool operator!=(const LuaObject& other) const { return !(*this == other); }

private:
    // Pushes the value, reads it and pops it; a nil object reads as a zero value.
    template <class Reader> auto Read(Reader read) const -> decltype(read(nullptr));
    // Takes the value on top of state's stack (popping it) as this object's value.
    void TakeTop(LuaState* state, lua_State* from);
    void Release();
    // Holds what pushValue pushes on the main state of state.
    template <class PushValue> LuaObject& Assign(LuaState* state, PushValue pushValue);
    // Stores what pushValue pushes under a key of the table, raw.
    template <class PushValue> const LuaObject& SetField(const char* key, PushValue pushValue) const;
    template <class PushValue> const LuaObject& SetField(int index, PushValue pushValue) const;
    template <class Key> LuaObject Get(Key pushKey) const;

    LuaState* state_ = nullptr;
    int ref_ = LUA_REFNIL;
};

// Walks a table's pairs in Lua's traversal order.
class LuaTableIterator
{
public:
    explicit LuaTableIterator(const LuaObject& table);

    bool IsValid() const { return valid_; }
    void Next();
    const LuaObject& GetKey() const { return key_; }
    const LuaObject& GetValue() const { return value_; }

private:
    LuaObject table_;
    LuaObject key_;
    LuaObject value_;
    bool valid_ = false;
};
} // namespace LuaPlus

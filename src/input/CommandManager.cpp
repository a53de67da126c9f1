/*
 * Keeps one map per command kind from name to an owned command, hands out commands through a
 * shared get-or-create step that also records the requesting category, and deletes the commands
 * that no category records any more. Lua callbacks run in the state the manager points to but does
 * not own. Code strings are compiled once per state and cached in a registry table. Each call
 * publishes the globals "value" and "command" around a protected call and reports failures through
 * the overridable OnError.
 */
#include "input/CommandManager.h"

#include "core/SYS/Report.h"
#include "input/Command.h"
#include "input/DeviceManager.h"
#include "input/KeyboardDevice.h"
#include "input/MouseDevice.h"
#include "platform/lua/LuaObject.h"


namespace IPT
{
namespace
{
// Registry key of each Lua state's table of compiled code strings.
const char kCompiledCodeKey = 0;

template <class C, class Make>
C* GetOrCreate(std::map<std::string, C*>& commands, const std::string& name, CommandCategory* category, Make make)
{
    // operator[] inserts a null slot for a new name, and the reference lets the assignment below
    // fill that very slot, so one lookup serves both finding and inserting.
    C*& command = commands[name];
    if (!command)
        command = make();
    // The category is recorded on every call, also when the command already existed, so several
    // categories can share one command.
    if (category)
        command->AddCategory(*category);
    return command;
}

template <class C> void DeleteOrphans(std::map<std::string, C*>& commands)
{
    // erase returns the next entry, so the iterator is advanced by hand only when the entry is
    // kept.
    for (auto entry = commands.begin(); entry != commands.end();)
    {
        if (entry->second->HasCategories())
        {
            ++entry;
            continue;
        }
        delete entry->second;
        entry = commands.erase(entry);
    }
}

template <class C> void DeleteAll(std::map<std::string, C*>& commands)
{
    for (auto& entry : commands)
        delete entry.second;
    // Cleared after the deletes so the map keeps no pointers to deleted commands.
    commands.clear();
}

// Pushes the state's table of compiled code strings, made on first use.
void PushCompiledCode(lua_State* state)
{
    // The key is the address of a static, which is unique in the process, so it cannot collide
    // with other registry entries; raw access skips metamethods.
    lua_pushlightuserdata(state, const_cast<char*>(&kCompiledCodeKey));
    lua_rawget(state, LUA_REGISTRYINDEX);
    if (lua_istable(state, -1))
        return;
    // Drops the nil, makes the table, stores a copy of it under the key and leaves the table
    // itself on top.
    lua_pop(state, 1);
    lua_newtable(state);
    lua_pushlightuserdata(state, const_cast<char*>(&kCompiledCodeKey));
    lua_pushvalue(state, -2);
    lua_rawset(state, LUA_REGISTRYINDEX);
}

// Pushes the chunk of a code string, or the error of compiling it; both are
// kept, so the text compiles once per state.
void PushCompiled(lua_State* state, const std::string& code)
{
    // Stack after each step: [cache], [cache, text], then [cache, cached]. On a miss it becomes
    // [cache, chunk or error], then [cache, result, text, result], and rawset stores cache[text] =
    // result. Finally the cache is removed, leaving only the result.
    PushCompiledCode(state);
    lua_pushlstring(state, code.data(), code.size());
    lua_rawget(state, -2);
    if (lua_isnil(state, -1))
    {
        lua_pop(state, 1);
        // The text itself is the chunk name, so error messages quote it; a failed compile pushes
        // its message, which is cached just like a chunk.
        luaL_loadbuffer(state, code.data(), code.size(), code.c_str());
        lua_pushlstring(state, code.data(), code.size());
        lua_pushvalue(state, -2);
        lua_rawset(state, -4);
    }
    lua_remove(state, -2);
}

// Expects the value on top: the name is pushed and moved below it, and the pair is stored raw in
// the globals table, which pops both.
void SetGlobal(lua_State* state, const char* name)
{
    lua_pushstring(state, name);
    lua_insert(state, -2);
    lua_rawset(state, LUA_GLOBALSINDEX);
}
} // namespace

CommandManager::~CommandManager()
{
    // Every command is deleted, whether or not a category still records it.
    DeleteAll(binaryCommands_);
    DeleteAll(analogicCommands_);
    DeleteAll(axisCommands_);
}

void CommandManager::OnError(const std::string& message)
{
    SYS::Report(SYS::Error, 0, "IPT Lua Error: %s", message.c_str());
}

BinaryCommand* CommandManager::CreateBinaryCommand(const std::string& name, CommandCategory* category)
{
    return GetOrCreate(binaryCommands_, name, category, [&] { return new BinaryCommand(name); });
}

AnalogicCommand* CommandManager::CreateAnalogicCommand(const std::string& name, CommandCategory* category)
{
    return GetOrCreate(analogicCommands_, name, category, [&] { return new AnalogicCommand(name); });
}

AxisCommand* CommandManager::CreateAxisCommand(const std::string& name, float maxSpeed, CommandCategory* category)
{
    return GetOrCreate(axisCommands_, name, category, [&] { return new AxisCommand(name, maxSpeed); });
}

void CommandManager::DeleteOrphanCommands()
{
    DeleteOrphans(binaryCommands_);
    DeleteOrphans(analogicCommands_);
    DeleteOrphans(axisCommands_);
}

void CommandManager::RegisterLuaTable()
{
    if (!luaState)
        return;
    const LuaPlus::LuaObject globals = luaState->GetGlobals();
    LuaPlus::LuaObject table = globals["IPT"];
    // An existing "IPT" table is reused; any other value under that name is replaced by a new
    // table.
    if (!table.IsTable())
        table = globals.CreateTable("IPT");
    DeviceManager* devices = DeviceManager::Get();
    devices->GetMouse()->RegisterLuaMethods(table.CreateTable("Mouse"));
    devices->GetKeyboard()->RegisterLuaMethods(table.CreateTable("Keyboard"));
}

void CommandManager::RunLuaCode(const Command& command, const std::string& code, float value)
{
    if (!luaState)
        return;
    lua_State* state = luaState->GetCState();
    // The top is saved and restored so that the chunk, an error value or anything left by the call
    // never accumulates on the stack.
    const int top = lua_gettop(state);
    PushCompiled(state, code);
    // A cached compile error sits where the chunk would be; lua_isstring also accepts numbers,
    // which lua_tostring converts.
    if (lua_isfunction(state, -1))
        CallPushedFunction(command, value);
    else
        OnError(lua_isstring(state, -1) ? lua_tostring(state, -1) : "<undefined error>");
    lua_settop(state, top);
}

void CommandManager::CallLuaFunction(const Command& command, const LuaPlus::LuaObject& function, float value)
{
    if (!luaState)
        return;
    lua_State* state = luaState->GetCState();
    const int top = lua_gettop(state);
    // A function of another state cannot run here: it fails as a nil would.
    if (function.GetState() == luaState->GetMainState())
        function.Push(state);
    else
        lua_pushnil(state);
    // A nil pushed above makes lua_pcall fail, so the mismatch is reported through OnError like
    // any other call error.
    CallPushedFunction(command, value);
    lua_settop(state, top);
}

void CommandManager::CallPushedFunction(const Command& command, float value)
{
    // Needs a state and the function on top of the stack; both callers check the state before
    // calling.
    lua_State* state = luaState->GetCState();
    lua_pushnumber(state, value);
    SetGlobal(state, "value");
    lua_pushlstring(state, command.GetName().data(), command.GetName().size());
    SetGlobal(state, "command");
    // On failure the two globals keep their values, for the error's reader.
    if (lua_pcall(state, 0, 0, 0) != 0)
    {
        // With no message handler, the error value is the single item pcall leaves, hence the pop
        // of one.
        const std::string message = LuaPlus::ErrorText(state);
        lua_pop(state, 1);
        OnError(message);
        return;
    }
    // No results are requested, so after success pcall leaves nothing; the globals are reset to
    // nil so they are unset between calls.
    lua_pushnil(state);
    SetGlobal(state, "command");
    lua_pushnil(state);
    SetGlobal(state, "value");
}
} // namespace IPT

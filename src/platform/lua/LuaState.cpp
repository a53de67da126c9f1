#include "platform/lua/LuaState.h"

#include "platform/lua/LuaException.h"
#include "platform/lua/LuaObject.h"

#include <gc/gc.h>
#include <new>

namespace LuaPlus
{
namespace
{
// Registry key of the owning LuaState of a state made by Create.
const char kMainStateKey = 0;

void* CollectorAllocate(void*, void* block, size_t, size_t size)
{
    if (size == 0)
    {
        GC_FREE(block);
        return nullptr;
    }
    return GC_REALLOC(block, size);
}

// An error outside any protected call reaches native code as an exception
// instead of ending the process.
int ThrowOnPanic(lua_State* state)
{
    const char* message = lua_tostring(state, -1);
    throw LuaException(message ? message : "unprotected Lua error");
}
} // namespace

std::string ErrorText(lua_State* state)
{
    const char* message = lua_tostring(state, -1);
    return message ? message : "(error object is not a string)";
}

LuaState* LuaState::Create()
{
    lua_State* state = lua_newstate(CollectorAllocate, nullptr);
    if (!state)
        throw std::bad_alloc();
    lua_atpanic(state, ThrowOnPanic);
    luaL_openlibs(state);

    auto* owner = new LuaState(state, nullptr);
    lua_pushlightuserdata(state, const_cast<char*>(&kMainStateKey));
    lua_pushlightuserdata(state, owner);
    lua_rawset(state, LUA_REGISTRYINDEX);

    // Thread wrappers live in user data keyed weakly by their thread.
    lua_newtable(state);
    lua_newtable(state);
    lua_pushliteral(state, "k");
    lua_setfield(state, -2, "__mode");
    lua_setmetatable(state, -2);
    owner->threadCacheRef_ = luaL_ref(state, LUA_REGISTRYINDEX);
    return owner;
}

void LuaState::Destroy(LuaState* state)
{
    if (!state || state->main_ != state)
        return;
    lua_close(state->state_);
    delete state;
}

LuaState* LuaState::CastState(lua_State* state)
{
    lua_pushlightuserdata(state, const_cast<char*>(&kMainStateKey));
    lua_rawget(state, LUA_REGISTRYINDEX);
    auto* main = static_cast<LuaState*>(lua_touserdata(state, -1));
    lua_pop(state, 1);
    if (!main || main->state_ == state)
        return main;

    lua_rawgeti(state, LUA_REGISTRYINDEX, main->threadCacheRef_);
    lua_pushthread(state);
    lua_rawget(state, -2);
    auto* wrapper = static_cast<LuaState*>(lua_touserdata(state, -1));
    lua_pop(state, 1);
    if (!wrapper)
    {
        lua_pushthread(state);
        wrapper = new (lua_newuserdata(state, sizeof(LuaState))) LuaState(state, main);
        lua_rawset(state, -3);
    }
    lua_pop(state, 1);
    return wrapper;
}

LuaObject LuaState::GetGlobals()
{
    return LuaObject(this, LUA_GLOBALSINDEX);
}

LuaObject LuaState::GetGlobal(const char* name)
{
    return GetGlobals().GetByName(name);
}

LuaStackObject LuaState::Stack(int index)
{
    return LuaStackObject(this, index);
}

namespace
{
// Runs the chunk that load left on the stack, or reports load's error.
int RunLoaded(lua_State* state, int top, int status, std::string* error)
{
    if (status == 0)
        status = lua_pcall(state, 0, 0, 0);
    if (status != 0 && error)
        *error = ErrorText(state);
    lua_settop(state, top);
    return status;
}
} // namespace

int LuaState::DoString(const char* code, std::string* error)
{
    const int top = lua_gettop(state_);
    return RunLoaded(state_, top, LoadString(code), error);
}

int LuaState::DoFile(const char* path, std::string* error)
{
    const int top = lua_gettop(state_);
    return RunLoaded(state_, top, LoadFile(path), error);
}

int LuaState::LoadFile(const char* path)
{
    return luaL_loadfile(state_, path);
}

int LuaState::LoadString(const char* code)
{
    return luaL_loadstring(state_, code);
}

int LuaState::LoadBuffer(const char* data, size_t size, const char* chunkName)
{
    return luaL_loadbuffer(state_, data, size, chunkName);
}

LuaObject LuaState::CreateThread()
{
    lua_State* main = main_->state_;
    lua_newthread(main);
    LuaObject thread(main_, -1);
    lua_pop(main, 1);
    return thread;
}

int LuaState::CoResume(int nargs)
{
    return lua_resume(state_, nargs);
}
} // namespace LuaPlus

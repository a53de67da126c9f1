#include "platform/lua/LuaState.h"

#include "platform/lua/LuaException.h"
#include "platform/lua/LuaObject.h"
#include "platform/lua/SourceLoader.h"

#include <cstring>
#include <gc/gc.h>
#include <new>

namespace LuaPlus
{
namespace
{
// Registry key of the owning LuaState of a state made by Create.
const char kMainStateKey = 0;

// Restarting the collector makes it take a step at its next check, as Lua's own pace takes one
// per kilobyte allocated; a held collector is restarted only once this much has been allocated
// since it last ran, so that a call which allocates nothing takes no step.
constexpr long long kStepAllowance = 1024;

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

void* LuaState::Allocate(void* ud, void* block, size_t oldSize, size_t size)
{
    if (size == 0)
    {
        GC_FREE(block);
        return nullptr;
    }
    // A call that the collector was held for goes on allocating: it is restarted here, for the
    // rest of the call, so that a long call's garbage is collected as it goes.
    auto* owner = static_cast<LuaState*>(ud);
    owner->heldGrowth_ += static_cast<long long>(size) - static_cast<long long>(block ? oldSize : 0);
    if (owner->protectedDepth_ > 0 && !owner->collectorRunning_ && owner->heldGrowth_ >= kStepAllowance)
        owner->RestartCollector();
    return GC_REALLOC(block, size);
}

LuaState* LuaState::Create()
{
    auto* owner = new LuaState(nullptr, nullptr);
    lua_State* state = lua_newstate(Allocate, owner);
    if (!state)
    {
        delete owner;
        throw std::bad_alloc();
    }
    owner->state_ = state;
    lua_atpanic(state, ThrowOnPanic);
    luaL_openlibs(state);
    OpenSourceOnlyLoaders(state);
    lua_gc(state, LUA_GCSTOP, 0);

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

void LuaState::RestartCollector()
{
    lua_gc(state_, LUA_GCRESTART, 0);
    collectorRunning_ = true;
    heldGrowth_ = 0;
}

template <class Call> int LuaState::WithCollector(Call call)
{
    if (main_->protectedDepth_++ == 0 && main_->heldGrowth_ >= kStepAllowance)
        main_->RestartCollector();
    const int status = call(state_);
    if (--main_->protectedDepth_ == 0)
    {
        // Stopped whoever started it: a script's collectgarbage may have.
        lua_gc(main_->state_, LUA_GCSTOP, 0);
        if (main_->collectorRunning_)
            main_->heldGrowth_ = 0;
        main_->collectorRunning_ = false;
    }
    return status;
}

namespace
{
// Runs the chunk that load left on the stack, or reports load's error.
int RunLoaded(LuaState& state, int top, int status, std::string* error)
{
    if (status == 0)
        status = state.ProtectedCall(0, 0);
    if (status != 0 && error)
        *error = ErrorText(state.GetCState());
    state.SetTop(top);
    return status;
}

int CollectAll(lua_State* state)
{
    lua_gc(state, LUA_GCCOLLECT, 0);
    return 0;
}
} // namespace

int LuaState::DoString(const char* code, std::string* error)
{
    const int top = lua_gettop(state_);
    return RunLoaded(*this, top, LoadString(code), error);
}

int LuaState::DoFile(const char* path, std::string* error)
{
    const int top = lua_gettop(state_);
    return RunLoaded(*this, top, LoadFile(path), error);
}

int LuaState::LoadFile(const char* path)
{
    return LoadSourceFile(state_, path);
}

int LuaState::LoadString(const char* code)
{
    return LoadSource(state_, code, std::strlen(code), code);
}

int LuaState::LoadBuffer(const char* data, size_t size, const char* chunkName)
{
    return LoadSource(state_, data, size, chunkName);
}

int LuaState::ProtectedCall(int nargs, int nresults)
{
    return WithCollector([=](lua_State* state) { return lua_pcall(state, nargs, nresults, 0); });
}

int LuaState::CollectGarbage(std::string* error)
{
    const int top = lua_gettop(state_);
    const int status = WithCollector([](lua_State* state) { return lua_cpcall(state, CollectAll, nullptr); });
    if (status != 0 && error)
        *error = ErrorText(state_);
    lua_settop(state_, top);
    return status;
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
    return WithCollector([=](lua_State* state) { return lua_resume(state, nargs); });
}
} // namespace LuaPlus

#pragma once

#include <cstddef>
#include <lua.hpp>
#include <string>

namespace LuaPlus
{
class LuaObject;
class LuaStackObject;
class LuaStateOutFile;

// One Lua state, or one thread of it. A state made by Create allocates through
// the collector and owns its lua_State; thread wrappers come from CastState and
// live as long as their thread.
class LuaState
{
public:
    enum DumpFlags : unsigned
    {
        DUMP_ALPHABETICAL = 1,
    };
    static constexpr unsigned kNoMaximumDepth = ~0u;
    static constexpr size_t kNoMaximumSize = ~size_t(0);

    // A new state with the standard libraries open.
    static LuaState* Create();
    static void Destroy(LuaState* state);
    // The wrapper of a state made by Create or of one of its threads; null for
    // any other lua_State.
    static LuaState* CastState(lua_State* state);

    lua_State* GetCState() const { return state_; }
    // The state made by Create that this thread belongs to (itself for the main thread).
    LuaState* GetMainState() const { return main_; }

    LuaObject GetGlobals();
    LuaObject GetGlobal(const char* name);
    LuaStackObject Stack(int index);
    int GetTop() const { return lua_gettop(state_); }
    void SetTop(int top) { lua_settop(state_, top); }

    // Protected runs: 0 on success; otherwise Lua's status, the error text in
    // *error when given, and the stack top as it was.
    int DoString(const char* code, std::string* error = nullptr);
    int DoFile(const char* path, std::string* error = nullptr);

    // Compile without running: on 0 the chunk is on top of the stack, otherwise
    // the error message is. Source text only: a precompiled chunk is refused.
    int LoadFile(const char* path);
    int LoadString(const char* code);
    int LoadBuffer(const char* data, size_t size, const char* chunkName);

    // A new thread of this state, held by the returned object.
    LuaObject CreateThread();
    // Calls the function below nargs values on the stack (lua_pcall, no handler).
    int ProtectedCall(int nargs, int nresults);
    // Resumes this thread with nargs values from its stack (lua_resume).
    int CoResume(int nargs);

    // Writes value as Lua source that rebuilds it, assigned to name; each table
    // once, later meetings naming where it was written. False when the file
    // does not open, or when the text reached maxBytes and was cut there.
    bool DumpObject(LuaStateOutFile& file, const char* name, const LuaObject& value, unsigned flags = DUMP_ALPHABETICAL,
                    int indentLevel = 0, unsigned maxIndentLevel = kNoMaximumDepth, size_t maxBytes = kNoMaximumSize);

    // A full collection, protected as any call: a finalizer's error gives its
    // status, with the text in *error when given.
    int CollectGarbage(std::string* error = nullptr);

private:
    LuaState(lua_State* state, LuaState* main) : state_(state), main_(main ? main : this) {}

    // The state's allocator; ud is the owning LuaState.
    static void* Allocate(void* ud, void* block, size_t oldSize, size_t size);
    // Runs call(state_) with the collector working; it is held between
    // protected calls, so that a finalizer (__gc), which may raise an error,
    // never runs while native code uses the state unprotected.
    template <class Call> int WithCollector(Call call);
    void RestartCollector();

    lua_State* state_;
    LuaState* main_;
    int threadCacheRef_ = LUA_NOREF;
    // Protected calls in progress on the main state and its threads.
    int protectedDepth_ = 0;
    // Of the main state: whether the collector was restarted for the calls in progress, and the
    // bytes allocated since it last ran.
    bool collectorRunning_ = false;
    long long heldGrowth_ = 0;
};

// The error message on top of the stack of a failed call.
std::string ErrorText(lua_State* state);
} // namespace LuaPlus

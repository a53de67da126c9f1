#include "core/LUA/Binding.h"
#include "core/LUA/Coroutine.h"
#include "platform/lua/LuaFunction.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace
{
class Counter
{
public:
    void Add(float amount) { total += amount; }
    float total = 0;
};

// What a binding written by hand does: find the object, check the argument, call.
int AddByHand(lua_State* state)
{
    luaL_checktype(state, 1, LUA_TTABLE);
    lua_pushliteral(state, "__object");
    lua_rawget(state, 1);
    auto* counter = static_cast<Counter*>(lua_touserdata(state, -1));
    lua_pop(state, 1);
    if (!counter)
        return luaL_error(state, "no object");
    if (lua_type(state, 2) != LUA_TNUMBER)
        return luaL_argerror(state, 2, "bad argument");
    counter->Add(static_cast<float>(lua_tonumber(state, 2)));
    return 0;
}

// Times a Lua loop of 1000 calls of counter:<method>(1.5).
void RunCalls(benchmark::State& state, const char* loop)
{
    LuaPlus::LuaState* lua = LuaPlus::LuaState::Create();
    Counter counter;
    LuaPlus::LuaObject table = lua->GetGlobals().CreateTable("counter");
    LUA::PublishObject(table, &counter);
    LUA::RegisterMethod<Counter>(table, "Add", &Counter::Add);
    table.Register("AddByHand", &AddByHand);
    if (lua->DoString(loop) != 0)
        state.SkipWithError("loop does not compile");
    LuaPlus::LuaObject run = lua->GetGlobal("run");
    lua_State* cState = lua->GetCState();
    for (auto _ : state)
    {
        run.Push();
        lua_call(cState, 0, 0);
    }
    benchmark::DoNotOptimize(counter.total);
    state.SetItemsProcessed(state.iterations() * 1000);
    LUA::LiveObjects::Remove(&counter);
    run = LuaPlus::LuaObject();
    table = LuaPlus::LuaObject();
    LuaPlus::LuaState::Destroy(lua);
}

void BoundMethodCall_ours(benchmark::State& state)
{
    RunCalls(state, "function run() for i = 1, 1000 do counter:Add(1.5) end end");
}
BENCHMARK(BoundMethodCall_ours)->Name("BoundMethodCall/ours");

void BoundMethodCall_reference(benchmark::State& state)
{
    RunCalls(state, "function run() for i = 1, 1000 do counter:AddByHand(1.5) end end");
}
BENCHMARK(BoundMethodCall_reference)->Name("BoundMethodCall/reference");
} // namespace

namespace
{
// A script step the game calls from C++, and a script that yields once a frame.
const char kScripts[] = "total = 0\n"
                        "function step(amount) total = total + amount end\n";
const char kYielder[] = "while true do total = total + 1 coroutine.yield() end\n";

// A state with the scripts run, for 1000 calls or resumes per iteration; the total the scripts
// kept is read at the end, so that no call can be left out.
class ScriptState
{
public:
    explicit ScriptState(benchmark::State& state) : state_(state), lua(LuaPlus::LuaState::Create())
    {
        lua->DoString(kScripts);
    }
    ~ScriptState()
    {
        benchmark::DoNotOptimize(lua->GetGlobal("total").GetNumber());
        state_.SetItemsProcessed(state_.iterations() * 1000);
        LuaPlus::LuaState::Destroy(lua);
    }
    ScriptState(const ScriptState&) = delete;
    ScriptState& operator=(const ScriptState&) = delete;

private:
    benchmark::State& state_;

public:
    LuaPlus::LuaState* const lua;
};

// Calls step(1.5) through the engine's callback wrapper.
void CallLua_ours(benchmark::State& state)
{
    const ScriptState scripts(state);
    const LuaPlus::LuaFunctionVoid step(scripts.lua->GetGlobal("step"));
    for (auto _ : state)
        for (int i = 0; i < 1000; ++i)
            step(1.5f);
}
BENCHMARK(CallLua_ours)->Name("CallLuaFunction/ours");

// The same calls by hand: the function from the registry, the argument, lua_pcall, the stack restored.
void CallLua_reference(benchmark::State& state)
{
    const ScriptState scripts(state);
    lua_State* cState = scripts.lua->GetCState();
    lua_getglobal(cState, "step");
    const int step = luaL_ref(cState, LUA_REGISTRYINDEX);
    for (auto _ : state)
        for (int i = 0; i < 1000; ++i)
        {
            const int top = lua_gettop(cState);
            lua_rawgeti(cState, LUA_REGISTRYINDEX, step);
            lua_pushnumber(cState, 1.5f);
            if (lua_pcall(cState, 1, 1, 0) != 0)
                state.SkipWithError("step failed");
            lua_settop(cState, top);
        }
    luaL_unref(cState, LUA_REGISTRYINDEX, step);
}
BENCHMARK(CallLua_reference)->Name("CallLuaFunction/reference");

// The script file the engine's coroutine runs, in a folder of its own that serves as the data folder.
class YielderFolder
{
public:
    YielderFolder() : previous_(std::filesystem::current_path())
    {
        folder_ = std::filesystem::temp_directory_path() / ("zeph-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_ / "scripts");
        std::ofstream(folder_ / "scripts" / "yielder.lua") << kYielder;
        std::filesystem::current_path(folder_);
    }
    ~YielderFolder()
    {
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(folder_);
    }

private:
    std::filesystem::path previous_;
    std::filesystem::path folder_;
};

class BenchScripts : public LUA::Coroutine
{
public:
    using LUA::Coroutine::Coroutine;
    std::string GetScriptDirectory() const override { return "scripts"; }
};

// Resumes the script, up to its next yield each time.
void Resume_ours(benchmark::State& state)
{
    const YielderFolder folder;
    const ScriptState scripts(state);
    BenchScripts coroutine(scripts.lua);
    coroutine.SetScript("yielder");
    for (auto _ : state)
        for (int i = 0; i < 1000; ++i)
            coroutine.Resume();
    if (!coroutine.IsStarted())
        state.SkipWithError("the script stopped");
}
BENCHMARK(Resume_ours)->Name("ResumeCoroutine/ours");

void Resume_reference(benchmark::State& state)
{
    const ScriptState scripts(state);
    lua_State* cState = scripts.lua->GetCState();
    lua_State* thread = lua_newthread(cState);
    const int threadReference = luaL_ref(cState, LUA_REGISTRYINDEX);
    if (luaL_loadstring(thread, kYielder) != 0)
        state.SkipWithError("the script does not compile");
    for (auto _ : state)
        for (int i = 0; i < 1000; ++i)
            if (lua_resume(thread, 0) != LUA_YIELD)
                state.SkipWithError("the script stopped");
    luaL_unref(cState, LUA_REGISTRYINDEX, threadReference);
}
BENCHMARK(Resume_reference)->Name("ResumeCoroutine/reference");
} // namespace

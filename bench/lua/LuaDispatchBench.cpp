#include "core/LUA/Binding.h"

#include <benchmark/benchmark.h>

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

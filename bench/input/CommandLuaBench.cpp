/*
 * Times one Lua snippet run as a command's callback in two ways. The first goes through an
 * analogic command wired to a CommandManager's Lua state. The second uses a chunk compiled once
 * and kept in the registry, with the globals value and command set before each call and cleared
 * after it. Both sides run the same kCode.
 */
#include "input/Command.h"
#include "input/CommandCategory.h"
#include "input/CommandManager.h"
#include "input/FakeDevices.h"
#include "platform/lua/LuaState.h"

#include <benchmark/benchmark.h>

namespace
{
// What a command's callback typically does: read the value and the command's name.
const char kCode[] = "speed = value * 2; last = command";

void CommandLuaCode_ours(benchmark::State& state)
{
    ZephTest::TestDeviceManager devices;
    LuaPlus::LuaState* lua = LuaPlus::LuaState::Create();
    {
        IPT::CommandManager manager;
        manager.luaState = lua;
        IPT::CommandCategory category("game");
        category.SetCommandManager(&manager);
        IPT::AnalogicCommand* throttle = category.AddAnalogicCommand("Throttle");
        throttle->ConnectLuaCode(&manager, kCode);
        // The clock is pre-incremented, so the first timed Update sees 2 and every later one a
        // larger value.
        uint32_t now = 1;
        for (auto _ : state)
        {
            // One firing per clock value, as once per frame.
            ZephTest::SetGameTime(++now);
            throttle->Update();
        }
    }
    LuaPlus::LuaState::Destroy(lua);
}
BENCHMARK(CommandLuaCode_ours)->Name("CommandLuaCode/ours");

void CommandLuaCode_reference(benchmark::State& state)
{
    LuaPlus::LuaState* lua = LuaPlus::LuaState::Create();
    lua_State* L = lua->GetCState();
    // The chunk is compiled once, outside the timed loop; luaL_ref pops it and keeps it in the
    // registry under the returned key.
    luaL_loadstring(L, kCode);
    const int chunk = luaL_ref(L, LUA_REGISTRYINDEX);
    for (auto _ : state)
    {
        lua_pushnumber(L, 0.0);
        lua_setglobal(L, "value");
        lua_pushstring(L, "Throttle");
        lua_setglobal(L, "command");
        lua_rawgeti(L, LUA_REGISTRYINDEX, chunk);
        // A failed pcall leaves its error message on the stack; popping it keeps the stack from
        // growing one slot per iteration.
        if (lua_pcall(L, 0, 0, 0) != 0)
            lua_pop(L, 1);
        // Resetting both globals to nil makes every iteration start from the same global table.
        lua_pushnil(L);
        lua_setglobal(L, "command");
        lua_pushnil(L);
        lua_setglobal(L, "value");
    }
    luaL_unref(L, LUA_REGISTRYINDEX, chunk);
    LuaPlus::LuaState::Destroy(lua);
}
BENCHMARK(CommandLuaCode_reference)->Name("CommandLuaCode/reference");
} // namespace

// Scripts driving elements: 100,000 calls from Lua on 1,000 element tables (positions read and
// written through the bound methods, an attribute read and written through the metatable)
// against the same reads and writes of the same elements through plain lua_CFunctions.
#include "simulation/level/Level.inl"

#include <benchmark/benchmark.h>
#include <memory>

namespace
{
struct BenchTraits;
class BenchElement : public LSD::Element<BenchTraits>
{
};
struct BenchTraits
{
    using Element = BenchElement;
    using World = LSD::World<BenchTraits>;
    using InventoryObjectDef = LSD::ObjectDef<BenchTraits>;
    using InventoryObject = LSD::Object<BenchTraits>;
};
using Element = LSD::Element<BenchTraits>;

// Reads the "__object" field of the table at stack index 1, the element passed as self or as the
// first argument. lua_rawget means no metamethod runs, and the pop leaves the stack as it was. A
// missing or non-userdata field gives null.
Element* ElementOf(lua_State* state)
{
    lua_pushliteral(state, "__object");
    lua_rawget(state, 1);
    auto* element = static_cast<Element*>(lua_touserdata(state, -1));
    lua_pop(state, 1);
    return element;
}

int GetPosByHand(lua_State* state)
{
    const SPM::V3d& position = ElementOf(state)->GetPosition();
    // Returns a new table with x, y and z, the shape the script reads as p.x, p.y and p.z.
    lua_createtable(state, 0, 3);
    lua_pushnumber(state, position.x);
    lua_setfield(state, -2, "x");
    lua_pushnumber(state, position.y);
    lua_setfield(state, -2, "y");
    lua_pushnumber(state, position.z);
    lua_setfield(state, -2, "z");
    return 1;
}

int SetPosByHand(lua_State* state)
{
    // Arguments 2 to 4 are x, y and z, narrowed to float before the vector is built.
    ElementOf(state)->SetPosition(SPM::V3d(static_cast<float>(lua_tonumber(state, 2)),
                                           static_cast<float>(lua_tonumber(state, 3)),
                                           static_cast<float>(lua_tonumber(state, 4))));
    return 0;
}

int GetAttributeByHand(lua_State* state)
{
    // Argument 2 is the attribute's name, turned into a Symbol on every call.
    lua_pushnumber(state, ElementOf(state)->GetAttributeValue(SYS::Symbol(lua_tostring(state, 2))));
    return 1;
}

int SetAttributeByHand(lua_State* state)
{
    ElementOf(state)->SetAttribute(SYS::Symbol(lua_tostring(state, 2)), static_cast<float>(lua_tonumber(state, 3)));
    return 0;
}

// A level of 1,000 objects in universe.Level.All, the list of their tables, and the loop run
// 25 times over them (4 calls each).
void RunElementCalls(benchmark::State& state, const char* loop)
{
    // The manager, the level and every LuaObject live in the inner block, so they are gone before
    // the state is destroyed.
    LuaPlus::LuaState* lua = LuaPlus::LuaState::Create();
    {
        LSD::EltDefManager<BenchTraits> manager(*lua);
        auto level = std::make_unique<LSD::Level<BenchTraits>>();
        LSD::ObjectDef<BenchTraits>* definition = manager.GetOrCreateObjectDef(SYS::Symbol("Crate"));
        for (int i = 0; i < 1000; ++i)
            definition->CreateElement("Crate" + std::to_string(i), *level)->AddToLevelLists(*level);
        LuaPlus::LuaObject levelTable = lua->GetGlobals().CreateTable("universe").CreateTable("Level");
        level->RegisterAllTable(levelTable);
        lua->GetGlobals().Register("GetPosByHand", &GetPosByHand);
        lua->GetGlobals().Register("SetPosByHand", &SetPosByHand);
        lua->GetGlobals().Register("GetAttributeByHand", &GetAttributeByHand);
        lua->GetGlobals().Register("SetAttributeByHand", &SetAttributeByHand);
        // The first chunk copies universe.Level.All into an array so run() loops by index rather
        // than with pairs. run() makes 25 passes over 1,000 elements with four calls each: the
        // 100,000 counted below.
        const std::string script = std::string("elements = {} for name, e in pairs(universe.Level.All) do "
                                               "elements[#elements + 1] = e end\n") +
                                   "function run() for pass = 1, 25 do for i = 1, #elements do local e = elements[i] " +
                                   loop + " end end end";
        // A failing chunk marks the benchmark as failed, and the library then runs no timed
        // iterations.
        if (lua->DoString(script.c_str()) != 0)
            state.SkipWithError("loop does not compile");
        LuaPlus::LuaObject run = lua->GetGlobal("run");
        lua_State* cState = lua->GetCState();
        for (auto _ : state)
        {
            run.Push();
            // Calls run with no arguments and no results.
            lua_call(cState, 0, 0);
        }
        state.SetItemsProcessed(state.iterations() * 100000);
        // Drops the script's references to the element tables before the level behind them is
        // destroyed.
        run = LuaPlus::LuaObject();
        levelTable = LuaPlus::LuaObject();
        lua_pushnil(cState);
        lua_setglobal(cState, "elements");
        lua_pushnil(cState);
        lua_setglobal(cState, "universe");
        level.reset();
    }
    LuaPlus::LuaState::Destroy(lua);
}

void ElementTables_ours(benchmark::State& state)
{
    RunElementCalls(state, "local p = e:GetPos() e:SetPos(p.x + 1, p.y, p.z) local mood = e.Mood e.Mood = mood + 1");
}
BENCHMARK(ElementTables_ours)->Name("ElementTables/ours")->Unit(benchmark::kMillisecond);

void ElementTables_reference(benchmark::State& state)
{
    // Each function gets e as its first argument, which is where ElementOf looks for it.
    RunElementCalls(state, "local p = GetPosByHand(e) SetPosByHand(e, p.x + 1, p.y, p.z) "
                           "local mood = GetAttributeByHand(e, 'Mood') SetAttributeByHand(e, 'Mood', mood + 1)");
}
BENCHMARK(ElementTables_reference)->Name("ElementTables/reference")->Unit(benchmark::kMillisecond);
} // namespace

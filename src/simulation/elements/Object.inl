#pragma once

#include "simulation/elements/Element.inl"
#include "simulation/elements/EltDefManager.h"
#include "simulation/elements/Object.h"
#include "simulation/level/Level.h"

namespace LSD
{
template <class Traits> EltDef_ABC<Traits>* Object<Traits>::FindDefinition(const std::string& name)
{
    Level<Traits>* level = this->GetLevel();
    if (!level || !level->definitions)
        return nullptr;
    return level->definitions->GetOrCreateObjectDef(SYS::Symbol(name));
}

template <class Traits> void Object<Traits>::AddToLevelLists(Level<Traits>& level)
{
    level.AddToBounds(*this);
    level.AddObject(*this);
}

template <class Traits> void PhysicTrigger<Traits>::RegisterLuaMethods(const LuaPlus::LuaObject& table)
{
    Object<Traits>::RegisterLuaMethods(table);
    LUA::RegisterMethod<PhysicTrigger>(table, "GetActions", &PhysicTrigger::LuaGetActions);
}

template <class Traits> int PhysicTrigger<Traits>::LuaGetActions(lua_State* state)
{
    lua_newtable(state);
    const auto* definition = dynamic_cast<const PhysicTriggerDef<Traits>*>(this->GetDef());
    if (!definition)
        return 1;
    int index = 1;
    for (const TriggerAction& action : definition->GetActions())
    {
        lua_newtable(state);
        lua_pushstring(state, action.functionName.c_str());
        lua_setfield(state, -2, "functionName");
        lua_pushstring(state, action.eventName.c_str());
        lua_setfield(state, -2, "eventName");
        lua_newtable(state);
        for (const auto& [key, value] : action.parameters)
        {
            lua_pushstring(state, value.c_str());
            lua_setfield(state, -2, key.c_str());
        }
        lua_setfield(state, -2, "params");
        lua_rawseti(state, -2, index++);
    }
    return 1;
}
} // namespace LSD

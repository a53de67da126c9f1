#pragma once

#include "core/SYS/Report.h"
#include "simulation/elements/EltDef.inl"
#include "simulation/elements/EltDefManager.h"

namespace LSD
{
template <class Traits> EltDefManager<Traits>::~EltDefManager()
{
    // The tables of the definitions go before the definitions.
    initScript_ = LuaPlus::LuaObject();
}

template <class Traits> void EltDefManager<Traits>::Own(EltDef_ABC<Traits>* definition)
{
    owned_.emplace_back(definition);
}

template <class Traits> template <class Definition> Definition* EltDefManager<Traits>::CreateFromName(SYS::Symbol name)
{
    auto* definition = new Definition;
    Own(definition);
    definition->InitializeFromName(name.GetString(), lua_);
    RunInitScript(*definition);
    return definition;
}

template <class Traits> ObjectDef<Traits>* EltDefManager<Traits>::GetOrCreateObjectDef(SYS::Symbol name)
{
    if (const auto found = objects_.find(name); found != objects_.end())
        return found->second;
    auto* definition = CreateFromName<ObjectDef<Traits>>(name);
    objects_[name] = definition;
    all_[name] = definition;
    return definition;
}

template <class Traits> AgentDef<Traits>* EltDefManager<Traits>::GetOrCreateAgentDef(SYS::Symbol name)
{
    if (const auto found = agents_.find(name); found != agents_.end())
        return found->second;
    auto* definition = CreateFromName<AgentDef<Traits>>(name);
    agents_[name] = definition;
    all_[name] = definition;
    return definition;
}

template <class Traits> EltDef_ABC<Traits>* EltDefManager<Traits>::GetOrCreateDefinition(SYS::Symbol name)
{
    if (const auto found = all_.find(name); found != all_.end())
        return found->second;
    auto* definition = CreateFromName<ObjectDef<Traits>>(name);
    all_[name] = definition;
    return definition;
}

template <class Traits> EltDef_ABC<Traits>* EltDefManager<Traits>::FindDefinition(const std::string& name)
{
    const SYS::Symbol symbol(name);
    if (const auto found = agents_.find(symbol); found != agents_.end())
        return found->second;
    return GetOrCreateObjectDef(symbol);
}

template <class Traits> void EltDefManager<Traits>::AddObjectDefinition(ObjectDef<Traits>* definition)
{
    Own(definition);
    objects_[definition->GetNameSymbol()] = definition;
    all_[definition->GetNameSymbol()] = definition;
}

template <class Traits> void EltDefManager<Traits>::AddAgentDefinition(AgentDef<Traits>* definition)
{
    Own(definition);
    const SYS::Symbol name = definition->GetNameSymbol();
    if (agents_.count(name) || all_.count(name))
        return;
    agents_[name] = definition;
    all_[name] = definition;
}

template <class Traits> void EltDefManager<Traits>::RunInitScript(EltDef_ABC<Traits>& definition)
{
    if (!initScript_.IsFunction())
        return;
    lua_State* state = lua_.GetCState();
    definition.GetLuaObject().Push(state);
    lua_setglobal(state, "def");
    initScript_.Push(state);
    if (lua_.ProtectedCall(0, 0) != 0)
    {
        const char* error = lua_tostring(state, -1);
        SYS::Report(SYS::Error, 0, "Lua: %s", error ? error : "");
        lua_pop(state, 1);
    }
}

template <class Traits> void EltDefManager<Traits>::RunInitScriptForAll()
{
    for (const auto& [name, definition] : all_)
        RunInitScript(*definition);
}
} // namespace LSD

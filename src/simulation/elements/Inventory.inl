#pragma once

#include "core/LUA/Binding.h"
#include "simulation/elements/Element.h"
#include "simulation/elements/EltDefManager.h"
#include "simulation/elements/Inventory.h"
#include "simulation/level/Level.h"

#include <algorithm>
#include <limits>

namespace LSD
{
template <class Traits> Inventory<Traits>::~Inventory()
{
    LUA::LiveObjects::Remove(this);
    for (Element<Traits>* element : entries_)
        element->Unwatch(*this);
}

template <class Traits> bool Inventory<Traits>::Add(Element<Traits>* element)
{
    if (!element || std::find(entries_.begin(), entries_.end(), element) != entries_.end())
        return false;
    entries_.push_back(element);
    element->Watch(*this);
    return true;
}

template <class Traits> void Inventory<Traits>::Remove(Element<Traits>* element)
{
    const auto end = std::remove(entries_.begin(), entries_.end(), element);
    for (auto removed = end; removed != entries_.end(); ++removed)
        element->Unwatch(*this);
    entries_.erase(end, entries_.end());
}

template <class Traits> void Inventory<Traits>::OnElementDestroyed(Element<Traits>& element)
{
    entries_.erase(std::remove(entries_.begin(), entries_.end(), &element), entries_.end());
}

template <class Traits> bool Inventory<Traits>::HasName(const std::string& name) const
{
    return std::any_of(entries_.begin(), entries_.end(),
                       [&name](const Element<Traits>* element) { return element->GetName() == name; });
}

template <class Traits> const void* Inventory<Traits>::FindInventoryDefinition(const std::string& definitionName) const
{
    Level<Traits>* level = owner_.GetLevel();
    if (!level || !level->definitions)
        return nullptr;
    EltDef_ABC<Traits>* definition = level->definitions->GetOrCreateDefinition(SYS::Symbol(definitionName));
    return dynamic_cast<const typename Traits::InventoryObjectDef*>(definition) ? definition : nullptr;
}

template <class Traits> bool Inventory<Traits>::HasDefinition(const std::string& definitionName) const
{
    const void* definition = FindInventoryDefinition(definitionName);
    return definition && std::any_of(entries_.begin(), entries_.end(),
                                     [definition](const Element<Traits>* element)
                                     { return static_cast<const void*>(element->GetDef()) == definition; });
}

template <class Traits> bool Inventory<Traits>::Has(const std::string& name, const std::string& definitionName) const
{
    const void* definition = FindInventoryDefinition(definitionName);
    return definition && std::any_of(entries_.begin(), entries_.end(),
                                     [definition, &name](const Element<Traits>* element) {
                                         return static_cast<const void*>(element->GetDef()) == definition &&
                                                element->GetName() == name;
                                     });
}

template <class Traits> void Inventory<Traits>::DeleteElement(Element<Traits>* element)
{
    if (Level<Traits>* level = element->GetLevel())
        level->DeleteElement(element);
    else
        delete element;
}

template <class Traits> void Inventory<Traits>::RegisterLuaMethods(const LuaPlus::LuaObject& table)
{
    LUA::PublishObject(table, this);
    LUA::RegisterMethod<Inventory>(table, "GetSize", &Inventory::LuaGetSize);
    LUA::RegisterMethod<Inventory>(table, "Clear", &Inventory::LuaClear);
    LUA::RegisterMethod<Inventory>(table, "Add", &Inventory::LuaAdd);
    LUA::RegisterMethod<Inventory>(table, "Remove", &Inventory::LuaRemove);
    LUA::RegisterMethod<Inventory>(table, "Delete", &Inventory::LuaDelete);
    LUA::RegisterMethod<Inventory>(table, "Has", &Inventory::LuaHas);
    LUA::RegisterMethod<Inventory>(table, "At", &Inventory::LuaAt);
    LUA::RegisterMethod<Inventory>(table, "Objects", &Inventory::LuaObjects);
}

namespace InventoryDetail
{
// The element's table, or nil.
template <class Traits> void PushElementTable(lua_State* state, const Element<Traits>* element)
{
    if (element && !element->GetLuaObject().IsNil())
        element->GetLuaObject().Push(state);
    else
        lua_pushnil(state);
}
} // namespace InventoryDetail

template <class Traits> int Inventory<Traits>::LuaGetSize(lua_State* state)
{
    lua_pushnumber(state, static_cast<lua_Number>(entries_.size()));
    return 1;
}

template <class Traits> int Inventory<Traits>::LuaClear(lua_State* /*state*/)
{
    const std::vector<Element<Traits>*> entries = entries_;
    for (Element<Traits>* element : entries)
    {
        Remove(element);
        DeleteElement(element);
    }
    return 0;
}

template <class Traits> int Inventory<Traits>::LuaAdd(lua_State* state)
{
    lua_pushboolean(state, Add(Element<Traits>::FromLuaArgument(state, 2)));
    return 1;
}

template <class Traits> int Inventory<Traits>::LuaRemove(lua_State* state)
{
    if (Element<Traits>* element = Element<Traits>::FromLuaArgument(state, 2))
        Remove(element);
    return 0;
}

template <class Traits> int Inventory<Traits>::LuaDelete(lua_State* state)
{
    if (Element<Traits>* element = Element<Traits>::FromLuaArgument(state, 2))
    {
        Remove(element);
        DeleteElement(element);
    }
    return 0;
}

template <class Traits> int Inventory<Traits>::LuaHas(lua_State* state)
{
    const int first = lua_type(state, 2);
    const bool secondIsString = lua_type(state, 3) == LUA_TSTRING;
    if (first == LUA_TSTRING)
        lua_pushboolean(state, secondIsString ? Has(lua_tostring(state, 2), lua_tostring(state, 3))
                                              : HasName(lua_tostring(state, 2)));
    else if (first == LUA_TNIL || first == LUA_TNONE)
    {
        if (secondIsString)
            lua_pushboolean(state, HasDefinition(lua_tostring(state, 3)));
        else
            lua_pushnil(state);
    }
    else
    {
        static const SYS::Symbol mustBeDeleted("MustBeDeleted");
        Element<Traits>* element = Element<Traits>::FromLuaArgument(state, 2);
        const bool held = element && std::find(entries_.begin(), entries_.end(), element) != entries_.end();
        lua_pushboolean(state, held && element->GetAttributeValue(mustBeDeleted) == 0.0f);
    }
    return 1;
}

template <class Traits> int Inventory<Traits>::LuaAt(lua_State* state)
{
    // Taken as unsigned: a negative index is out of range.
    const double index = lua_tonumber(state, 2);
    const bool inRange = index >= 0.0 && index < static_cast<double>(entries_.size());
    InventoryDetail::PushElementTable(state, inRange ? entries_[static_cast<std::size_t>(index)] : nullptr);
    return 1;
}

template <class Traits> int Inventory<Traits>::LuaObjects(lua_State* state)
{
    // Closes over the inventory's table and the next position; a dead inventory ends the loop.
    lua_pushvalue(state, 1);
    lua_pushnumber(state, 0);
    lua_pushcclosure(
        state,
        [](lua_State* inner) -> int
        {
            lua_pushstring(inner, "__object");
            lua_rawget(inner, lua_upvalueindex(1));
            auto* inventory = static_cast<Inventory*>(lua_touserdata(inner, -1));
            lua_pop(inner, 1);
            if (!LUA::LiveObjects::Contains(inventory, LUA::TypeTagOf<Inventory>()))
                return 0;
            const auto position = static_cast<std::size_t>(lua_tonumber(inner, lua_upvalueindex(2)));
            const Element<Traits>* element =
                position < inventory->entries_.size() ? inventory->entries_[position] : nullptr;
            lua_pushnumber(inner, static_cast<lua_Number>(position + 1));
            lua_replace(inner, lua_upvalueindex(2));
            InventoryDetail::PushElementTable(inner, element);
            return 1;
        },
        2);
    return 1;
}
} // namespace LSD

#pragma once

#include "core/LUA/Binding.h"
#include "core/LUA/LiveObjects.h"
#include "core/SYS/Report.h"
#include "display/Color.h"
#include "platform/lua/LuaState.h"
#include "simulation/control/GlobalLua.h"
#include "simulation/elements/AttributeHolder.inl"
#include "simulation/navigation/Cell.h"
#include "simulation/navigation/LevelRoom.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace LSD
{
template <class Traits>
LevelRoom<Traits>::LevelRoom(Level<Traits>& owner, SYS::Symbol roomName, std::uint32_t roomOrder)
    : level(owner), name(roomName), order(roomOrder)
{
    CreateLuaObject();
}

template <class Traits> LevelRoom<Traits>::~LevelRoom()
{
    LUA::LiveObjects::Remove(this);
    // A global left holding a gone room's table would keep the name from the next room.
    if (LuaPlus::LuaState* lua = GlobalLuaState(); lua && !name.GetString().empty())
    {
        LuaPlus::LuaObject globals = lua->GetGlobals();
        if (globals[name.GetString().c_str()] == luaObject)
            globals.SetNil(name.GetString().c_str());
    }
}

template <class Traits> void LevelRoom<Traits>::CreateLuaObject()
{
    using Self = LevelRoom<Traits>;
    LuaPlus::LuaState* lua = GlobalLuaState();
    if (!lua)
        return;
    const std::string& text = name.GetString();
    LuaPlus::LuaObject globals = lua->GetGlobals();
    const LuaPlus::LuaObject current = text.empty() ? LuaPlus::LuaObject() : globals[text.c_str()];
    const bool isRoomTable = current.IsTable() && current["__object"].IsLightUserData() &&
                             LUA::LiveObjects::Contains(current["__object"].GetUserData(), LUA::TypeTagOf<Self>());
    if (!text.empty() && (current.IsNil() || isRoomTable))
        luaObject = globals.CreateTable(text.c_str());
    else
    {
        if (!text.empty())
            SYS::Report(SYS::Warning, 0,
                        "Room '%s': the global of that name is not a room's; its table stays anonymous", text.c_str());
        luaObject.AssignNewTable(lua);
    }
    LUA::PublishObject(luaObject, this);
    LUA::RegisterMethod<Self>(luaObject, "TypeName", &Self::LuaTypeName);
    LuaPlus::LuaObject metaTable;
    metaTable.AssignNewTable(lua);
    LUA::RegisterMethod<Self>(metaTable, "__index", &Self::LuaIndex);
    LUA::RegisterMethod<Self>(metaTable, "__newindex", &Self::LuaNewIndex);
    luaObject.SetMetaTable(metaTable);
}

template <class Traits> float LevelRoom<Traits>::LuaIndex(const std::string& key)
{
    return this->GetAttributeValue(SYS::Symbol(key));
}

template <class Traits> void LevelRoom<Traits>::LuaNewIndex(const std::string& key, float value)
{
    this->SetAttribute(SYS::Symbol(key), value);
}

template <class Traits> std::string LevelRoom<Traits>::LuaTypeName()
{
    return name.GetString();
}

template <class Traits> void LevelRoom<Traits>::ExpandNeighbours(AIE::AStar<LevelRoom>& search, LevelRoom* goal)
{
    for (LevelRoom* neighbour : neighbours)
        search.Relax(this, neighbour, goal);
}

template <class Traits> void LevelRoom<Traits>::FillFrom(Cell<Traits>& seed)
{
    std::deque<Cell<Traits>*> queue;
    const auto tryAdd = [&](Cell<Traits>* cell)
    {
        if (!cell || cell->room || !cell->GetDef() || cell->GetDef()->GetNameSymbol() != name)
            return;
        cells.push_back(cell);
        cell->room = this;
        queue.push_back(cell);
    };
    tryAdd(&seed);
    while (!queue.empty())
    {
        Cell<Traits>* cell = queue.front();
        queue.pop_front();
        tryAdd(cell->GetNorth());
        tryAdd(cell->GetSouth());
        tryAdd(cell->GetWest());
        tryAdd(cell->GetEast());
    }
}

template <class Traits> void LevelRoom<Traits>::AddAgent(Element<Traits>& agent)
{
    if (std::find(agents.begin(), agents.end(), &agent) == agents.end())
        agents.push_back(&agent);
}

template <class Traits> void LevelRoom<Traits>::RemoveAgent(Element<Traits>& agent)
{
    agents.erase(std::remove(agents.begin(), agents.end(), &agent), agents.end());
}

template <class Traits> std::uint32_t LevelRoom<Traits>::GetDebugColor() const
{
    // Successive rooms a golden angle apart on the hue circle.
    return DPY::HSVToARGB(std::fmod(float(order) * 137.50776f, 360.0f), 0.8f, 0.9f, 1.0f);
}
} // namespace LSD

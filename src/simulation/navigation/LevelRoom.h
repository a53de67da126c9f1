#pragma once

#include "core/SYS/Symbol.h"
#include "platform/lua/LuaObject.h"
#include "simulation/elements/AttributeHolder.h"
#include "simulation/navigation/AStar.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace LSD
{
template <class Traits> class Cell;
template <class Traits> class Element;
template <class Traits> class Level;

// A 4-connected area of cells with the same ground: a node of the room graph (no search over
// rooms is started anywhere; path finding works on cells), attributes that scripts read and write
// through the room's Lua table, and the agents standing in it. Rooms are numbered in the order of
// their first cell, which orders neighbour sets and gives the debug colour.
template <class Traits> class LevelRoom : public AIE::AStarNode<LevelRoom<Traits>>, public AttributeHolder<Traits>
{
public:
    using LuaPublishedClass = LevelRoom;

    // Neighbours in room order.
    struct ByOrder
    {
        bool operator()(const LevelRoom* a, const LevelRoom* b) const { return a->order < b->order; }
    };

    // Its Lua table is the global named after it: anonymous for the empty name, and for a name
    // that holds anything but a room's table (a warning then).
    LevelRoom(Level<Traits>& level, SYS::Symbol name, std::uint32_t order);
    ~LevelRoom() override;

    // Relaxes every neighbouring room in order.
    void ExpandNeighbours(AIE::AStar<LevelRoom>& search, LevelRoom* goal) override;
    // 1 for a neighbour, 2 otherwise.
    int GetRelation(const LevelRoom& room) const { return neighbours.count(const_cast<LevelRoom*>(&room)) ? 1 : 2; }

    // Takes the seed and, breadth first over side neighbours, every cell of the room's ground
    // that has no room yet.
    void FillFrom(Cell<Traits>& seed);
    void AddAgent(Element<Traits>& agent);
    void RemoveAgent(Element<Traits>& agent);
    // A colour of its own, from its order.
    std::uint32_t GetDebugColor() const;

    Level<Traits>& level;
    const SYS::Symbol name;
    const std::uint32_t order;
    // In the order the fill reached them.
    std::vector<Cell<Traits>*> cells;
    std::set<LevelRoom*, ByOrder> neighbours;
    // In the order they came in.
    std::vector<Element<Traits>*> agents;
    LuaPlus::LuaObject luaObject;

private:
    void CreateLuaObject();
    // The table's "__index" and "__newindex": the attribute of that name.
    float LuaIndex(const std::string& key);
    void LuaNewIndex(const std::string& key, float value);
    std::string LuaTypeName();
};
} // namespace LSD

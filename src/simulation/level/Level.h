#pragma once

#include "math/CLN/AABox.h"
#include "simulation/elements/Element.h"

#include <cstdint>
#include <string>
#include <vector>

namespace LSD
{
template <class Traits> class Agent;
template <class Traits> class EltDefManager;
template <class Traits> class Object;

// The loaded level: its elements (agents, objects and inventory objects, owned, in the order
// they were added) and the box of its contents. It watches each listed element, so an element
// destroyed elsewhere leaves the lists at once.
template <class Traits> class Level : private ElementWatcher<Traits>
{
public:
    using ObjectList = std::vector<Object<Traits>*>;
    using AgentList = std::vector<Agent<Traits>*>;
    using InventoryObjectList = std::vector<typename Traits::InventoryObject*>;

    Level() = default;
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;
    // Deletes its objects, inventory objects and agents.
    virtual ~Level();

    // Once per frame: every agent's Update in list order, then every object's. Elements deleted
    // meanwhile (DeleteElement) leave the lists at once and are destroyed after the walk.
    virtual void Update();

    // Appended to the lists; the level owns them from then on.
    void AddObject(Object<Traits>& object);
    void AddAgent(Agent<Traits>& agent);
    void AddInventoryObject(typename Traits::InventoryObject& object);
    // Grows the bounds by the element's bounding sphere once its model is valid, when the
    // sphere is not a point (3 r^2 of at least 0.1); empty bounds become the sphere's box.
    void AddToBounds(const Element<Traits>& element);

    // Takes the element (its children first) out of every list without deleting it, after its
    // ResetState: another level takes it over.
    void RemoveElement(Element<Traits>& element);
    // Every occurrence of the element leaves that list; the others keep their order.
    void RemoveAgent(Element<Traits>& element);
    void RemoveObject(Element<Traits>& element);
    void RemoveInventoryObject(Element<Traits>& element);
    // Out of the lists and destroyed; while the level walks its lists, destroyed after the walk.
    void DeleteElement(Element<Traits>* element);

    // The first element of the list with that name, or null.
    template <class List> static typename List::value_type FindElementByName(const List& list, const std::string& name);
    // The first agent that IsPlayer, else the first agent; with no agent at all, a new agent
    // "Player" of the agent definition "Player", added to the lists. Null without a definition
    // registry to make it from.
    Agent<Traits>* GetPlayerAgent();
    // Visits the agents in list order, then the objects; inventory objects and cells are not
    // visited.
    template <class Visit> void ForEachElement(Visit&& visit) const;

    // The sub-table "All" of table, each agent's then each object's Lua table under its name.
    void RegisterAllTable(const LuaPlus::LuaObject& table);
    // One element made at run time into table's "All".
    void RegisterInAllTable(Element<Traits>& element, const LuaPlus::LuaObject& table);

    const ObjectList& GetObjects() const { return objects_; }
    const AgentList& GetAgents() const { return agents_; }
    const InventoryObjectList& GetInventoryObjects() const { return inventoryObjects_; }
    const CLN::AABox& GetBounds() const { return bounds_; }
    // Loading starts from the empty box.
    void ResetBounds() { bounds_ = CLN::AABox(); }

    std::string name;
    // The registry elements of the level find their definitions in.
    EltDefManager<Traits>* definitions = nullptr;
    // The game's time step of the frame, in milliseconds, given to the elements' models.
    std::uint32_t timeStep = 0;

private:
    void OnElementDestroyed(Element<Traits>& element) override { Forget(element); }
    // Out of the three lists, unwatched.
    void Forget(Element<Traits>& element);
    bool IsPendingDeletion(const Element<Traits>* element) const;

    ObjectList objects_;
    InventoryObjectList inventoryObjects_;
    AgentList agents_;
    CLN::AABox bounds_;
    // What the walk visits, kept between frames so that it allocates once.
    std::vector<Element<Traits>*> walkOrder_;
    // Deleted during the walk of the lists, destroyed after it.
    std::vector<Element<Traits>*> pendingDeletions_;
    bool walking_ = false;
};

// The native object in the "__object" of the table at the argument; null for nil or a table
// without one.
void* GetNativeArgument(lua_State* state, int index);
} // namespace LSD

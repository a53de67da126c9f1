#pragma once

#include "simulation/elements/ElementWatcher.h"

#include <string>
#include <vector>

struct lua_State;

namespace LuaPlus
{
class LuaObject;
}

namespace LSD
{
template <class Traits> class Element;

// The elements an element carries, in the order they were added, not owned. An element
// destroyed elsewhere leaves every inventory that held it.
template <class Traits> class Inventory : private ElementWatcher<Traits>
{
public:
    using LuaPublishedClass = Inventory;

    // The owner's level gives the definitions that HasDefinition and Has test.
    explicit Inventory(Element<Traits>& owner) : owner_(owner) {}
    Inventory(const Inventory&) = delete;
    Inventory& operator=(const Inventory&) = delete;
    virtual ~Inventory();

    // "__object", "GetSize", "Clear", "Add", "Remove", "Delete", "Has", "At" and "Objects".
    virtual void RegisterLuaMethods(const LuaPlus::LuaObject& table);

    // False for null or an element already held.
    bool Add(Element<Traits>* element);
    void Remove(Element<Traits>* element);
    bool HasName(const std::string& name) const;
    // The registry's definition of that name must be an inventory object definition.
    bool HasDefinition(const std::string& definitionName) const;
    bool Has(const std::string& name, const std::string& definitionName) const;
    // Out of its level and destroyed (after the level's walk when one runs).
    static void DeleteElement(Element<Traits>* element);

    const std::vector<Element<Traits>*>& GetEntries() const { return entries_; }

private:
    void OnElementDestroyed(Element<Traits>& element) override;
    // The registry's definition of that name when it is an inventory object definition.
    const void* FindInventoryDefinition(const std::string& definitionName) const;

    int LuaGetSize(lua_State* state);
    int LuaClear(lua_State* state);
    int LuaAdd(lua_State* state);
    int LuaRemove(lua_State* state);
    int LuaDelete(lua_State* state);
    int LuaHas(lua_State* state);
    int LuaAt(lua_State* state);
    int LuaObjects(lua_State* state);

    Element<Traits>& owner_;
    std::vector<Element<Traits>*> entries_;
};
} // namespace LSD

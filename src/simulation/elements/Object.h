#pragma once

#include "simulation/elements/Element.h"

namespace LSD
{
// A plain object of a level, on the game's element class.
template <class Traits> class Object : public Traits::Element
{
public:
    bool IsObject() const override { return true; }
    EltDef_ABC<Traits>* FindDefinition(const std::string& name) override;
    // The level's bounds grow by the object's sphere, then it joins the objects.
    void AddToLevelLists(Level<Traits>& level) override;
};

// An object that calls functions on events; its definition lists them.
template <class Traits> class PhysicTrigger : public Object<Traits>
{
public:
    // The object's methods and "GetActions": an array of the definition's actions, each a table
    // of "functionName", "eventName" and "params".
    void RegisterLuaMethods(const LuaPlus::LuaObject& table) override;

private:
    int LuaGetActions(lua_State* state);
};
} // namespace LSD

#pragma once

#include "platform/lua/LuaObject.h"
#include "simulation/animation/LayeredMaterial.h"
#include "simulation/elements/AttributeHolder.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace LSD
{
template <class Traits> class EltDefManager;
template <class Traits> class AbstractModelDef;
template <class Traits> class Element;
template <class Traits> class Level;

// A named, shared description of elements: their default attributes (an element reads them
// until it writes its own), its model definition and a Lua table through which scripts read
// and tune it. Definitions have no parent. Published to Lua as this class.
template <class Traits> class EltDef_ABC : public AttributeHolder<Traits>
{
public:
    using LuaPublishedClass = EltDef_ABC;

    EltDef_ABC() = default;
    ~EltDef_ABC() override;

    // Reads a "def" element of a definition file, its models and layered material included; the
    // Lua table is made in lua.
    virtual void Load(const xercesc::DOMElement* def, LuaPlus::LuaState& lua);
    // Stores the definition in the registry's maps of its kind.
    virtual void Register(EltDefManager<Traits>& manager) = 0;
    virtual const char* GetTypeName() const = 0;
    // The defaults every definition gets before its file's values, for a definition named name.
    virtual void SetDefaultAttributes(const std::string& name);
    virtual void ApplyNameRules(const std::string& /*name*/) {}
    // A new element of this definition's class named name (normalised), initialised on this
    // definition in level; the caller adds it to the level's lists.
    virtual Element<Traits>* CreateElement(const std::string& name, Level<Traits>& level) = 0;

    // A definition of a name that no file described: it shows the model of that name.
    void InitializeFromName(const std::string& name, LuaPlus::LuaState& lua);
    // The table "__object", "name", "type", "SetMin", "SetMax", "SetMinMax" and
    // "GetAttributesTable", whose metatable reads and writes attributes.
    void CreateLuaObject(LuaPlus::LuaState& lua);

    SYS::Symbol GetNameSymbol() const { return name_; }
    // Set only for a definition made from a name.
    const std::string& GetNameText() const { return nameText_; }
    AbstractModelDef<Traits>* GetModelDef() const { return modelDef_; }
    // Not owned: model definitions live as long as the process.
    void SetModelDef(AbstractModelDef<Traits>* modelDef) { modelDef_ = modelDef; }
    const LuaPlus::LuaObject& GetLuaObject() const { return luaObject_; }
    // The "LayeredMaterial" of the file, or null.
    LayeredMaterialDef* GetLayeredMaterial() const { return layeredMaterial_.get(); }

protected:
    template <class Made> Element<Traits>* MakeElement(const std::string& name, Level<Traits>& level);

private:
    // The Lua functions of the table.
    float LuaIndex(const std::string& key);
    void LuaNewIndex(const std::string& key, float value);
    void LuaSetMin(const std::string& name, float value);
    void LuaSetMax(const std::string& name, float value);
    void LuaSetMinMax(const std::string& name, float a, float b);
    int LuaGetAttributesTable(lua_State* state);

    SYS::Symbol name_;
    std::string nameText_;
    AbstractModelDef<Traits>* modelDef_ = nullptr;
    std::unique_ptr<LayeredMaterialDef> layeredMaterial_;
    LuaPlus::LuaObject luaObject_;
};

// The definition of plain objects.
template <class Traits> class ObjectDef : public EltDef_ABC<Traits>
{
public:
    void Register(EltDefManager<Traits>& manager) override;
    const char* GetTypeName() const override { return "object"; }
    Element<Traits>* CreateElement(const std::string& name, Level<Traits>& level) override;
    void SetDefaultAttributes(const std::string& name) override;
    // A name beginning with "Building" makes a building that agents walk to.
    void ApplyNameRules(const std::string& name) override;
};

template <class Traits> class AgentDef : public EltDef_ABC<Traits>
{
public:
    void Register(EltDefManager<Traits>& manager) override;
    const char* GetTypeName() const override { return "agent"; }
    Element<Traits>* CreateElement(const std::string& name, Level<Traits>& level) override;
    void SetDefaultAttributes(const std::string& name) override;
};

// What a trigger calls on an event: handed to Lua by the trigger's "GetActions".
struct TriggerAction
{
    std::string eventName;
    std::string functionName;
    std::map<std::string, std::string> parameters;
};

template <class Traits> class PhysicTriggerDef : public ObjectDef<Traits>
{
public:
    const char* GetTypeName() const override { return "trigger"; }
    Element<Traits>* CreateElement(const std::string& name, Level<Traits>& level) override;
    const std::vector<TriggerAction>& GetActions() const { return actions_; }

private:
    // No file fills it: the "action" children of "action_list" carry nothing that is kept.
    std::vector<TriggerAction> actions_;
};
} // namespace LSD

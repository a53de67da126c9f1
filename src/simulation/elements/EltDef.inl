#pragma once

#include "core/LUA/Binding.h"
#include "core/XML/Dom.h"
#include "simulation/elements/Agent.inl"
#include "simulation/elements/AttributeHolder.inl"
#include "simulation/elements/EltDef.h"
#include "simulation/elements/EltDefManager.h"
#include "simulation/elements/Object.inl"
#include "simulation/models/ModelDefs.inl"

namespace LSD
{
template <class Traits> EltDef_ABC<Traits>::~EltDef_ABC()
{
    LUA::LiveObjects::Remove(this);
}

template <class Traits> void EltDef_ABC<Traits>::Load(const xercesc::DOMElement* def, LuaPlus::LuaState& lua)
{
    XML::GetAttributeAsSymbol(def, "name", name_);
    if (const xercesc::DOMElement* shadow = XML::FindChildElement(def, "shadow"))
    {
        std::string cast;
        const bool castsNoShadow = XML::GetText(XML::FindChildElement(shadow, "cast"), cast) && cast == "false";
        this->SetAttribute(SYS::Symbol("CastNoShadow"), castsNoShadow ? 1.0f : 0.0f);
    }
    const std::string name = name_.GetString();
    ApplyNameRules(name);
    CreateLuaObject(lua);
    SetDefaultAttributes(name);
    ReadAttributesXml(*this, def);
    const ModelPaths& paths = ModelPaths::Current();
    modelDef_ = ModelDefReader<Traits>(paths.models).ReadElementModel(def, name);
    if (const xercesc::DOMElement* layers = XML::FindChildElement(def, "LayeredMaterial"))
    {
        layeredMaterial_ = std::make_unique<LayeredMaterialDef>();
        layeredMaterial_->ReadLayers(layers, paths.textures + "/");
    }
}

template <class Traits> void EltDef_ABC<Traits>::InitializeFromName(const std::string& name, LuaPlus::LuaState& lua)
{
    name_ = SYS::Symbol(name);
    nameText_ = name;
    modelDef_ = ModelDef<Traits>::Create(name);
    ApplyNameRules(name);
    CreateLuaObject(lua);
    SetDefaultAttributes(name);
}

template <class Traits> void EltDef_ABC<Traits>::SetDefaultAttributes(const std::string& name)
{
    const auto setToOne = [this](const std::string& attribute) { this->SetAttribute(SYS::Symbol(attribute), 1.0f); };
    setToOne("UseOutline");
    ForEachNameWord(name_.GetString(), setToOne);
    ForEachNameWord(name, setToOne);
    for (const char* attribute : {"OccupationRadius", "NbrMaxUser", "StickToGround", "AnimSpeed"})
        setToOne(attribute);
}

template <class Traits> void EltDef_ABC<Traits>::CreateLuaObject(LuaPlus::LuaState& lua)
{
    using Self = EltDef_ABC<Traits>;
    luaObject_.AssignNewTable(&lua);
    LUA::PublishObject(luaObject_, this);
    luaObject_.SetString("name", name_.GetString());
    luaObject_.SetString("type", GetTypeName());
    LUA::RegisterMethod<Self>(luaObject_, "SetMin", &Self::LuaSetMin);
    LUA::RegisterMethod<Self>(luaObject_, "SetMax", &Self::LuaSetMax);
    LUA::RegisterMethod<Self>(luaObject_, "SetMinMax", &Self::LuaSetMinMax);
    LUA::RegisterMethod<Self>(luaObject_, "GetAttributesTable", &Self::LuaGetAttributesTable);
    LuaPlus::LuaObject metaTable;
    metaTable.AssignNewTable(&lua);
    LUA::RegisterMethod<Self>(metaTable, "__index", &Self::LuaIndex);
    LUA::RegisterMethod<Self>(metaTable, "__newindex", &Self::LuaNewIndex);
    luaObject_.SetMetaTable(metaTable);
}

template <class Traits> float EltDef_ABC<Traits>::LuaIndex(const std::string& key)
{
    return this->GetAttributeValue(SYS::Symbol(key));
}

template <class Traits> void EltDef_ABC<Traits>::LuaNewIndex(const std::string& key, float value)
{
    this->SetAttribute(SYS::Symbol(key), value);
}

template <class Traits> void EltDef_ABC<Traits>::LuaSetMin(const std::string& name, float value)
{
    this->SetMinimum(SYS::Symbol(name), value);
}

template <class Traits> void EltDef_ABC<Traits>::LuaSetMax(const std::string& name, float value)
{
    this->SetMaximum(SYS::Symbol(name), value);
}

template <class Traits> void EltDef_ABC<Traits>::LuaSetMinMax(const std::string& name, float a, float b)
{
    this->SetRange(SYS::Symbol(name), a, b);
}

template <class Traits> int EltDef_ABC<Traits>::LuaGetAttributesTable(lua_State* state)
{
    this->PushAttributesTable(state);
    return 1;
}

template <class Traits>
template <class Made>
Element<Traits>* EltDef_ABC<Traits>::MakeElement(const std::string& name, Level<Traits>& level)
{
    Made* element = new Made;
    element->SetName(name);
    element->Initialize(*this, level);
    return element;
}

template <class Traits> Element<Traits>* ObjectDef<Traits>::CreateElement(const std::string& name, Level<Traits>& level)
{
    return this->template MakeElement<Object<Traits>>(name, level);
}

template <class Traits> Element<Traits>* AgentDef<Traits>::CreateElement(const std::string& name, Level<Traits>& level)
{
    return this->template MakeElement<Agent<Traits>>(name, level);
}

template <class Traits>
Element<Traits>* PhysicTriggerDef<Traits>::CreateElement(const std::string& name, Level<Traits>& level)
{
    return this->template MakeElement<PhysicTrigger<Traits>>(name, level);
}

template <class Traits> void ObjectDef<Traits>::Register(EltDefManager<Traits>& manager)
{
    manager.AddObjectDefinition(this);
}

template <class Traits> void ObjectDef<Traits>::SetDefaultAttributes(const std::string& name)
{
    EltDef_ABC<Traits>::SetDefaultAttributes(name);
    this->SetAttribute(SYS::Symbol("CanBePointed"), 1.0f);
}

template <class Traits> void ObjectDef<Traits>::ApplyNameRules(const std::string& name)
{
    if (name.compare(0, 8, "Building") != 0)
        return;
    for (const char* attribute : {"IsBuilding", "CanBeWalkedTo", "CanBeWalkedToDirectly"})
        this->SetAttribute(SYS::Symbol(attribute), 1.0f);
}

template <class Traits> void AgentDef<Traits>::Register(EltDefManager<Traits>& manager)
{
    manager.AddAgentDefinition(this);
}

template <class Traits> void AgentDef<Traits>::SetDefaultAttributes(const std::string& name)
{
    EltDef_ABC<Traits>::SetDefaultAttributes(name);
    const std::pair<const char*, float> defaults[] = {
        {"CanBePointed", 1.0f}, {"IsHuman", 1.0f},    {"CanWalk", 1.0f},       {"CurrentSpeed", 200.0f},
        {"WalkSpeed", 200.0f},  {"RunSpeed", 400.0f}, {"RotationSpeed", 90.0f}};
    for (const auto& [attribute, value] : defaults)
        this->SetAttribute(SYS::Symbol(attribute), value);
}
} // namespace LSD

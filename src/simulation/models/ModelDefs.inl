#pragma once

#include "PHY/ElementDef.h"
#include "PHY/ElementDefSerializer.h"
#include "core/XML/Dom.h"
#include "model/ModelBlended.h"
#include "model/ModelManager.h"
#include "simulation/animation/AnimSequence.inl"
#include "simulation/animation/ModelConstantSetCompiler.h"
#include "simulation/models/ModelAddons.inl"
#include "simulation/models/ModelDefs.h"
#include "simulation/models/ModelDelegates.inl"
#include "simulation/models/Models.inl"

#include <cstdio>

namespace LSD
{
namespace Detail
{
inline MDL::Model* CreateMDLModel(const std::string& name, bool multifile)
{
    MDL::ModelManager* manager = MDL::ModelManager::InstancePointer();
    return manager ? manager->CreateModel(name, multifile) : nullptr;
}
} // namespace Detail

template <class Traits> void ModelDef<Traits>::CompileAlternatives(const MDL::Model& model)
{
    BuildDefaultAnimSequences(model, animations);
    ModelConstantSetCompiler(model).Compile(shadings);
}

template <class Traits> AbstractModel<Traits>* ModelDef<Traits>::CreateModel()
{
    if (!compiled)
    {
        compiled = true;
        if (!modelName.empty())
        {
            loadedName = modelName;
            if (const std::unique_ptr<MDL::Model> model{Detail::CreateMDLModel(loadedName, multifile)})
                CompileAlternatives(*model);
        }
    }
    auto* model = new Model<Traits>(this);
    if (model->IsValid())
        return model;
    delete model;
    return nullptr;
}

template <class Traits>
ModelBlendedDef<Traits>::ModelBlendedDef()
    : ModelDef<Traits>(std::string()), blendedDefinition(MDL::ModelBlendedDef::Create())
{
}

template <class Traits> ModelBlendedDef<Traits>::~ModelBlendedDef()
{
    delete blendedDefinition;
}

template <class Traits> AbstractModel<Traits>* ModelBlendedDef<Traits>::CreateModel()
{
    if (!blendedDefinition)
        return nullptr;
    auto* model = new ModelBlended<Traits>(this, blendedDefinition->CreateModel());
    if (model->IsValid())
        return model;
    delete model;
    return nullptr;
}

template <class Traits> int ModelBlendedDef<Traits>::AddMesh(const std::string& meshModelName)
{
    if (!blendedDefinition)
        return -1;
    MDL::Model* source = Detail::CreateMDLModel(meshModelName, this->multifile);
    if (!source)
        return -1;
    sources_.emplace_back(source);
    this->CompileAlternatives(*source);
    return blendedDefinition->AddModel(source);
}

template <class Traits> AbstractModel<Traits>* ModelUnionDef<Traits>::CreateModel()
{
    auto* union_ = new ModelUnion<Traits>;
    for (AbstractModelDef<Traits>* alternative : alternatives)
        if (AbstractModel<Traits>* model = alternative->CreateModel())
        {
            union_->AddAlternative(alternative->GetName(), model);
            if (alternative->GetName() == "Normal")
                union_->SetDefault(model);
        }
    return union_;
}

template <class Traits> AbstractModel<Traits>* NullModelDef<Traits>::CreateModel()
{
    return new NullModel<Traits>;
}

template <class Traits> AbstractModel<Traits>* ModelWithPhysicDef<Traits>::CreateModel()
{
    AbstractModel<Traits>* innerModel = inner ? inner->CreateModel() : nullptr;
    PHY::Element* element = physics ? physics->CreateElement() : nullptr;
    return new ModelWithPhysic<Traits>(this, innerModel, element);
}

template <class Traits>
AbstractModelDef<Traits>* ModelDefReader<Traits>::ReadElementModel(const xercesc::DOMElement* definition,
                                                                   const std::string& definitionName) const
{
    const xercesc::DOMElement* model = XML::FindChildElement(definition, "model");
    if (!model)
        return ModelDef<Traits>::Create(definitionName);
    auto* root = new ModelUnionDef<Traits>;
    ReadModelAlternatives(*root, model);
    root->SetName("Base");
    return ReadPhysicModel(model, ReadPhysicModel(definition, ReadAddons(model, root)));
}

template <class Traits>
void ModelDefReader<Traits>::ReadModelSettings(const xercesc::DOMElement* element, ModelDef<Traits>& definition) const
{
    ReadBlendDescriptions(element, definition.animations);
    std::string transition;
    if (XML::GetAttribute(element, "transition", transition))
        definition.oldTransition = transition == "old";
    XML::GetAttributeAsBool(element, "multifile", definition.multifile);
}

template <class Traits>
AbstractModelDef<Traits>* ModelDefReader<Traits>::ReadModelDefinition(const xercesc::DOMElement* element) const
{
    const std::string tag = XML::GetTagName(element);
    AbstractModelDef<Traits>* definition = nullptr;
    if (tag == "alternative")
    {
        auto* union_ = new ModelUnionDef<Traits>;
        ReadModelAlternatives(*union_, element);
        definition = union_;
    }
    else if (tag == "single")
    {
        std::string modelName;
        if (!XML::GetAttribute(element, "model", modelName))
            return nullptr;
        auto* single = ModelDef<Traits>::Create(modelName);
        ReadModelSettings(element, *single);
        definition = single;
    }
    else if (tag == "blended")
    {
        auto* blended = new ModelBlendedDef<Traits>;
        ReadModelSettings(element, *blended);
        bool anyMesh = false;
        for (auto* mesh = XML::FindChildElement(element, "blendedmesh"); mesh;
             mesh = XML::FindNextSiblingElement(mesh, "blendedmesh"))
        {
            std::string meshName;
            if (XML::GetAttribute(mesh, "model", meshName) && !meshName.empty() && blended->AddMesh(meshName) >= 0)
                anyMesh = true;
        }
        if (!anyMesh)
        {
            delete blended;
            return nullptr;
        }
        definition = blended;
    }
    else if (tag == "none")
        definition = new NullModelDef<Traits>;
    else
        return nullptr;
    std::string name = "Normal";
    XML::GetAttribute(element, "name", name);
    definition->SetName(name);
    return ReadPhysicModel(element, ReadAddons(element, definition));
}

template <class Traits>
void ModelDefReader<Traits>::ReadModelAlternatives(ModelUnionDef<Traits>& union_,
                                                   const xercesc::DOMElement* element) const
{
    for (auto* child = XML::FirstChildElement(element); child; child = XML::NextSiblingElement(child))
        if (AbstractModelDef<Traits>* alternative = ReadModelDefinition(child))
            union_.alternatives.push_back(alternative);
}

template <class Traits>
AbstractModelDef<Traits>* ModelDefReader<Traits>::ReadAddons(const xercesc::DOMElement* element,
                                                             AbstractModelDef<Traits>* definition) const
{
    if (!XML::FindChildElement(element, "addons"))
        return definition;
    bool mainVisible = true;
    XML::GetAttributeAsBool(element, "mainModelVisible", mainVisible);
    auto* wrapper = new ModelWithAddonsDef<Traits>(definition, mainVisible);
    for (auto* addons = XML::FindChildElement(element, "addons"); addons;
         addons = XML::FindNextSiblingElement(addons, "addons"))
    {
        std::string hotPoint;
        if (!XML::GetAttribute(addons, "hotpoint", hotPoint))
            continue;
        for (auto* child = XML::FirstChildElement(addons); child; child = XML::NextSiblingElement(child))
            if (AbstractAddonDef<Traits>* addon = ReadAddonDefinition(child, hotPoint))
                wrapper->addons.push_back(addon);
    }
    return wrapper;
}

template <class Traits>
AbstractModelDef<Traits>* ModelDefReader<Traits>::ReadPhysicModel(const xercesc::DOMElement* element,
                                                                  AbstractModelDef<Traits>* definition) const
{
    if (!XML::FindChildElement(element, "physicmodel"))
        return definition;
    return new ModelWithPhysicDef<Traits>(ReadPhysicDescription(element), definition);
}

template <class Traits>
PHY::ElementDef* ModelDefReader<Traits>::ReadPhysicDescription(const xercesc::DOMElement* element) const
{
    const xercesc::DOMElement* physicModel = XML::FindChildElement(element, "physicmodel");
    PHY::ElementDef* description = nullptr;
    std::string name;
    if (XML::GetAttribute(physicModel, "model", name))
        // The serializer refuses, with a report, a path that leaves the data and home folders.
        description = PHY::ElementDefSerializer().Load(modelsPath_ + "/bin/" + name + ".phy");
    if (!description)
        description = new PHY::ElementDef;
    description->ReadXML(physicModel);
    int isSpace = 0;
    if (XML::GetAttributeAsInt(physicModel, "isSpace", isSpace) && isSpace != 0)
        description->OwnSpace = true;
    unsigned int bits = 0;
    if (XML::GetAttributeAsUnsigned(physicModel, "category", bits))
        description->SetCategoryBits(bits);
    if (XML::GetAttributeAsUnsigned(physicModel, "collide", bits))
        description->SetCollideBits(bits);
    return description;
}

template <class Traits>
AbstractAddonDef<Traits>* ModelDefReader<Traits>::ReadAddonDefinition(const xercesc::DOMElement* element,
                                                                      const std::string& hotPoint) const
{
    if (XML::GetTagName(element) == "element")
    {
        std::string elementName;
        XML::GetAttribute(element, "name", elementName);
        return new ElementAddonDef<Traits>(hotPoint, elementName);
    }
    AbstractModelDef<Traits>* model = ReadModelDefinition(element);
    if (!model)
        return nullptr;
    bool useParentAnimation = false;
    XML::GetAttributeAsBool(element, "useParentAnimation", useParentAnimation);
    unsigned int rank = 0;
    XML::GetAttributeAsUnsigned(element, "rank", rank);
    return new ModelAddonDef<Traits>(model, hotPoint, useParentAnimation, rank);
}
} // namespace LSD

#pragma once

#include "model/Model.h"
#include "simulation/models/ModelAddons.h"
#include "simulation/models/ModelDefs.h"
#include "simulation/models/ModelDelegates.inl"

#include <algorithm>

namespace LSD
{
template <class Traits> void AbstractAddon<Traits>::Attach()
{
    AbstractModel<Traits>* child = GetModel();
    if (!child || !child->IsValid() || !parent || !parent->IsValid() || !child->GetMDLModel() || !parent->GetMDLModel())
        return;
    parent->GetMDLModel()->AttachModel(*child->GetMDLModel(), hotPoint, useParentAnimation);
    needsAttachment = false;
}

template <class Traits> void AbstractAddon<Traits>::Detach()
{
    AbstractModel<Traits>* child = GetModel();
    if (!child || !child->IsValid() || !parent || !parent->IsValid() || !child->GetMDLModel() || !parent->GetMDLModel())
        return;
    parent->GetMDLModel()->DetachModel(*child->GetMDLModel(), hotPoint);
    needsAttachment = false;
}

template <class Traits>
void ModelAddon<Traits>::AdvanceAnimation(KeywordSetHolder& keywords, AttributeHolder<Traits>& attributes,
                                          AnimEventListener& listener, std::uint32_t elapsedMilliseconds)
{
    if (model)
        model->AdvanceAnimation(keywords, attributes, listener, elapsedMilliseconds);
}

template <class Traits> void ModelAddon<Traits>::RenderWithColor(std::uint32_t color)
{
    if (model)
        model->RenderWithColor(color);
}

template <class Traits> void ModelAddon<Traits>::RenderHighlight(std::uint32_t color)
{
    if (model)
        model->RenderHighlight(color);
}

template <class Traits> bool ModelAddon<Traits>::ApplyKeywords(Element<Traits>& element)
{
    return model && model->ApplyKeywords(element);
}

template <class Traits> AbstractModel<Traits>* ElementAddon<Traits>::GetModel() const
{
    return boundElement_ ? boundElement_->GetModel() : nullptr;
}

template <class Traits> void ElementAddon<Traits>::Bind(Element<Traits>& element)
{
    Unbind();
    boundElement_ = &element;
    element.Watch(*this);
    this->Attach();
}

template <class Traits> void ElementAddon<Traits>::Unbind()
{
    if (!boundElement_)
        return;
    this->Detach();
    boundElement_->Unwatch(*this);
    boundElement_ = nullptr;
}

template <class Traits> void ElementAddon<Traits>::OnElementDestroyed(Element<Traits>& /*element*/)
{
    // Told before the element frees its model: the model still comes off the hot point.
    this->Detach();
    boundElement_ = nullptr;
}

namespace Detail
{
template <class Traits> ElementAddon<Traits>* FindElementAddon(Element<Traits>& target, const std::string& name)
{
    AbstractModel<Traits>* model = target.GetModel();
    return model ? dynamic_cast<ElementAddon<Traits>*>(model->FindAddon(name)) : nullptr;
}
} // namespace Detail

template <class Traits> bool BindTo(Element<Traits>& element, Element<Traits>& target, const std::string& addonName)
{
    ElementAddon<Traits>* addon = Detail::FindElementAddon(target, addonName);
    if (!addon || element.GetBoundElement())
        return false;
    addon->Bind(element);
    element.SetPosition(SPM::V3d::GetZero());
    element.SetAngles(SPM::V3d::GetZero());
    element.SetBoundElement(&target);
    return true;
}

template <class Traits> bool UnbindFrom(Element<Traits>& element, Element<Traits>& target, const std::string& addonName)
{
    ElementAddon<Traits>* addon = Detail::FindElementAddon(target, addonName);
    if (!addon || addon->GetBoundElement() != &element || element.GetBoundElement() != &target)
        return false;
    AbstractModel<Traits>* model = element.GetModel();
    if (MDL::Model* mdl = model ? model->GetMDLModel() : nullptr)
    {
        const SPM::Mtx4 world = mdl->GetWorldMatrix();
        SPM::V3d angles;
        world.rot.GetPitchYawRoll(&angles.x, &angles.y, &angles.z);
        element.SetPosition(world.pos);
        element.SetAngles(angles);
    }
    addon->Unbind();
    element.SetBoundElement(nullptr);
    return true;
}

template <class Traits> AbstractAddon<Traits>* ModelAddonDef<Traits>::CreateAddon()
{
    auto* addon = new ModelAddon<Traits>(hotPoint, model ? model->CreateModel() : nullptr);
    addon->useParentAnimation = useParentAnimation;
    addon->rank = rank;
    return addon;
}

template <class Traits> AbstractModel<Traits>* ModelWithAddonsDef<Traits>::CreateModel()
{
    auto* holder = new ModelWithAddons<Traits>;
    holder->SetMainModel(inner ? inner->CreateModel() : nullptr, mainModelVisible);
    for (AbstractAddonDef<Traits>* definition : addons)
        holder->AddAddon(definition->CreateAddon());
    return holder;
}

template <class Traits> ModelWithAddons<Traits>::~ModelWithAddons()
{
    for (AbstractAddon<Traits>* addon : addons_)
        delete addon;
    addons_.clear();
    delete main_;
}

template <class Traits> void ModelWithAddons<Traits>::SetMainModel(AbstractModel<Traits>* main, bool mainVisible)
{
    main_ = main;
    attachedTo_ = main_ ? main_->GetMDLModel() : nullptr;
    if (attachedTo_)
        attachedTo_->Visible = mainVisible;
}

template <class Traits> void ModelWithAddons<Traits>::AddAddon(AbstractAddon<Traits>* addon)
{
    if (addon->parent != main_)
    {
        if (addon->parent)
            addon->Detach();
        addon->parent = main_;
        addon->needsAttachment = true;
        addon->Attach();
    }
    const auto after =
        std::upper_bound(addons_.begin(), addons_.end(), addon->rank,
                         [](std::uint32_t rank, const AbstractAddon<Traits>* other) { return rank < other->rank; });
    addons_.insert(after, addon);
    if (AbstractModel<Traits>* model = addon->GetModel())
    {
        model->SetParent(this);
        if (model->HasPhysic())
            this->SetHasPhysic(true);
    }
}

template <class Traits>
template <class Visit>
void ModelWithAddons<Traits>::ForEachAddonModel(bool withPhysicOnly, Visit visit) const
{
    for (AbstractAddon<Traits>* addon : addons_)
        if (AbstractModel<Traits>* model = addon->GetModel(); model && (!withPhysicOnly || model->HasPhysic()))
            visit(*addon, *model);
}

template <class Traits> bool ModelWithAddons<Traits>::IsValid() const
{
    return main_ && main_->IsValid();
}

template <class Traits> void ModelWithAddons<Traits>::UpdateAnimation(float dt)
{
    if (main_)
        main_->UpdateAnimation(dt);
    ForEachAddonModel(false, [dt](AbstractAddon<Traits>&, AbstractModel<Traits>& model) { model.UpdateAnimation(dt); });
}

template <class Traits>
void ModelWithAddons<Traits>::AdvanceAnimation(KeywordSetHolder& keywords, AttributeHolder<Traits>& attributes,
                                               AnimEventListener& listener, std::uint32_t elapsedMilliseconds)
{
    if (!main_)
        return;
    main_->AdvanceAnimation(keywords, attributes, listener, elapsedMilliseconds);
    for (AbstractAddon<Traits>* addon : addons_)
        addon->AdvanceAnimation(keywords, attributes, listener, elapsedMilliseconds);
}

template <class Traits> void ModelWithAddons<Traits>::SetAnimationName(const std::string& name)
{
    if (main_)
        main_->SetAnimationName(name);
    ForEachAddonModel(false,
                      [&name](AbstractAddon<Traits>&, AbstractModel<Traits>& model) { model.SetAnimationName(name); });
}

template <class Traits> void ModelWithAddons<Traits>::RenderWithColor(std::uint32_t color)
{
    if (main_)
        main_->RenderWithColor(color);
    for (AbstractAddon<Traits>* addon : addons_)
        addon->RenderWithColor(color);
}

template <class Traits> void ModelWithAddons<Traits>::RenderHighlight(std::uint32_t color)
{
    if (main_)
        main_->RenderHighlight(color);
    for (AbstractAddon<Traits>* addon : addons_)
        addon->RenderHighlight(color);
}

template <class Traits> bool ModelWithAddons<Traits>::ApplyKeywords(Element<Traits>& element)
{
    if (!main_)
        return false;
    const bool restructured = main_->ApplyKeywords(element);
    if (main_->GetMDLModel() != attachedTo_)
    {
        if (attachedTo_)
            attachedTo_->DetachAllModels();
        for (AbstractAddon<Traits>* addon : addons_)
            addon->Attach();
        attachedTo_ = main_->GetMDLModel();
    }
    for (AbstractAddon<Traits>* addon : addons_)
    {
        if (addon->needsAttachment)
            addon->Attach();
        if (addon->ApplyKeywords(element))
            addon->Attach();
    }
    return restructured;
}

template <class Traits> SPM::TNode* ModelWithAddons<Traits>::GetAddonNode(SYS::Symbol name)
{
    for (AbstractAddon<Traits>* addon : addons_)
        if (AbstractModel<Traits>* model = addon->GetModel(); model && addon->hotPoint == name)
            return model->GetAddonNode(name);
    return nullptr;
}

template <class Traits> void ModelWithAddons<Traits>::RenderPhysic(std::uint32_t color)
{
    if (main_ && main_->HasPhysic())
        main_->RenderPhysic(color);
    ForEachAddonModel(true,
                      [color](AbstractAddon<Traits>&, AbstractModel<Traits>& model) { model.RenderPhysic(color); });
}

template <class Traits> void ModelWithAddons<Traits>::CollidePhysic()
{
    if (main_ && main_->HasPhysic())
        main_->CollidePhysic();
    ForEachAddonModel(true, [](AbstractAddon<Traits>&, AbstractModel<Traits>& model) { model.CollidePhysic(); });
}

template <class Traits> void ModelWithAddons<Traits>::ClearPhysicCollisions()
{
    if (main_ && main_->HasPhysic())
        main_->ClearPhysicCollisions();
    ForEachAddonModel(true,
                      [](AbstractAddon<Traits>&, AbstractModel<Traits>& model) { model.ClearPhysicCollisions(); });
}

template <class Traits> float ModelWithAddons<Traits>::GetMass()
{
    float mass = main_ && main_->HasPhysic() ? main_->GetMass() : 0.0f;
    ForEachAddonModel(true, [&mass](AbstractAddon<Traits>&, AbstractModel<Traits>& model) { mass += model.GetMass(); });
    return mass;
}

template <class Traits> PHY::Geoms::Geom* ModelWithAddons<Traits>::FindGeom(const std::string& name)
{
    PHY::Geoms::Geom* found = nullptr;
    ForEachAddonModel(true,
                      [&](AbstractAddon<Traits>&, AbstractModel<Traits>& model)
                      {
                          if (!found)
                              found = model.FindGeom(name);
                      });
    if (!found && main_ && main_->HasPhysic())
        found = main_->FindGeom(name);
    return found;
}

template <class Traits> void ModelWithAddons<Traits>::SetPhysicPos(const SPM::V3d& position, bool relative)
{
    if (MDL::Model* mdl = this->GetMDLModel())
        ForEachAddonModel(true,
                          [&](AbstractAddon<Traits>& addon, AbstractModel<Traits>& model)
                          {
                              if (const SPM::TNode* node = mdl->GetNode(addon.hotPoint))
                                  model.SetPhysicPos(node->GetLocalMatrix().pos + position, false);
                          });
    if (main_ && main_->HasPhysic())
        main_->SetPhysicPos(position, relative);
}

template <class Traits> void ModelWithAddons<Traits>::SetPhysicAngle(const SPM::V3d& angles, bool relative)
{
    if (MDL::Model* mdl = this->GetMDLModel())
        ForEachAddonModel(true,
                          [&](AbstractAddon<Traits>& addon, AbstractModel<Traits>& model)
                          {
                              if (const SPM::TNode* node = mdl->GetNode(addon.hotPoint))
                              {
                                  SPM::V3d local;
                                  node->GetLocalMatrix().rot.GetPitchYawRoll(&local.x, &local.y, &local.z);
                                  model.SetPhysicAngle(angles + local, false);
                              }
                          });
    if (main_ && main_->HasPhysic())
        main_->SetPhysicAngle(angles, relative);
}

template <class Traits> void ModelWithAddons<Traits>::SetPhysicMatrix(const SPM::Mtx4& matrix, bool relative)
{
    if (MDL::Model* mdl = this->GetMDLModel())
        ForEachAddonModel(true,
                          [&](AbstractAddon<Traits>& addon, AbstractModel<Traits>& model)
                          {
                              if (const SPM::TNode* node = mdl->GetNode(addon.hotPoint))
                                  model.SetPhysicMatrix(node->GetLocalMatrix() * matrix, false);
                          });
    if (main_ && main_->HasPhysic())
        main_->SetPhysicMatrix(matrix, relative);
}

template <class Traits>
void ModelWithAddons<Traits>::PlayEffectOnHotPointWithAddons(VFX_EffectDefinition* effect, SYS::Symbol hotPoint)
{
    ForEachAddonModel(false, [&](AbstractAddon<Traits>&, AbstractModel<Traits>& model)
                      { model.PlayEffectOnHotPointWithAddons(effect, hotPoint); });
}

template <class Traits>
void ModelWithAddons<Traits>::StopEffectOnHotPointWithAddons(VFX_EffectDefinition* effect, SYS::Symbol hotPoint)
{
    ForEachAddonModel(false, [&](AbstractAddon<Traits>&, AbstractModel<Traits>& model)
                      { model.StopEffectOnHotPointWithAddons(effect, hotPoint); });
}

template <class Traits> void ModelWithAddons<Traits>::StopAllEffectsWithAddons()
{
    ForEachAddonModel(false,
                      [](AbstractAddon<Traits>&, AbstractModel<Traits>& model) { model.StopAllEffectsWithAddons(); });
}

template <class Traits> AbstractAddon<Traits>* ModelWithAddons<Traits>::FindAddon(const std::string& elementName)
{
    if (main_)
        if (AbstractAddon<Traits>* found = main_->FindAddon(elementName))
            return found;
    for (AbstractAddon<Traits>* addon : addons_)
        if (AbstractAddon<Traits>* found = addon->FindAddon(elementName))
            return found;
    return nullptr;
}

template <class Traits> AbstractModel<Traits>* ModelWithAddons<Traits>::FindModelByName(const std::string& name)
{
    AbstractModel<Traits>* found = nullptr;
    ForEachAddonModel(false,
                      [&](AbstractAddon<Traits>&, AbstractModel<Traits>& model)
                      {
                          if (!found)
                              found = model.FindModelByName(name);
                      });
    return found;
}
} // namespace LSD

#pragma once

#include "PHY/Element.h"
#include "simulation/models/AbstractModel.h"
#include "simulation/models/ModelDelegates.h"

namespace LSD
{
template <class Traits> AbstractModel<Traits>* ModelDelegate<Traits>::PhysicDelegate() const
{
    AbstractModel<Traits>* delegate = GetDelegate();
    return delegate && delegate->HasPhysic() ? delegate : nullptr;
}

template <class Traits> CLN::Volume_ABC* ModelDelegate<Traits>::GetBoundingVolume()
{
    AbstractModel<Traits>* delegate = GetDelegate();
    return delegate ? delegate->GetBoundingVolume() : nullptr;
}

template <class Traits> void ModelDelegate<Traits>::UpdateAnimation(float dt)
{
    if (AbstractModel<Traits>* delegate = GetDelegate())
        delegate->UpdateAnimation(dt);
}

template <class Traits> void ModelDelegate<Traits>::SetMatrix(const SPM::Mtx4& matrix)
{
    if (AbstractModel<Traits>* delegate = GetDelegate())
        delegate->SetMatrix(matrix);
}

template <class Traits> bool ModelDelegate<Traits>::IsTransformed() const
{
    const AbstractModel<Traits>* delegate = GetDelegate();
    return delegate && delegate->IsTransformed();
}

template <class Traits> void ModelDelegate<Traits>::SetHasPhysic(bool hasPhysic)
{
    if (hasPhysic == hasPhysic_)
        return;
    hasPhysic_ = hasPhysic;
    if (hasPhysic && this->GetParent())
        this->GetParent()->SetHasPhysic(true);
}

template <class Traits> SPM::TNode* ModelDelegate<Traits>::GetNode(SYS::Symbol name)
{
    AbstractModel<Traits>* delegate = GetDelegate();
    return delegate ? delegate->GetNode(name) : nullptr;
}

template <class Traits> SPM::TNode* ModelDelegate<Traits>::GetAddonNode(SYS::Symbol name)
{
    AbstractModel<Traits>* delegate = GetDelegate();
    return delegate ? delegate->GetAddonNode(name) : nullptr;
}

template <class Traits> void ModelDelegate<Traits>::RenderWithColor(std::uint32_t color)
{
    if (AbstractModel<Traits>* delegate = GetDelegate())
        delegate->RenderWithColor(color);
}

template <class Traits> void ModelDelegate<Traits>::RenderHighlight(std::uint32_t color)
{
    if (AbstractModel<Traits>* delegate = GetDelegate())
        delegate->RenderHighlight(color);
}

template <class Traits> void ModelDelegate<Traits>::RenderPhysic(std::uint32_t color)
{
    if (AbstractModel<Traits>* delegate = PhysicDelegate())
        delegate->RenderPhysic(color);
}

template <class Traits> void ModelDelegate<Traits>::CollidePhysic()
{
    if (AbstractModel<Traits>* delegate = PhysicDelegate())
        delegate->CollidePhysic();
}

template <class Traits> void ModelDelegate<Traits>::ClearPhysicCollisions()
{
    if (AbstractModel<Traits>* delegate = PhysicDelegate())
        delegate->ClearPhysicCollisions();
}

template <class Traits> float ModelDelegate<Traits>::GetMass()
{
    AbstractModel<Traits>* delegate = PhysicDelegate();
    return delegate ? delegate->GetMass() : 0.0f;
}

template <class Traits> PHY::Element* ModelDelegate<Traits>::GetPhysicElement()
{
    AbstractModel<Traits>* delegate = PhysicDelegate();
    return delegate ? delegate->GetPhysicElement() : nullptr;
}

template <class Traits> PHY::Geoms::Geom* ModelDelegate<Traits>::FindGeom(const std::string& name)
{
    AbstractModel<Traits>* delegate = PhysicDelegate();
    return delegate ? delegate->FindGeom(name) : nullptr;
}

template <class Traits> void ModelDelegate<Traits>::SetPhysicPos(const SPM::V3d& position, bool relative)
{
    if (AbstractModel<Traits>* delegate = PhysicDelegate())
        delegate->SetPhysicPos(position, relative);
}

template <class Traits> void ModelDelegate<Traits>::SetPhysicAngle(const SPM::V3d& angles, bool relative)
{
    if (AbstractModel<Traits>* delegate = PhysicDelegate())
        delegate->SetPhysicAngle(angles, relative);
}

template <class Traits> void ModelDelegate<Traits>::SetPhysicMatrix(const SPM::Mtx4& matrix, bool relative)
{
    if (AbstractModel<Traits>* delegate = PhysicDelegate())
        delegate->SetPhysicMatrix(matrix, relative);
}

template <class Traits> SPM::Mtx4 ModelDelegate<Traits>::GetPhysicMatrix()
{
    AbstractModel<Traits>* delegate = PhysicDelegate();
    return delegate ? delegate->GetPhysicMatrix() : SPM::Mtx4::GetIdentity();
}

template <class Traits>
void ModelDelegate<Traits>::AdvanceAnimation(KeywordSetHolder& keywords, AttributeHolder<Traits>& attributes,
                                             AnimEventListener& listener, std::uint32_t elapsedMilliseconds)
{
    if (AbstractModel<Traits>* delegate = GetDelegate())
        delegate->AdvanceAnimation(keywords, attributes, listener, elapsedMilliseconds);
}

template <class Traits> void ModelDelegate<Traits>::SetAnimationName(const std::string& name)
{
    if (AbstractModel<Traits>* delegate = GetDelegate())
        delegate->SetAnimationName(name);
}

template <class Traits> float ModelDelegate<Traits>::GetAnimDuration()
{
    AbstractModel<Traits>* delegate = GetDelegate();
    return delegate ? delegate->GetAnimDuration() : 0.0f;
}

template <class Traits> float ModelDelegate<Traits>::GetAnimTime()
{
    AbstractModel<Traits>* delegate = GetDelegate();
    return delegate ? delegate->GetAnimTime() : 0.0f;
}

template <class Traits> std::string ModelDelegate<Traits>::GetCurrentClipName()
{
    AbstractModel<Traits>* delegate = GetDelegate();
    return delegate ? delegate->GetCurrentClipName() : std::string();
}

template <class Traits> std::string ModelDelegate<Traits>::DescribeAnimation()
{
    AbstractModel<Traits>* delegate = GetDelegate();
    return delegate ? delegate->DescribeAnimation() : std::string();
}

template <class Traits> void ModelDelegate<Traits>::GetClipNames(std::vector<std::string>& names)
{
    if (AbstractModel<Traits>* delegate = GetDelegate())
        delegate->GetClipNames(names);
}

template <class Traits> bool ModelDelegate<Traits>::ApplyKeywords(Element<Traits>& element)
{
    AbstractModel<Traits>* delegate = GetDelegate();
    return delegate && delegate->ApplyKeywords(element);
}

template <class Traits>
void ModelDelegate<Traits>::PlayEffectOnHotPoint(VFX_EffectDefinition* effect, SYS::Symbol hotPoint)
{
    if (AbstractModel<Traits>* delegate = GetDelegate())
        delegate->PlayEffectOnHotPoint(effect, hotPoint);
}

template <class Traits>
void ModelDelegate<Traits>::StopEffectOnHotPoint(VFX_EffectDefinition* effect, SYS::Symbol hotPoint)
{
    if (AbstractModel<Traits>* delegate = GetDelegate())
        delegate->StopEffectOnHotPoint(effect, hotPoint);
}

template <class Traits> void ModelDelegate<Traits>::StopAllEffects()
{
    if (AbstractModel<Traits>* delegate = GetDelegate())
        delegate->StopAllEffects();
}

template <class Traits>
void ModelDelegate<Traits>::PlayEffectOnHotPointWithAddons(VFX_EffectDefinition* effect, SYS::Symbol hotPoint)
{
    if (AbstractModel<Traits>* delegate = GetDelegate())
        delegate->PlayEffectOnHotPointWithAddons(effect, hotPoint);
}

template <class Traits>
void ModelDelegate<Traits>::StopEffectOnHotPointWithAddons(VFX_EffectDefinition* effect, SYS::Symbol hotPoint)
{
    if (AbstractModel<Traits>* delegate = GetDelegate())
        delegate->StopEffectOnHotPointWithAddons(effect, hotPoint);
}

template <class Traits> void ModelDelegate<Traits>::StopAllEffectsWithAddons()
{
    if (AbstractModel<Traits>* delegate = GetDelegate())
        delegate->StopAllEffectsWithAddons();
}

template <class Traits> CLN::Volume_ABC* ModelDelegate<Traits>::GetPickingVolume()
{
    AbstractModel<Traits>* delegate = GetDelegate();
    return delegate ? delegate->GetPickingVolume() : nullptr;
}

template <class Traits> AbstractAddon<Traits>* ModelDelegate<Traits>::FindAddon(const std::string& elementName)
{
    AbstractModel<Traits>* delegate = GetDelegate();
    return delegate ? delegate->FindAddon(elementName) : nullptr;
}

template <class Traits> void ModelDelegate<Traits>::AttachTo(Transform* transform)
{
    if (AbstractModel<Traits>* delegate = GetDelegate())
        delegate->AttachTo(transform);
}

template <class Traits> MDL::Model* ModelDelegate<Traits>::GetMDLModel()
{
    AbstractModel<Traits>* delegate = GetDelegate();
    return delegate ? delegate->GetMDLModel() : nullptr;
}

template <class Traits> AbstractModel<Traits>* ModelDelegate<Traits>::FindModelByName(const std::string& name)
{
    AbstractModel<Traits>* delegate = GetDelegate();
    if (!delegate)
        return nullptr;
    if (AbstractModel<Traits>* self = AbstractModel<Traits>::FindModelByName(name))
        return self;
    return delegate->FindModelByName(name);
}

template <class Traits> ModelUnion<Traits>::~ModelUnion()
{
    for (auto& [keywords, model] : alternatives_.alternatives)
        delete model;
    alternatives_.alternatives.clear();
    for (AbstractModel<Traits>* model : replaced_)
        delete model;
}

template <class Traits> void ModelUnion<Traits>::AddAlternative(const std::string& name, AbstractModel<Traits>* model)
{
    KeywordSet keywords;
    SplitKeywords(name, keywords);
    AbstractModel<Traits>*& slot = alternatives_.alternatives[keywords];
    if (slot && slot != model)
        replaced_.push_back(slot);
    slot = model;
}

template <class Traits> bool ModelUnion<Traits>::IsValid() const
{
    return current_ && current_->IsValid();
}

template <class Traits>
void ModelUnion<Traits>::AdvanceAnimation(KeywordSetHolder& keywords, AttributeHolder<Traits>& attributes,
                                          AnimEventListener& listener, std::uint32_t elapsedMilliseconds)
{
    if (current_)
        current_->AdvanceAnimation(keywords, attributes, listener, elapsedMilliseconds);
}

template <class Traits> std::string ModelUnion<Traits>::DescribeAnimation()
{
    return current_ ? current_->DescribeAnimation() : std::string();
}

template <class Traits> bool ModelUnion<Traits>::ApplyKeywords(Element<Traits>& element)
{
    AbstractModel<Traits>* chosen = alternatives_.Find(element.GetKeywords());
    const bool changed = chosen != current_;
    current_ = chosen;
    if (!chosen)
    {
        this->SetHasPhysic(false);
        return changed;
    }
    const bool restructured = chosen->ApplyKeywords(element);
    chosen->SetParent(this);
    if (chosen->HasPhysic())
        this->SetHasPhysic(true);
    return changed || restructured;
}

template <class Traits>
void ModelUnion<Traits>::PlayEffectOnHotPoint(VFX_EffectDefinition* effect, SYS::Symbol hotPoint)
{
    if (current_)
        current_->PlayEffectOnHotPoint(effect, hotPoint);
}

template <class Traits>
void ModelUnion<Traits>::StopEffectOnHotPoint(VFX_EffectDefinition* effect, SYS::Symbol hotPoint)
{
    if (current_)
        current_->StopEffectOnHotPoint(effect, hotPoint);
}

template <class Traits> CLN::Volume_ABC* ModelUnion<Traits>::GetPickingVolume()
{
    AbstractModel<Traits>* normal = alternatives_.defaultValue;
    return normal ? normal->GetPickingVolume() : nullptr;
}

template <class Traits> void ModelUnion<Traits>::AttachTo(Transform* transform)
{
    for (auto& [keywords, model] : alternatives_.alternatives)
        model->AttachTo(transform);
}

template <class Traits>
ModelWithPhysic<Traits>::ModelWithPhysic(ModelWithPhysicDef<Traits>* definition, AbstractModel<Traits>* inner,
                                         PHY::Element* physics)
    : definition_(definition), inner_(inner), physics_(physics)
{
}

template <class Traits> ModelWithPhysic<Traits>::~ModelWithPhysic()
{
    delete physics_;
    delete inner_;
}

template <class Traits> bool ModelWithPhysic<Traits>::IsValid() const
{
    return inner_ && inner_->IsValid();
}

template <class Traits> void ModelWithPhysic<Traits>::RenderPhysic(std::uint32_t color)
{
    if (AbstractModel<Traits>* inner = this->PhysicDelegate())
        inner->RenderPhysic(color);
    if (physics_)
        physics_->Render();
}

template <class Traits> void ModelWithPhysic<Traits>::CollidePhysic()
{
    if (AbstractModel<Traits>* inner = this->PhysicDelegate())
        inner->CollidePhysic();
    if (physics_)
        physics_->CollideWithWorld();
}

template <class Traits> void ModelWithPhysic<Traits>::ClearPhysicCollisions()
{
    if (AbstractModel<Traits>* inner = this->PhysicDelegate())
        inner->ClearPhysicCollisions();
    if (physics_)
        physics_->ClearContacts();
}

template <class Traits> float ModelWithPhysic<Traits>::GetMass()
{
    AbstractModel<Traits>* inner = this->PhysicDelegate();
    return (inner ? inner->GetMass() : 0.0f) + (physics_ ? physics_->GetMass() : 0.0f);
}

template <class Traits> PHY::Geoms::Geom* ModelWithPhysic<Traits>::FindGeom(const std::string& name)
{
    if (physics_)
        if (PHY::Geoms::Geom* geom = physics_->FindGeom(name))
            return geom;
    AbstractModel<Traits>* inner = this->PhysicDelegate();
    return inner ? inner->FindGeom(name) : nullptr;
}

template <class Traits>
void ModelWithPhysic<Traits>::ForwardToInner(const std::function<void(AbstractModel<Traits>&)>& operation)
{
    if (AbstractModel<Traits>* inner = this->PhysicDelegate())
        operation(*inner);
}

template <class Traits> void ModelWithPhysic<Traits>::SetPhysicPos(const SPM::V3d& position, bool relative)
{
    if (physics_)
    {
        SPM::V3d offset = SPM::V3d::GetZero();
        if (relative && inner_ && this->GetMDLModel())
            offset = this->GetMatrix().pos;
        SPM::Mtx4 matrix = physics_->GetMatrix();
        matrix.pos = position + offset;
        physics_->SetMatrix(matrix);
    }
    ForwardToInner([&](AbstractModel<Traits>& inner) { inner.SetPhysicPos(position, relative); });
}

template <class Traits> void ModelWithPhysic<Traits>::SetPhysicAngle(const SPM::V3d& angles, bool relative)
{
    if (physics_)
    {
        SPM::V3d base = SPM::V3d::GetZero();
        if (relative && inner_ && this->GetMDLModel())
            this->GetMatrix().rot.GetPitchYawRoll(&base.x, &base.y, &base.z);
        SPM::Mtx4 matrix = physics_->GetMatrix();
        matrix.rot.SetPitchYawRoll(angles.x + base.x, angles.y + base.y, angles.z + base.z);
        physics_->SetMatrix(matrix);
    }
    ForwardToInner([&](AbstractModel<Traits>& inner) { inner.SetPhysicAngle(angles, relative); });
}

template <class Traits> void ModelWithPhysic<Traits>::SetPhysicMatrix(const SPM::Mtx4& matrix, bool relative)
{
    if (physics_)
        physics_->SetMatrix(relative ? matrix * this->GetMatrix() : matrix);
    ForwardToInner([&](AbstractModel<Traits>& inner) { inner.SetPhysicMatrix(matrix, relative); });
}

template <class Traits> SPM::Mtx4 ModelWithPhysic<Traits>::GetPhysicMatrix()
{
    if (!physics_)
        return SPM::Mtx4::GetIdentity();
    physics_->UpdateMatrix();
    return physics_->GetMatrix();
}
} // namespace LSD

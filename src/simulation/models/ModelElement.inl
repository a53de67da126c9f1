#pragma once

#include "core/LUA/LiveObjects.h"
#include "math/CLN/Segment.h"
#include "model/EditableMesh.h"
#include "simulation/models/AbstractModel.h"
#include "simulation/models/GroundShaderName.h"
#include "simulation/models/ModelElement.h"

#include <cmath>
#include <map>

namespace LSD
{
namespace Detail
{
template <class Traits> std::map<const Element<Traits>*, ModelElement<Traits>*>& ModelElements()
{
    static std::map<const Element<Traits>*, ModelElement<Traits>*> adapters;
    return adapters;
}

} // namespace Detail

template <class Traits> ModelElement<Traits>& ModelElement<Traits>::Of(Element<Traits>& element)
{
    ModelElement*& adapter = Detail::ModelElements<Traits>()[&element];
    if (!adapter)
        adapter = new ModelElement(element);
    return *adapter;
}

template <class Traits> ModelElement<Traits>::ModelElement(Element<Traits>& element) : element_(element)
{
    element_.Watch(*this);
    LUA::LiveObjects::Add(static_cast<MDL::Model_ABC*>(this), LUA::TypeTagOf<MDL::Model_ABC>());
}

template <class Traits> ModelElement<Traits>::~ModelElement()
{
    LUA::LiveObjects::Remove(static_cast<MDL::Model_ABC*>(this));
    Detail::ModelElements<Traits>().erase(&element_);
}

template <class Traits> void ModelElement<Traits>::OnElementDestroyed(Element<Traits>& /*element*/)
{
    delete this;
}

template <class Traits> void ModelElement<Traits>::SetAnimation(const MDL::ClipDescriptor& descriptor)
{
    SetAnimationByName(descriptor.GetName());
}

template <class Traits> void ModelElement<Traits>::SetAnimationByName(const SYS::Symbol& name)
{
    if (AbstractModel<Traits>* model = element_.GetModel())
        model->SetAnimationByName(name);
}

template <class Traits> CLN::Volume_ABC* ModelElement<Traits>::GetBoundingVolume()
{
    element_.UpdateKeywords();
    AbstractModel<Traits>* model = element_.GetModel();
    if (!model)
        return nullptr;
    if (model->ApplyKeywords(element_))
        model->AttachTo(&element_.GetTransform());
    return model->GetBoundingVolume();
}

template <class Traits> void ModelElement<Traits>::UpdateAnimation(float seconds)
{
    element_.UpdateKeywords();
    AbstractModel<Traits>* model = element_.GetModel();
    if (!model)
        return;
    const bool changed = model->ApplyKeywords(element_);
    const float milliseconds = seconds * 1000.0f;
    // A negative or NaN time advances nothing rather than wrap the unsigned clock.
    const std::uint32_t elapsed = milliseconds > 0.0f ? std::uint32_t(milliseconds) : 0u;
    model->AdvanceAnimation(element_, element_, element_, elapsed);
    if (changed)
        model->AttachTo(&element_.GetTransform());
}

template <class Traits> void ModelElement<Traits>::Render()
{
    element_.Render();
}

template <class Traits> void ModelElement<Traits>::UpdateWorldMatrix()
{
    if (AbstractModel<Traits>* model = element_.GetModel())
        model->UpdateWorldMatrix();
}

template <class Traits> void ModelElement<Traits>::SetMatrix(const SPM::Mtx4& matrix)
{
    element_.SetMatrix(matrix);
}

template <class Traits> const SPM::Mtx4& ModelElement<Traits>::GetMatrix() const
{
    return element_.GetMatrix();
}

template <class Traits> CLN::Volume_ABC* ModelLevel<Traits>::GetBoundingVolume()
{
    return const_cast<CLN::AABox*>(&level_.GetBounds());
}

template <class Traits> void ModelLevel<Traits>::SetMatrix(const SPM::Mtx4& matrix)
{
    for (auto* agent : level_.GetAgents())
        agent->SetMatrix(matrix);
    for (auto* object : level_.GetObjects())
        object->SetMatrix(matrix);
}

template <class Traits>
std::string GetGroundShaderName(const SPM::V3d& direction, Element<Traits>* element, const SPM::V3d& origin)
{
    AbstractModel<Traits>* model = element ? element->GetModel() : nullptr;
    if (!model || !model->IsValid())
        return "Nothing";
    return GroundShaderName(model->GetCollisionMesh(), origin, direction);
}

template <class Traits>
Element<Traits>* PickElementUnderMouse(Element<Traits>* candidate, const CLN::Segment& mouseRay,
                                       const std::function<Element<Traits>*(const SPM::V3d&)>& cellAt)
{
    if (!candidate)
        return nullptr;
    if (candidate->HasNonZeroAttribute(SYS::Symbol("IsBuilding")))
    {
        AbstractModel<Traits>* model = candidate->GetModel();
        if (!model || !model->IsValid())
            return nullptr;
        // One for the process, made with the first building picked.
        static MDL::Collider pickingCollider;
        if (!pickingCollider.Collide(mouseRay, model->GetCollisionMesh()))
            return nullptr;
        return cellAt(mouseRay.Origin + mouseRay.Direction * pickingCollider.GetHits().front().Distance);
    }
    return candidate->HasNonZeroAttribute(SYS::Symbol("CanBePointed")) ? candidate : nullptr;
}
} // namespace LSD

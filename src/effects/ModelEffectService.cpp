/*
 * Answers model requests through singletons: definitions come from the definition handler by name,
 * and played effects are looked up in the effect handler by id. While a handler is missing or an
 * id is not found, each call returns -1, null, false or an empty connection, or does nothing.
 */
#include "effects/ModelEffectService.h"

#include "effects/EffectDefinition.h"
#include "effects/EffectDefinitionHandler.h"
#include "effects/EffectHandler.h"

namespace VFX
{
namespace
{
VFX_EffectElt* FindElement(VFX::EffectId id)
{
    const VFX_EffectHandler* handler = VFX_EffectHandler::InstancePointer();
    return handler ? handler->FindEffect(id) : nullptr;
}
} // namespace

ModelEffectService& ModelEffectService::Get()
{
    // The service is built on the first call.
    static ModelEffectService service;
    return service;
}

VFX_EffectDefinition* ModelEffectService::GetDefinitionByName(const std::string& name)
{
    EffectDefinitionHandler* handler = EffectDefinitionHandler::InstancePointer();
    return handler ? handler->GetDefinition(name) : nullptr;
}

VFX::EffectId ModelEffectService::Play(VFX_EffectDefinition* definition, SPM::TNode* parent)
{
    if (!definition)
        return -1;
    VFX_EffectElt* element = definition->Play(nullptr);
    if (!element)
        return -1;
    if (parent)
    {
        // The node is detached from any earlier parent before it takes the new one, so it is not
        // left among the old parent's children.
        if (SPM::TNode* previous = element->node.GetParent())
            previous->RemoveChild(&element->node);
        element->node.SetParent(parent);
    }
    return element->id;
}

boost::signals2::connection ModelEffectService::ConnectEffectEnded(VFX::EffectId id, const EndedSignal::slot_type& slot)
{
    VFX_EffectElt* element = FindElement(id);
    // An unknown id gives a default connection that is linked to no slot.
    return element ? element->ConnectEnded(slot) : boost::signals2::connection();
}

bool ModelEffectService::Find(VFX::EffectId id) const
{
    return FindElement(id) != nullptr;
}

void ModelEffectService::Stop(VFX::EffectId id)
{
    // This is a gentle stop: the effect is not cut off at once.
    if (VFX_EffectElt* element = FindElement(id))
        element->Stop(false);
}

void ModelEffectService::Unlink(VFX::EffectId id)
{
    VFX_EffectElt* element = FindElement(id);
    // Detaching leaves the effect playing; Release, not this, calls the handler's ReleaseEffect.
    if (element && element->node.GetParent())
        element->node.GetParent()->RemoveChild(&element->node);
}

void ModelEffectService::Release(VFX::EffectId id)
{
    if (VFX_EffectHandler* handler = VFX_EffectHandler::InstancePointer())
        handler->ReleaseEffect(id);
}
} // namespace VFX

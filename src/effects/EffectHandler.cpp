/*
 * Keeps a fixed pool of effect elements split between a free list and a playing list.
 * AcquireElement moves an element from free to playing, and ReleaseElement moves it back, finishes
 * it and drops its end listeners. Update advances each playing element once per call and releases
 * the ended or stopped ones after its loop. Ids come from TakeNextId, a counter on the low 16 bits
 * that skips -1 and ids still in play, and Shutdown finishes and deletes every element.
 */
#include "effects/EffectHandler.h"

#include "effects/EffectDefinition.h"
#include "effects/EffectDefinitionHandler.h"

#include <algorithm>

VFX_EffectHandler::VFX_EffectHandler()
{
    free_.reserve(100);
    playing_.reserve(100);
}

VFX_EffectHandler::~VFX_EffectHandler()
{
    for (VFX_EffectElt* element : playing_)
        delete element;
    DeleteFree();
}

VFX_EffectHandler& VFX_EffectHandler::Get()
{
    if (VFX_EffectHandler* handler = InstancePointer())
        return *handler;
    return Instance();
}

bool VFX_EffectHandler::Initialize(uint32_t count)
{
    VFX_EffectHandler& handler = Instance();
    handler.playing_.clear();
    handler.CreateEffectPool(&handler.defaultCreator_, count);
    return true;
}

void VFX_EffectHandler::Shutdown(VFX_EffectHandler* handler)
{
    if (!handler)
        return;
    if (VFX::EffectDefinitionHandler* definitions = VFX::EffectDefinitionHandler::InstancePointer())
        definitions->StopAllInstances();
    // All playing elements are finished in one pass before the deleting pass starts.
    for (VFX_EffectElt* element : handler->playing_)
        element->Finish();
    // Finished elements go with the pool: nothing else holds them.
    for (VFX_EffectElt* element : handler->playing_)
        delete element;
    handler->playing_.clear();
    handler->DeleteFree();
    // Gives back the reference taken by Initialize through Instance().
    Release();
}

void VFX_EffectHandler::DeleteFree()
{
    for (VFX_EffectElt* element : free_)
        delete element;
    free_.clear();
}

void VFX_EffectHandler::CreateEffectPool(VFX_EffectCreator* creator, uint32_t count)
{
    // Only the free elements are replaced; playing ones stay and still count against the new
    // poolSize_ in AcquireElement.
    DeleteFree();
    creator_ = creator;
    poolSize_ = count;
    free_.reserve(count);
    playing_.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        VFX_EffectElt* element = creator->Create();
        // A null from the creator stops the filling, so the free list may hold fewer than count
        // elements.
        if (!element)
            break;
        // Each new element starts idle.
        element->Reset();
        free_.push_back(element);
    }
}

void VFX_EffectHandler::Update(uint32_t elapsed)
{
    toRelease_.clear();
    // Size is taken once, so elements acquired during the loop wait for the next update; the
    // second bound guards against the list shrinking meanwhile.
    const size_t count = playing_.size();
    for (size_t i = 0; i < count && i < playing_.size(); ++i)
    {
        VFX_EffectElt* element = playing_[i];
        // A null from Update means the effect ended. Definition-played elements are only asked to
        // stop, and their definition keeps the instance until it is released.
        if (element->GetState() != VFX_EffectElt::kStopped && !element->Update(float(elapsed)))
        {
            if (element->flags & VFX_EffectElt::kFromDefinition)
                StopEffect(element->id, false);
            else
                toRelease_.push_back(element);
        }
        // A stopped element goes back to the pool at the next update.
        if (element->GetState() == VFX_EffectElt::kStopped)
            toRelease_.push_back(element);
    }
    // Releasing happens after the loop because ReleaseElement swaps entries of playing_, which
    // would move elements under the loop's index.
    for (VFX_EffectElt* element : toRelease_)
        ReleaseElement(element);
    toRelease_.clear();
}

VFX_EffectElt* VFX_EffectHandler::FindEffect(VFX::EffectId id) const
{
    const auto found = std::find_if(playing_.begin(), playing_.end(),
                                    [id](const VFX_EffectElt* element) { return element->id == id; });
    return found != playing_.end() ? *found : nullptr;
}

void VFX_EffectHandler::ConnectEffectEnded(VFX::EffectId id, const VFX_EffectElt::EndSignal::slot_type& slot)
{
    if (VFX_EffectElt* element = FindEffect(id))
        element->ConnectEnded(slot);
}

void VFX_EffectHandler::StopEffect(VFX::EffectId id, bool atOnce)
{
    if (VFX_EffectElt* element = FindEffect(id))
        element->Stop(atOnce);
}

void VFX_EffectHandler::ReleaseEffect(VFX::EffectId id)
{
    if (VFX_EffectElt* element = FindEffect(id))
        ReleaseElement(element);
}

VFX_EffectElt* VFX_EffectHandler::AcquireElement()
{
    // Null when the playing count has reached poolSize_ or no free element is left.
    if (playing_.size() >= poolSize_ || free_.empty())
        return nullptr;
    VFX_EffectElt* element = free_.back();
    free_.pop_back();
    playing_.push_back(element);
    return element;
}

void VFX_EffectHandler::ReleaseElement(VFX_EffectElt* element)
{
    // The definition forgets the instance before the element is finished.
    if (VFX_EffectDefinition* definition = element->GetDefinition())
        definition->ForgetInstance(element->id);
    const auto found = std::find(playing_.begin(), playing_.end(), element);
    const bool wasPlaying = found != playing_.end();
    if (wasPlaying)
    {
        *found = playing_.back();
        playing_.pop_back();
        free_.push_back(element);
    }
    element->Finish();
    // Listeners of an earlier play never hear of the element's next play.
    element->DisconnectEnded();
}

VFX::EffectId VFX_EffectHandler::TakeNextId()
{
    // A pool holds fewer elements than there are ids, so a free one comes within one wrap.
    VFX::EffectId id = nextId_;
    // At most 65536 tries. Example: with nextId_ 5 and id 5 still playing, 5 is skipped, 6 is
    // returned, and nextId_ becomes 7.
    for (uint32_t tries = 0; tries <= 0xFFFFu; ++tries)
    {
        id = nextId_;
        nextId_ = VFX::EffectId(uint16_t(nextId_) + 1);
        if (id != -1 && !FindEffect(id))
            break;
    }
    return id;
}

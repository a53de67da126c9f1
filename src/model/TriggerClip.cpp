/*
 * Plays visual effects at set delays of an animation. LoadFromAnimFile turns an animation file's
 * trigger slots into visual-effect elements, each with an effect definition and a hot point name.
 * Attach connects each element's play and stop signals to the model's effect player. Evaluate then
 * fires each element whose delay the clip time has just crossed. The clip owns its elements: it
 * clones them when copied and deletes them when destroyed.
 */
#include "model/TriggerClip.h"

#include "model/AnimFile.h"
#include "model/BodyEffects.h"
#include "model/EffectPlayer.h"
#include "model/EffectService.h"
#include "model/Model.h"

#include <algorithm>
#include <boost/bind/bind.hpp>

namespace MDL
{

TriggerVisualEffectElt::TriggerVisualEffectElt(const TriggerVisualEffectElt& other)
    : TriggerElt(other), Definition(other.Definition), HookName(other.HookName)
{
}

bool TriggerVisualEffectElt::Init(const std::string& effectName, const std::string& hotPointName)
{
    FX = SYS::Symbol(effectName);
    EffectService* service = GetEffectService();
    // Without an effect service the definition is null and Init fails, with FX already set.
    Definition = service ? service->GetDefinitionByName(effectName) : nullptr;
    if (!Definition)
        return false;
    HookName = SYS::Symbol(hotPointName);
    return true;
}

void TriggerVisualEffectElt::ResolveDefinition()
{
    EffectService* service = GetEffectService();
    if (!service)
        return;
    const std::string& name = FX.GetString();
    Definition = service->GetDefinitionByName(name);
    if (!Definition)
        Definition = service->GetDefinitionByName("src/" + name + ".vfa");
}

void TriggerVisualEffectElt::Attach(Model* model)
{
    if (model)
        ConnectPlayer(model->GetEffectPlayer());
}

void TriggerVisualEffectElt::ConnectPlayer(EffectPlayer& player)
{
    using namespace boost::placeholders;
    // Each call adds connections, so attaching twice makes each fire reach the player twice.
    PlaySignal.connect(boost::bind(&EffectPlayer::Play, &player, _1, _2));
    StopSignal.connect(boost::bind(&EffectPlayer::StopOnHotPoint, &player, _1, _2));
}

TriggerClip::TriggerClip(const TriggerClip& other) : AbstractClip(other), Duration(other.Duration), Loop(other.Loop)
{
    for (const TriggerElt* element : other.Triggers)
        Triggers.push_back(element->Clone());
}

TriggerClip::~TriggerClip()
{
    for (TriggerElt* element : Triggers)
        delete element;
}

void TriggerClip::Attach(Model* model)
{
    for (TriggerElt* element : Triggers)
        element->Attach(model);
}

void TriggerClip::Evaluate()
{
    // An unchanged time is skipped. LastEvaluatedTime moves only after every element has been
    // checked, because CheckTrigger reads it.
    if (CurrentTime == LastEvaluatedTime)
        return;
    for (TriggerElt* element : Triggers)
        CheckTrigger(*element);
    LastEvaluatedTime = CurrentTime;
}

void TriggerClip::Stop()
{
    for (TriggerElt* element : Triggers)
        element->Stop();
}

TriggerClip* TriggerClip::LoadFromAnimFile(const std::string& path, const BodyEffects& effects)
{
    AnimFile file;
    AnimFile::Header header;
    if (!file.Open(path) || !file.OpenData() || !file.ReadHeader(header))
        return nullptr;
    auto* clip = new TriggerClip;
    for (const AnimFile::TriggerSlot& slot : header.Triggers)
    {
        // Slots with a negative effect index are skipped, as are slots whose effect Init cannot
        // find.
        if (slot.EffectIndex < 0)
            continue;
        auto* element = new TriggerVisualEffectElt;
        if (!element->Init(effects.GetEffectName(slot.EffectIndex), effects.GetHotPointName(slot.HookIndex & 0x7f)))
        {
            delete element;
            continue;
        }
        // Slot delays are in milliseconds, so 250 becomes 0.25 seconds.
        element->Delay = slot.DelayMs * 0.001f;
        clip->AddTrigger(element);
    }
    // A clip with no triggers is deleted, and the caller gets null.
    if (clip->Triggers.empty())
    {
        delete clip;
        return nullptr;
    }
    return clip;
}

void TriggerClip::AddTrigger(TriggerElt* element)
{
    Triggers.push_back(element);
    // Keeping the duration at the latest delay makes one cycle span every trigger.
    Duration = std::max(Duration, element->GetDelay());
}

// Fires when the delay lies in [previous, current) of this evaluation, the
// previous time moved a cycle back when the time wrapped.
void TriggerClip::CheckTrigger(TriggerElt& element) const
{
    // Take a duration of 2, a previous clip time of 1.8 and a current one of 0.1: the time has
    // wrapped. Previous becomes -0.2, and a delay of 1.9, being above current, moves to -0.1, so
    // it fires, as does a delay of 0.05.
    float previous = ClipTime(LastEvaluatedTime, Duration, Loop);
    const float current = ClipTime(CurrentTime, Duration, Loop);
    if (current < previous)
        previous -= Duration;
    float delay = element.GetDelay();
    if (delay > current)
        delay -= Duration;
    // The interval is half-open, so a delay equal to the current time fires on the next evaluation
    // rather than on two of them.
    if (previous <= delay && delay < current)
        element.Fire();
}

} // namespace MDL

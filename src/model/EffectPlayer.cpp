/*
 * Starts visual effects through the installed EffectService and tracks each one by its
 * (definition, hot point) pair in playing_. When asked to stop, it moves entries to stopping_ and
 * asks the service to stop them. When an effect ends, the service signals Stop, which unlinks it
 * and forgets the entry. Destruction releases every tracked id.
 */
#include "model/EffectPlayer.h"

#include "core/SYS/Report.h"

#include <boost/bind/bind.hpp>
#include <vector>

namespace MDL
{

EffectPlayer::~EffectPlayer()
{
    // Ids are gathered before the maps are emptied, since Release may re-enter Stop.
    std::vector<VFX::EffectId> ids;
    for (const Effects* effects : {&playing_, &stopping_})
        for (const auto& entry : *effects)
            ids.push_back(entry.second);
    // Emptied first: a release that ends an effect at once calls back into Stop.
    playing_.clear();
    stopping_.clear();
    if (EffectService* service = GetEffectService())
        for (const VFX::EffectId id : ids)
            service->Release(id);
}

void EffectPlayer::Play(VFX_EffectDefinition* definition, const SYS::Symbol& hotPoint)
{
    const Pair pair(definition, hotPoint);
    // A pair plays at most once at a time.
    if (playing_.count(pair) > 0)
        return;
    EffectService* service = GetEffectService();
    if (definition && service)
    {
        // With no owner, or no node for the hot point, the effect gets a null parent.
        SPM::TNode* node = owner_ ? owner_->GetNode(hotPoint) : nullptr;
        const VFX::EffectId id = service->Play(definition, node);
        if (id != -1)
        {
            playing_.emplace(pair, id);
            // The slot carries the pair and the id, so Stop can find this exact entry when the
            // effect ends.
            service->ConnectEffectEnded(id, EffectService::EndedSignal::slot_type(&EffectPlayer::Stop, this, pair, id));
            return;
        }
    }
    // Also reached when the definition is null or no service is installed.
    SYS::Report(SYS::Error, 0, "EffecPlayer::Play could not start its effect");
}

void EffectPlayer::StopOnHotPoint(VFX_EffectDefinition* definition, const SYS::Symbol& hotPoint)
{
    MoveToStopping(Pair(definition, hotPoint));
}

void EffectPlayer::StopAll()
{
    // Each turn erases every entry of the first pair, so the loop ends.
    while (!playing_.empty())
        MoveToStopping(playing_.begin()->first);
}

void EffectPlayer::MoveToStopping(const Pair& pair)
{
    EffectService* service = GetEffectService();
    const auto range = playing_.equal_range(pair);
    for (auto it = range.first; it != range.second; ++it)
    {
        // The entry moves to stopping_ even when the service no longer knows its id.
        if (service && service->Find(it->second))
            service->Stop(it->second);
        stopping_.emplace(pair, it->second);
    }
    playing_.erase(range.first, range.second);
}

void EffectPlayer::Stop(const Pair& pair, VFX::EffectId id)
{
    const auto range = stopping_.equal_range(pair);
    auto entry = range.first;
    // Scans the pair's stopping entries for the one with this id.
    while (entry != range.second && entry->second != id)
        ++entry;
    // An effect that ends while still in playing_ is ignored here and stays there.
    if (entry == range.second)
        return;
    EffectService* service = GetEffectService();
    if (service && service->Find(id))
    {
        service->Stop(id);
        service->Unlink(id);
    }
    else
    {
        SYS::Report(SYS::Error, 0, "EffecPlayer::Stop did not found its effect");
    }
    stopping_.erase(entry);
}

} // namespace MDL

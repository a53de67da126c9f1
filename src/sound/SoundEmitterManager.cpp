/*
 * Keeps the emitter groups in a name-keyed map of owned pointers and fans operations out over
 * them. Every group-wide pass goes through ForEachGroup, which walks the map in name order;
 * filters then pick 2D groups (listener position and velocity) or music against non-music groups
 * (volume and stopping). Emitter-wide passes nest a walk of each group's emitter list inside the
 * group walk. Groups start at the sound manager's sound volume when one exists, and ReleaseAll is
 * the only place here that deletes them.
 */
#include "sound/SoundEmitterManager.h"

#include "math/SPM/V3d.h"
#include "sound/SoundEmitter.h"
#include "sound/SoundEmitterGroup.h"
#include "sound/SoundManager.h"

namespace SND
{
SoundEmitterGroup* SoundEmitterManager::CreateGroup(const std::string& name)
{
    auto* group = new SoundEmitterGroup(name);
    // Without a sound manager the group keeps its default volume of 1; with one, even a group
    // later made a music group starts at the sound volume.
    if (const SoundManager* manager = SoundManager::InstancePointer())
        group->SetVolume(manager->soundVolume);
    // A group replaced under its name stays alive for whoever still holds it.
    groups_[name] = group;
    return group;
}

SoundEmitterGroup* SoundEmitterManager::FindGroup(const std::string& name) const
{
    const auto found = groups_.find(name);
    return found == groups_.end() ? nullptr : found->second;
}

SoundEmitterGroup* SoundEmitterManager::GetOrCreateGroup(const std::string& name)
{
    SoundEmitterGroup* group = FindGroup(name);
    return group ? group : CreateGroup(name);
}

void SoundEmitterManager::ReleaseAll()
{
    // Deleting a group destroys its emitters, so any group or emitter pointer handed out earlier
    // dangles after this loop.
    for (auto& entry : groups_)
        delete entry.second;
    // Emptied after the deletes so the map never keeps a pointer to a freed group.
    groups_.clear();
}

void SoundEmitterManager::ForEachGroup(const std::function<void(SoundEmitterGroup&)>& operation)
{
    for (auto& entry : groups_)
        operation(*entry.second);
}

void SoundEmitterManager::SetPositionOf2DGroups(const SPM::V3d& position)
{
    ForEachGroup(
        [&](SoundEmitterGroup& group)
        {
            if (group.Is2D())
                group.SetPosition(position);
        });
}

void SoundEmitterManager::SetVelocityOf2DGroups(const SPM::V3d& velocity)
{
    ForEachGroup(
        [&](SoundEmitterGroup& group)
        {
            if (group.Is2D())
                group.SetVelocity(velocity);
        });
}

void SoundEmitterManager::ForEachEmitter(const std::function<void(SoundEmitter&)>& operation)
{
    ForEachGroup(
        [&](SoundEmitterGroup& group)
        {
            for (SoundEmitter* emitter : group.GetEmitters())
                operation(*emitter);
        });
}

void SoundEmitterManager::StopAll()
{
    ForEachEmitter([](SoundEmitter& emitter) { emitter.Stop(); });
}

void SoundEmitterManager::StopMusics()
{
    ForEachGroup(
        [](SoundEmitterGroup& group)
        {
            if (group.IsMusic())
                group.StopAll();
        });
    ForEachGroup([](SoundEmitterGroup& group) { group.StopAll(); });
}

// Takes a group member such as SetVolume; SoundManager passes the music volume through here to
// reach only the music groups.
void SoundEmitterManager::SetOnMusicGroups(void (SoundEmitterGroup::*operation)(float), float value)
{
    ForEachGroup(
        [&](SoundEmitterGroup& group)
        {
            if (group.IsMusic())
                (group.*operation)(value);
        });
}

void SoundEmitterManager::SetOnSoundGroups(void (SoundEmitterGroup::*operation)(float), float value)
{
    ForEachGroup(
        [&](SoundEmitterGroup& group)
        {
            if (!group.IsMusic())
                (group.*operation)(value);
        });
}

// The argument-free form, used to call StopAll on every group that is not a music group.
void SoundEmitterManager::CallOnSoundGroups(void (SoundEmitterGroup::*operation)())
{
    ForEachGroup(
        [&](SoundEmitterGroup& group)
        {
            if (!group.IsMusic())
                (group.*operation)();
        });
}
} // namespace SND

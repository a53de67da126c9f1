#pragma once

#include <functional>
#include <map>
#include <string>

namespace SPM
{
struct V3d;
}

namespace SND
{
class SoundEmitter;
class SoundEmitterGroup;

// The emitter groups by name (case-sensitive), and what applies to whole
// categories of them: music groups follow the music switch and volume, all
// others the sound switch and volume.
class SoundEmitterManager
{
public:
    using GroupMap = std::map<std::string, SoundEmitterGroup*>;

    SoundEmitterManager() = default;
    ~SoundEmitterManager() { ReleaseAll(); }
    SoundEmitterManager(const SoundEmitterManager&) = delete;
    SoundEmitterManager& operator=(const SoundEmitterManager&) = delete;

    // A new group at the manager's sound volume, stored under its name.
    SoundEmitterGroup* CreateGroup(const std::string& name);
    // The group of that name, null when there is none.
    SoundEmitterGroup* FindGroup(const std::string& name) const;
    // The group of that name, created when missing.
    SoundEmitterGroup* GetOrCreateGroup(const std::string& name);
    // Destroys every group and so every emitter.
    void ReleaseAll();

    void SetPositionOf2DGroups(const SPM::V3d& position);
    void SetVelocityOf2DGroups(const SPM::V3d& velocity);
    void StopAll();
    void ForEachEmitter(const std::function<void(SoundEmitter&)>& operation);
    // Stops the music groups' emitters, then every group's.
    void StopMusics();
    void SetOnMusicGroups(void (SoundEmitterGroup::*operation)(float), float value);
    void SetOnSoundGroups(void (SoundEmitterGroup::*operation)(float), float value);
    void CallOnSoundGroups(void (SoundEmitterGroup::*operation)());

    const GroupMap& GetGroups() const { return groups_; }

private:
    void ForEachGroup(const std::function<void(SoundEmitterGroup&)>& operation);

    GroupMap groups_;
};
} // namespace SND

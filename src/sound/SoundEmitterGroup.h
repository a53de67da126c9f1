#pragma once

#include <cfloat>
#include <cstdint>
#include <string>
#include <vector>

namespace SPM
{
struct V3d;
}

namespace SND
{
class SoundEmitter;

// A named set of emitters sharing distances, volume, category and a limit on
// their number. Its emitters are kept in creation order, so that trimming and
// stealing pick the same emitters on every run.
class SoundEmitterGroup
{
public:
    explicit SoundEmitterGroup(const std::string& name) : name_(name) {}
    // Destroys every emitter of the group.
    ~SoundEmitterGroup();
    SoundEmitterGroup(const SoundEmitterGroup&) = delete;
    SoundEmitterGroup& operator=(const SoundEmitterGroup&) = delete;

    // The group's own flag and the manager's music or sound switch.
    bool IsEnabled() const;
    // A free emitter, else a new one while under the limit, else (stealing) the
    // one that started earliest; null when none can be had.
    SoundEmitter* GetEmitter(bool steal);
    // Destroys the emitters beyond the first n (0: no limit, none destroyed).
    void SetMaxSounds(uint32_t count);
    // Every emitter takes the listener's position and velocity.
    void Set2D(bool twoD);
    void SetReferenceDistance(float distance);
    void SetMaxDistance(float distance);
    void SetRolloff(float rolloff);
    // A rolloff under which the inverse-distance gain falls to 1/50 at distance.
    void SetAttenuationDistance(float distance);
    // "music" makes it a music group, at the manager's music volume.
    void SetCategory(const std::string& category);
    // Also sets every emitter's own volume to the value.
    void SetVolume(float volume);
    void SetPosition(const SPM::V3d& position);
    void SetVelocity(const SPM::V3d& velocity);
    void StopAll();

    const std::string& GetName() const { return name_; }
    bool IsMusic() const;
    bool Is2D() const { return twoD_; }
    uint32_t GetMaxSounds() const { return maxSounds_; }
    float GetReferenceDistance() const { return referenceDistance_; }
    float GetMaxDistance() const { return maxDistance_; }
    float GetRolloff() const { return rolloff_; }
    const std::string& GetCategory() const { return category_; }
    float GetVolume() const { return volume_; }
    const std::vector<SoundEmitter*>& GetEmitters() const { return emitters_; }

    // No operation of the sound subsystem clears it.
    bool enabled = true;

private:
    SoundEmitter* CreateEmitter();
    template <class Apply> void ForEachSource(Apply apply);

    std::string name_;
    uint32_t maxSounds_ = 1;
    float referenceDistance_ = 1.0f;
    float maxDistance_ = FLT_MAX;
    float rolloff_ = 1.0f;
    bool twoD_ = true;
    std::string category_;
    float volume_ = 1.0f;
    std::vector<SoundEmitter*> emitters_;
};
} // namespace SND

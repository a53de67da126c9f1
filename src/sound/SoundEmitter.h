#pragma once

#include <AL/al.h>
#include <cstdint>
#include <gc/gc_cpp.h>
#include <string>

struct lua_State;
namespace LuaPlus
{
class LuaObject;
}

namespace SND
{
class SoundBuffer_ABC;
class SoundEmitterGroup;

// One OpenAL source and the buffer bound to it. Emitters belong to their group,
// which makes and destroys them. Gain rule: AL_GAIN = own volume x group volume
// x the bound buffer's gain (1 without buffer).
class SoundEmitter : public gc_cleanup
{
public:
    explicit SoundEmitter(SoundEmitterGroup* group);
    // Script tables still holding the emitter raise an error from now on.
    ~SoundEmitter() override;

    // Stops and unbinds the bound buffer, then binds the new one (or none).
    void SetBuffer(SoundBuffer_ABC* buffer);
    void SetVolume(float volume);
    void SetPitch(float pitch);
    void Play();
    void Pause();
    void Rewind();
    void Stop();
    bool IsPlaying() const { return HasSourceState(AL_PLAYING); }
    bool IsStopped() const { return HasSourceState(AL_STOPPED); }
    bool IsPaused() const { return HasSourceState(AL_PAUSED); }
    // Nothing to play, or done playing: the group may hand it out again.
    bool IsFree() const;
    // The buffer of that name, or the silent fallback buffer.
    void SetSound(const std::string& name);
    void PlaySound(const std::string& name);
    std::string GetSoundName() const;
    float GetPlayTime() const;
    void SetPlayTime(float seconds);
    // The group no longer hands the emitter out as free; it may still be stolen.
    void Reserve() { free = false; }
    void PauseForDeactivation();
    void ResumeAfterDeactivation();

    // Fills table with "__object" and the emitter's Lua methods.
    void RegisterLuaMethods(const LuaPlus::LuaObject& table);
    // Pushes a new table of the emitter's Lua methods, or nil without emitter; 1.
    static int PushLuaTable(lua_State* state, SoundEmitter* emitter);

    SoundEmitterGroup* GetGroup() const { return group_; }
    // Other subsystems place and test the source themselves.
    ALuint GetSource() const { return source_; }
    SoundBuffer_ABC* GetBuffer() const { return buffer_; }
    bool HasValidSource() const;
    // A valid source in an enabled group.
    bool IsPlayable() const;
    float GetVolume() const { return volume_; }
    // Game time in milliseconds of the last Play that reached the buffer.
    uint32_t GetStartTime() const { return startTime_; }
    // Recomputes AL_GAIN by the gain rule.
    void ApplyGain();
    // Stops the source and takes every buffer off it, queued or bound; for streams.
    void ClearSource();

    // Cleared by a holder that reserves the emitter; only holders set it back.
    bool free = true;

private:
    bool HasSourceState(ALint state) const;
    int LuaGetSound(lua_State* state);

    SoundEmitterGroup* group_;
    ALuint source_ = 0;
    SoundBuffer_ABC* buffer_ = nullptr;
    uint32_t startTime_ = 0;
    float volume_ = 1.0f;
    bool pausedByDeactivation_ = false;
};
} // namespace SND

/*
 * Wraps one OpenAL source: creation resets it to a neutral state, and every play control goes
 * through the bound buffer so a buffer can act per emitter. Most methods take the stream lock, so
 * these changes do not interleave with other work done under the same lock. AL_GAIN is recomputed
 * whenever the volume or the buffer changes, and Lua scripts reach the emitter through a table of
 * registered methods.
 */
#include "sound/SoundEmitter.h"

#include "core/LUA/Binding.h"
#include "core/SYS/Clock.h"
#include "sound/SoundBuffer.h"
#include "sound/SoundEmitterGroup.h"
#include "sound/SoundManager.h"

#include <cfloat>

namespace SND
{
SoundEmitter::SoundEmitter(SoundEmitterGroup* group) : group_(group)
{
    // Clears any earlier error so the check after alGenSources sees only its own.
    alGetError();
    alGenSources(1, &source_);
    if (alGetError() != AL_NO_ERROR)
        source_ = 0;
    if (HasValidSource())
    {
        alSource3f(source_, AL_POSITION, 0.0f, 0.0f, 0.0f);
        alSource3f(source_, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
        alSourcef(source_, AL_PITCH, 1.0f);
        // Goes through SetVolume so AL_GAIN already includes the group volume.
        SetVolume(1.0f);
        alSourcef(source_, AL_MAX_DISTANCE, FLT_MAX);
        alSourcef(source_, AL_REFERENCE_DISTANCE, 1.0f);
    }
    // No buffer is bound yet, so this only stops the source and clears its buffer.
    SetBuffer(nullptr);
    free = true;
}

SoundEmitter::~SoundEmitter()
{
    const auto lock = SoundManager::LockStreams();
    LUA::LiveObjects::Remove(this);
    SetBuffer(nullptr);
    if (HasValidSource())
        alDeleteSources(1, &source_);
    source_ = 0;
}

void SoundEmitter::SetBuffer(SoundBuffer_ABC* buffer)
{
    const auto lock = SoundManager::LockStreams();
    // The old buffer is stopped only when playable, but Detach always runs, so its per-emitter
    // state is dropped even in a disabled group.
    if (buffer_)
    {
        if (IsPlayable())
            buffer_->Stop(*this);
        buffer_->Detach(*this);
    }
    buffer_ = nullptr;
    // Without a valid source nothing is bound, so buffer_ stays null.
    if (HasValidSource())
    {
        if (buffer)
        {
            buffer_ = buffer;
            buffer->Attach(*this);
        }
        else
        {
            // OpenAL refuses to change the buffer of a playing source.
            alSourceStop(source_);
            alSourcei(source_, AL_BUFFER, 0);
        }
    }
    // Run last so AL_GAIN reflects the new buffer's gain, or 1 with none.
    ApplyGain();
}

void SoundEmitter::SetVolume(float volume)
{
    volume_ = volume;
    ApplyGain();
}

void SoundEmitter::SetPitch(float pitch)
{
    alSourcef(source_, AL_PITCH, pitch);
}

void SoundEmitter::Play()
{
    const auto lock = SoundManager::LockStreams();
    if (!IsPlayable())
        return;
    // Recorded even when buffer_ is null; the group steals the emitter with the earliest such
    // time.
    startTime_ = SYS::GameClock.GetCurrentTime();
    if (buffer_)
        buffer_->Play(*this);
}

void SoundEmitter::Pause()
{
    const auto lock = SoundManager::LockStreams();
    if (IsPlayable() && buffer_)
        buffer_->Pause(*this);
}

void SoundEmitter::Rewind()
{
    const auto lock = SoundManager::LockStreams();
    if (IsPlayable() && buffer_)
        buffer_->Rewind(*this);
}

void SoundEmitter::Stop()
{
    const auto lock = SoundManager::LockStreams();
    if (IsPlayable() && buffer_)
        buffer_->Stop(*this);
}

bool SoundEmitter::IsFree() const
{
    // A paused source is not free; the state queries run only once there is a non-empty buffer and
    // a valid source.
    return !buffer_ || buffer_->IsEmpty() || !HasValidSource() || HasSourceState(AL_STOPPED) ||
           HasSourceState(AL_INITIAL);
}

void SoundEmitter::SetSound(const std::string& name)
{
    const auto lock = SoundManager::LockStreams();
    if (!HasValidSource())
        return;
    // Without a manager the current buffer stays.
    if (SoundManager* manager = SoundManager::InstancePointer())
        SetBuffer(manager->GetOrFallback(name));
}

void SoundEmitter::PlaySound(const std::string& name)
{
    const auto lock = SoundManager::LockStreams();
    SoundManager* manager = SoundManager::InstancePointer();
    if (!HasValidSource() || !manager)
        return;
    SoundBuffer_ABC* buffer = manager->GetOrFallback(name);
    // Even when the name yields the same buffer, it is rewound, detached and attached again, so
    // PlaySound restarts it.
    if (IsPlayable() && buffer_)
        buffer_->Rewind(*this);
    SetBuffer(buffer);
    // In a disabled group Play does nothing, leaving the new buffer bound but silent.
    Play();
}

std::string SoundEmitter::GetSoundName() const
{
    return buffer_ ? buffer_->GetName() : std::string();
}

float SoundEmitter::GetPlayTime() const
{
    const auto lock = SoundManager::LockStreams();
    return buffer_ ? buffer_->GetPlayTime(*this) : 0.0f;
}

void SoundEmitter::SetPlayTime(float seconds)
{
    const auto lock = SoundManager::LockStreams();
    if (buffer_)
        buffer_->SetPlayTime(*this, seconds);
}

void SoundEmitter::PauseForDeactivation()
{
    const auto lock = SoundManager::LockStreams();
    // Only a playing emitter is marked, so a resume never starts one that was already paused or
    // stopped.
    if (!IsPlaying())
        return;
    if (IsPlayable() && buffer_)
        buffer_->Pause(*this);
    pausedByDeactivation_ = true;
}

void SoundEmitter::ResumeAfterDeactivation()
{
    const auto lock = SoundManager::LockStreams();
    if (!pausedByDeactivation_)
        return;
    pausedByDeactivation_ = false;
    // For the base buffer, alSourcePlay on a paused source carries on from where it stopped.
    Play();
}

bool SoundEmitter::HasValidSource() const
{
    // alIsSource also rejects a name that was deleted.
    return source_ != 0 && alIsSource(source_);
}

bool SoundEmitter::IsPlayable() const
{
    // A null group makes every play control a no-op.
    return group_ && group_->IsEnabled() && HasValidSource();
}

void SoundEmitter::ApplyGain()
{
    const float groupVolume = group_ ? group_->GetVolume() : 1.0f;
    const float bufferGain = buffer_ ? buffer_->gain : 1.0f;
    // E.g. volume 0.5, group volume 0.8 and buffer gain 0.5 give AL_GAIN 0.2.
    alSourcef(source_, AL_GAIN, volume_ * groupVolume * bufferGain);
}

void SoundEmitter::ClearSource()
{
    if (!HasValidSource())
        return;
    // A looping source refuses to give its buffers back; a stopped (or never
    // played) one gives them all back when its buffer is set to none.
    alSourcei(source_, AL_LOOPING, AL_FALSE);
    alSourceStop(source_);
    ALint processed = 0;
    alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
    // Once stopped, every queued buffer counts as processed, so this loop unqueues all of them one
    // at a time.
    for (; processed > 0; --processed)
    {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(source_, 1, &buffer);
    }
    alSourcei(source_, AL_BUFFER, 0);
}

bool SoundEmitter::HasSourceState(ALint state) const
{
    if (!HasValidSource())
        return false;
    ALint current = 0;
    alGetSourcei(source_, AL_SOURCE_STATE, &current);
    return current == state;
}

int SoundEmitter::LuaGetSound(lua_State* state)
{
    // Each call with a buffer pushes a new buffer table; without one it pushes nil.
    if (!buffer_)
    {
        lua_pushnil(state);
        return 1;
    }
    buffer_->PushLuaTable(state);
    return 1;
}

int SoundEmitter::PushLuaTable(lua_State* state, SoundEmitter* emitter)
{
    if (!emitter)
    {
        lua_pushnil(state);
        return 1;
    }
    LuaPlus::LuaObject table;
    table.AssignNewTable(LuaPlus::LuaState::CastState(state));
    // The table is new on each push and reaches the emitter only through what RegisterLuaMethods
    // publishes.
    emitter->RegisterLuaMethods(table);
    table.Push(state);
    return 1;
}

void SoundEmitter::RegisterLuaMethods(const LuaPlus::LuaObject& table)
{
    using T = SoundEmitter;
    LUA::PublishObject<T>(table, this);
    LUA::RegisterMethod<T>(table, "Play", &T::Play);
    LUA::RegisterMethod<T>(table, "Pause", &T::Pause);
    LUA::RegisterMethod<T>(table, "Rewind", &T::Rewind);
    LUA::RegisterMethod<T>(table, "Stop", &T::Stop);
    LUA::RegisterMethod<T>(table, "SetSound", &T::SetSound);
    LUA::RegisterMethod<T>(table, "PlaySound", &T::PlaySound);
    LUA::RegisterMethod<T>(table, "SetVolume", &T::SetVolume);
    LUA::RegisterMethod<T>(table, "SetPitch", &T::SetPitch);
    LUA::RegisterMethod<T>(table, "IsPlaying", &T::IsPlaying);
    LUA::RegisterMethod<T>(table, "IsStopped", &T::IsStopped);
    LUA::RegisterMethod<T>(table, "IsPaused", &T::IsPaused);
    LUA::RegisterMethod<T>(table, "Reserve", &T::Reserve);
    LUA::RegisterMethod<T>(table, "GetPlayTime", &T::GetPlayTime);
    LUA::RegisterMethod<T>(table, "SetPlayTime", &T::SetPlayTime);
    // The one method taking the Lua state itself, which lets it push either a table or nil.
    LUA::RegisterMethod<T>(table, "GetSound", &T::LuaGetSound);
}
} // namespace SND

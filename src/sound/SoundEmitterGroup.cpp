/*
 * Owns a group's emitters and hands them out on request: a free one first, then a new one while
 * under the cap, then, if asked, the earliest started. Distance, rolloff and position settings are
 * stored and pushed to every existing source, and CreateEmitter applies the stored values to each
 * new one. Whether the group plays depends on its own flag and on the manager's music or sound
 * switch, chosen by category.
 */
#include "sound/SoundEmitterGroup.h"

#include "core/SYS/Report.h"
#include "math/SPM/V3d.h"
#include "sound/SoundEmitter.h"
#include "sound/SoundManager.h"
#include "sound/SoundVocabulary.h"

#include <AL/al.h>

namespace SND
{
namespace
{
// The attenuation reference distance that the rolloff formula leaves alone.
constexpr float kUnscaledReferenceDistance = 0.02f;

// The listener's position and velocity; false when OpenAL refuses to tell.
bool ReadListener(ALfloat position[3], ALfloat velocity[3])
{
    alGetError();
    alGetListenerfv(AL_POSITION, position);
    alGetListenerfv(AL_VELOCITY, velocity);
    return alGetError() == AL_NO_ERROR;
}
} // namespace

SoundEmitterGroup::~SoundEmitterGroup()
{
    // Deleting an emitter unbinds its buffer and deletes its source.
    for (SoundEmitter* emitter : emitters_)
        delete emitter;
}

bool SoundEmitterGroup::IsEnabled() const
{
    const SoundManager* manager = SoundManager::InstancePointer();
    // Without a manager only the group's own flag counts.
    const bool switchedOn = !manager || (IsMusic() ? manager->musicOn : manager->soundOn);
    return enabled && switchedOn;
}

SoundEmitter* SoundEmitterGroup::GetEmitter(bool steal)
{
    SoundEmitter* earliest = nullptr;
    for (SoundEmitter* emitter : emitters_)
    {
        // Both the holder flag and the emitter's state must say free; the first such emitter in
        // order wins.
        if (emitter->free && emitter->IsFree())
            return emitter;
        // The earliest start among all emitters, free or not, is the steal candidate; ties keep
        // the first.
        if (!earliest || emitter->GetStartTime() < earliest->GetStartTime())
            earliest = emitter;
    }
    // A cap of 0 means no cap. E.g. cap 2 with two busy emitters gives the earliest started when
    // stealing, else null; an empty group always creates one.
    if (maxSounds_ != 0 && emitters_.size() >= maxSounds_)
        return steal ? earliest : nullptr;
    return CreateEmitter();
}

SoundEmitter* SoundEmitterGroup::CreateEmitter()
{
    auto* emitter = new SoundEmitter(this);
    const ALuint source = emitter->GetSource();
    ALfloat position[3];
    ALfloat velocity[3];
    // A new emitter starts at the listener, 2d or not.
    if (ReadListener(position, velocity))
    {
        alSourcefv(source, AL_POSITION, position);
        alSourcefv(source, AL_VELOCITY, velocity);
    }
    alSourcef(source, AL_MAX_DISTANCE, maxDistance_);
    alSourcef(source, AL_REFERENCE_DISTANCE, referenceDistance_);
    alSourcef(source, AL_ROLLOFF_FACTOR, rolloff_);
    // The volume goes through the gain rule; the distances are set directly on the source.
    emitter->SetVolume(volume_);
    emitters_.push_back(emitter);
    return emitter;
}

template <class Apply> void SoundEmitterGroup::ForEachSource(Apply apply)
{
    for (SoundEmitter* emitter : emitters_)
        apply(emitter->GetSource());
}

void SoundEmitterGroup::SetMaxSounds(uint32_t count)
{
    maxSounds_ = count;
    // Lowering the cap deletes emitters from the end, even playing or reserved ones; e.g. 5
    // emitters and cap 2 delete indices 2 to 4. A cap of 0, or one at or above the count, deletes
    // nothing.
    if (count == 0 || emitters_.size() <= count)
        return;
    for (size_t i = count; i < emitters_.size(); ++i)
        delete emitters_[i];
    emitters_.resize(count);
}

void SoundEmitterGroup::Set2D(bool twoD)
{
    twoD_ = twoD;
    ALfloat position[3];
    ALfloat velocity[3];
    // Either value moves every source to the listener; twoD_ is only stored.
    if (!ReadListener(position, velocity))
        return;
    ForEachSource(
        [&](ALuint source)
        {
            alSourcefv(source, AL_POSITION, position);
            alSourcefv(source, AL_VELOCITY, velocity);
        });
}

void SoundEmitterGroup::SetReferenceDistance(float distance)
{
    referenceDistance_ = distance;
    ForEachSource([&](ALuint source) { alSourcef(source, AL_REFERENCE_DISTANCE, distance); });
}

void SoundEmitterGroup::SetMaxDistance(float distance)
{
    maxDistance_ = distance;
    ForEachSource([&](ALuint source) { alSourcef(source, AL_MAX_DISTANCE, distance); });
}

void SoundEmitterGroup::SetRolloff(float rolloff)
{
    rolloff_ = rolloff;
    ForEachSource([&](ALuint source) { alSourcef(source, AL_ROLLOFF_FACTOR, rolloff); });
}

void SoundEmitterGroup::SetAttenuationDistance(float distance)
{
    // Only the inverse models are rescaled; other models keep their rolloff.
    const ALint model = alGetInteger(AL_DISTANCE_MODEL);
    const bool inverse = model == AL_INVERSE_DISTANCE_CLAMPED || model == AL_INVERSE_DISTANCE;
    // Non-positive distances and NaN fail the first test and are ignored, as is a group at the
    // unscaled reference distance.
    if (!(distance > 0.0f) || referenceDistance_ == kUnscaledReferenceDistance || !inverse)
        return;
    // The formula divides by d - r: a distance not beyond the reference one has no rolloff.
    if (!(distance > referenceDistance_))
    {
        SYS::Report(SYS::Warning, 0, "SND Attenuation distance %g of group %s is not beyond its minimum distance %g.",
                    double(distance), name_.c_str(), double(referenceDistance_));
        return;
    }
    // Inverse gain is r / (r + f(d - r)); this f gives r / 50r = 1/50 at distance d. E.g. r 2 and
    // d 12 give rolloff 9.8. It uses the current reference distance, so setting the minimum
    // distance later does not redo it.
    SetRolloff(49.0f * referenceDistance_ / (distance - referenceDistance_));
}

void SoundEmitterGroup::SetCategory(const std::string& category)
{
    category_ = category;
    // Only a music category takes the manager's music volume; leaving music keeps the volume as it
    // was.
    if (IsMusic())
        if (const SoundManager* manager = SoundManager::InstancePointer())
            SetVolume(manager->musicVolume);
}

void SoundEmitterGroup::SetVolume(float volume)
{
    volume_ = volume;
    // Each emitter's own volume becomes this value and ApplyGain multiplies it by the group volume
    // again: 0.5 with buffer gain 1 gives AL_GAIN 0.25.
    for (SoundEmitter* emitter : emitters_)
        emitter->SetVolume(volume);
}

void SoundEmitterGroup::SetPosition(const SPM::V3d& position)
{
    // Every source, playing or not, gets the same position.
    ForEachSource([&](ALuint source) { alSource3f(source, AL_POSITION, position.x, position.y, position.z); });
}

void SoundEmitterGroup::SetVelocity(const SPM::V3d& velocity)
{
    ForEachSource([&](ALuint source) { alSource3f(source, AL_VELOCITY, velocity.x, velocity.y, velocity.z); });
}

void SoundEmitterGroup::StopAll()
{
    // In a disabled group this does nothing, since each emitter's Stop requires IsPlayable.
    for (SoundEmitter* emitter : emitters_)
        emitter->Stop();
}

bool SoundEmitterGroup::IsMusic() const
{
    return category_ == Vocabulary::kMusic;
}
} // namespace SND

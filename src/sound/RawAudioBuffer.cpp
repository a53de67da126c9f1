/*
 * Keeps one whole sound in an OpenAL buffer and binds it to emitters' sources. name_ is 0 when
 * there is no buffer, and emitters_ lists every emitter whose source holds it, so that Unload can
 * unbind them all before deleting it. Each OpenAL call that is checked clears the error state
 * first and reads it afterwards. A simple buffer loads by generating a fresh buffer, decoding its
 * file with the format's decoder under the whole-sound limit, and uploading the samples.
 */
#include "sound/RawAudioBuffer.h"

#include "core/SYS/Report.h"
#include "sound/SoundBufferProperties.h"
#include "sound/SoundDecoders.h"
#include "sound/SoundEmitter.h"
#include "sound/SoundManager.h"

#include <algorithm>

namespace SND
{
namespace
{
ALuint GenerateBuffer()
{
    // The pending error is cleared so the check below sees only alGenBuffers'; 0 means no buffer.
    alGetError();
    ALuint name = 0;
    alGenBuffers(1, &name);
    return alGetError() == AL_NO_ERROR ? name : 0;
}
} // namespace

RawAudioBuffer::RawAudioBuffer(SoundBufferProperties* description)
    : SoundBuffer_ABC(description), name_(GenerateBuffer())
{
}

RawAudioBuffer::~RawAudioBuffer()
{
    Unload();
    // Unload leaves the list alone when no buffer is loaded; it is cleared here either way.
    emitters_.clear();
}

bool RawAudioBuffer::IsLoaded() const
{
    // alIsBuffer also catches a name OpenAL no longer knows.
    return name_ != 0 && alIsBuffer(name_);
}

bool RawAudioBuffer::IsEmpty() const
{
    return !IsLoaded() || GetInteger(AL_SIZE, 0) == 0;
}

void RawAudioBuffer::Attach(SoundEmitter& emitter)
{
    const ALuint source = emitter.GetSource();
    // OpenAL refuses a new buffer on a source that is playing or paused.
    alSourceStop(source);
    // An unloaded buffer binds 0, which leaves the source with no buffer.
    alSourcei(source, AL_BUFFER, static_cast<ALint>(GetALBuffer()));
    alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    // An emitter attached twice is listed once.
    if (std::find(emitters_.begin(), emitters_.end(), &emitter) == emitters_.end())
        emitters_.push_back(&emitter);
}

void RawAudioBuffer::Detach(SoundEmitter& emitter)
{
    // Taken off the list first; the source is then stopped before its buffer is unbound.
    emitters_.erase(std::remove(emitters_.begin(), emitters_.end(), &emitter), emitters_.end());
    const ALuint source = emitter.GetSource();
    alSourceStop(source);
    alSourcei(source, AL_LOOPING, AL_FALSE);
    alSourcei(source, AL_BUFFER, 0);
}

float RawAudioBuffer::GetLength() const
{
    if (!IsLoaded())
        return 0.0f;
    const ALint size = GetInteger(AL_SIZE, 0);
    const ALint frequency = GetInteger(AL_FREQUENCY, 0);
    const ALint channels = GetInteger(AL_CHANNELS, 1);
    const ALint bits = GetInteger(AL_BITS, 8);
    // Frame size in bytes, then frames over the rate: 176400 bytes of 16-bit stereo at 44100 Hz
    // are 44100 frames, 1 second.
    const ALint frameBytes = bits / 8 * channels;
    if (frequency == 0 || frameBytes <= 0)
        return 0.0f;
    return static_cast<float>(static_cast<unsigned>(size / frameBytes)) / static_cast<float>(frequency);
}

float RawAudioBuffer::GetPlayTime(const SoundEmitter& emitter) const
{
    if (!IsLoaded())
        return 0.0f;
    ALfloat seconds = 0.0f;
    alGetSourcef(emitter.GetSource(), AL_SEC_OFFSET, &seconds);
    return seconds;
}

void RawAudioBuffer::SetPlayTime(SoundEmitter& emitter, float seconds)
{
    if (!IsLoaded())
        return;
    alGetError();
    alSourcef(emitter.GetSource(), AL_SEC_OFFSET, seconds);
    // An offset outside the buffer makes OpenAL report AL_INVALID_VALUE; the warning is the only
    // effect here.
    if (alGetError() == AL_INVALID_VALUE)
        SYS::Report(SYS::Warning, 0, "Requested play time out of bound");
}

int RawAudioBuffer::GetNumChannels() const
{
    return IsLoaded() ? GetInteger(AL_CHANNELS, 1) : 1;
}

ALuint RawAudioBuffer::GetALBuffer() const
{
    return IsLoaded() ? name_ : 0;
}

void RawAudioBuffer::Unload()
{
    if (!IsLoaded())
        return;
    alGetError();
    // Unbinding removes the emitter from the list.
    while (!emitters_.empty())
        emitters_.back()->SetBuffer(nullptr);
    if (const ALenum error = alGetError(); error != AL_NO_ERROR)
        SYS::Report(SYS::Message, error, "SND - can't unlink sound %s from source.", GetName().c_str());
    alDeleteBuffers(1, &name_);
    if (const ALenum error = alGetError(); error != AL_NO_ERROR)
        SYS::Report(SYS::Message, error, "SND - can't delete buffer %s. It may be in used.", GetName().c_str());
    else
        name_ = 0;
}

void RawAudioBuffer::Regenerate()
{
    Unload();
    // If generation fails, name_ becomes 0 and the buffer reads as not loaded.
    name_ = GenerateBuffer();
}

void RawAudioBuffer::SetBufferData(const PcmData& pcm)
{
    alGetError();
    // The size is the byte count of the samples, which decoding has already held under the
    // whole-sound limit.
    alBufferData(name_, pcm.format, pcm.samples.data(), static_cast<ALsizei>(pcm.samples.size()), pcm.frequency);
    if (const ALenum error = alGetError(); error != AL_NO_ERROR)
        SYS::Report(SYS::Error, 0, "SND Error %X setting buffer data.", static_cast<unsigned>(error));
}

ALint RawAudioBuffer::GetInteger(ALenum parameter, ALint fallback) const
{
    alGetError();
    ALint value = fallback;
    alGetBufferi(name_, parameter, &value);
    // The fallback is returned on any error, e.g. for a name that is no longer a buffer.
    return alGetError() == AL_NO_ERROR ? value : fallback;
}

void SimpleBuffer_ABC::Load()
{
    const SoundBufferProperties* description = GetDescription();
    // Without a description nothing is loaded and the buffer stays as it is.
    if (description)
        LoadFile(SoundManager::FindFile(description->GetRoot(), description->GetFile()));
}

void SimpleBuffer_ABC::LoadFile(const std::string& path)
{
    Regenerate();
    // When no buffer could be generated, the file is not read.
    if (!IsLoaded())
        return;
    PcmData pcm;
    // A failed decode leaves the new buffer empty, which IsEmpty reports.
    if (Decode(path, pcm))
        SetBufferData(pcm);
}

WavBuffer::WavBuffer(SoundBufferProperties* description) : SimpleBuffer_ABC(description)
{
    // Loading runs in this constructor because only here does the virtual Decode resolve to this
    // class's.
    Load();
}

bool WavBuffer::Decode(const std::string& path, PcmData& pcm)
{
    return DecodeWaveFile(path, pcm, SoundManager::WholeSoundLimit());
}

OggBuffer::OggBuffer(SoundBufferProperties* description) : SimpleBuffer_ABC(description)
{
    Load();
}

bool OggBuffer::Decode(const std::string& path, PcmData& pcm)
{
    return DecodeOggFile(path, pcm, SoundManager::WholeSoundLimit());
}
} // namespace SND

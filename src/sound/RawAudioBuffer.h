#pragma once

#include "sound/SoundBuffer.h"

#include <AL/al.h>
#include <gc/gc_cpp.h>
#include <vector>

namespace SND
{
struct PcmData;

// A whole sound in one OpenAL buffer. A buffer the collector reclaims releases
// its OpenAL name (finalizers run on the main thread).
class RawAudioBuffer : public SoundBuffer_ABC, public gc_cleanup
{
public:
    explicit RawAudioBuffer(SoundBufferProperties* description);
    ~RawAudioBuffer() override;

    bool IsLoaded() const override;
    bool IsEmpty() const override;
    void Attach(SoundEmitter& emitter) override;
    void Detach(SoundEmitter& emitter) override;
    float GetLength() const override;
    float GetPlayTime(const SoundEmitter& emitter) const override;
    void SetPlayTime(SoundEmitter& emitter, float seconds) override;
    int GetNumChannels() const override;

    // The OpenAL buffer name when loaded, else 0.
    ALuint GetALBuffer() const;

protected:
    // Unbinds the buffer from every emitter, then deletes the OpenAL buffer;
    // a buffer OpenAL refuses to delete keeps its name.
    void Unload();
    // Replaces the OpenAL buffer by a new, empty one.
    void Regenerate();
    void SetBufferData(const PcmData& pcm);

private:
    ALint GetInteger(ALenum parameter, ALint fallback) const;

    ALuint name_ = 0;
    // Creation order, so that unbinding is repeatable.
    std::vector<SoundEmitter*> emitters_;
};

// A whole buffer decoded from one file.
class SimpleBuffer_ABC : public RawAudioBuffer
{
public:
    using RawAudioBuffer::RawAudioBuffer;

    // Loads the file the description names, looked up through the search roots.
    void Load() override;
    // Decodes the file into a fresh OpenAL buffer; a file that fails leaves the buffer empty.
    void LoadFile(const std::string& path);

protected:
    virtual bool Decode(const std::string& path, PcmData& pcm) = 0;
};

class WavBuffer : public SimpleBuffer_ABC
{
public:
    // Loads its file at once.
    explicit WavBuffer(SoundBufferProperties* description);

protected:
    bool Decode(const std::string& path, PcmData& pcm) override;
};

class OggBuffer : public SimpleBuffer_ABC
{
public:
    // Loads its file at once.
    explicit OggBuffer(SoundBufferProperties* description);

protected:
    bool Decode(const std::string& path, PcmData& pcm) override;
};
} // namespace SND

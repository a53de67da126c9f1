#pragma once

#include "sound/ManagedBuffer.h"

#include <gc/gc_allocator.h>
#include <gc/gc_cpp.h>
#include <map>
#include <string>

namespace SND
{
class StreamParameters;

// A sound played from its file as it goes: every emitter that binds it gets a
// decoding stream of its own with four OpenAL buffers queued on its source,
// which the streaming thread refills.
class StreamBufferBase : public ManagedBuffer
{
public:
    // Resolves the description's file once.
    explicit StreamBufferBase(SoundBufferProperties* description);
    // Closes every emitter's stream.
    ~StreamBufferBase() override;

    bool IsLoaded() const override { return true; }
    bool IsEmpty() const override { return empty_; }
    void Attach(SoundEmitter& emitter) override;
    void Detach(SoundEmitter& emitter) override;
    void Play(SoundEmitter& emitter) override;
    void Stop(SoundEmitter& emitter) override;
    void Pause(SoundEmitter& emitter) override;
    void Rewind(SoundEmitter& emitter) override;
    float GetLength() const override { return length_; }
    float GetPlayTime(const SoundEmitter& emitter) const override;
    void SetPlayTime(SoundEmitter& emitter, float seconds) override;
    int GetNumChannels() const override { return channels_; }
    // Gives the source's finished buffers back to it refilled.
    void Update(SoundEmitter& emitter) override;

    // Empties the emitter's source and queues the four buffers from start seconds on.
    static void QueueFirstBuffers(StreamParameters& stream, SoundEmitter& emitter, bool loop, float start);

protected:
    virtual StreamParameters* NewStream() const = 0;
    // Learns emptiness, channels and length from a stream opened on the file.
    void Probe(StreamParameters& stream);

private:
    StreamParameters* FindStream(const SoundEmitter& emitter) const;
    // Stopped or rewound: the queue starts again from the beginning.
    void Requeue(SoundEmitter& emitter);

    using Streams = std::map<SoundEmitter*, StreamParameters*, std::less<SoundEmitter*>,
                             traceable_allocator<std::pair<SoundEmitter* const, StreamParameters*>>>;

    std::string path_;
    bool empty_ = true;
    int channels_ = 1;
    float length_ = 0.0f;
    // Owned streams, one per bound emitter.
    Streams streams_;
};

// T is OggStream or WavStream.
template <class T> class StreamBuffer : public StreamBufferBase, public gc_cleanup
{
public:
    explicit StreamBuffer(SoundBufferProperties* description) : StreamBufferBase(description)
    {
        T probe;
        Probe(probe);
    }

protected:
    StreamParameters* NewStream() const override { return new T; }
};
} // namespace SND

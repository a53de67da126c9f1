/*
 * Streams a sound from its file into every emitter bound to it. The constructor resolves the file
 * once, and Attach gives each emitter its own StreamParameters with buffers queued from the start.
 * Update then hands finished buffers back refilled. Play calls Register, and Pause, Stop, Rewind
 * and Detach call Unregister. Stop and Rewind also requeue from zero, so the next Play starts at
 * the top. streams_ owns the streams and is emptied only by Detach and the destructor.
 */
#include "sound/StreamBuffer.h"

#include "core/SYS/Report.h"
#include "sound/SoundBufferProperties.h"
#include "sound/SoundEmitter.h"
#include "sound/SoundManager.h"
#include "sound/StreamParameters.h"

#include <vector>

namespace SND
{
StreamBufferBase::StreamBufferBase(SoundBufferProperties* description) : ManagedBuffer(description)
{
    if (description)
        path_ = SoundManager::FindFile(description->GetRoot(), description->GetFile());
}

StreamBufferBase::~StreamBufferBase()
{
    for (auto& [emitter, stream] : streams_)
    {
        Unregister(*emitter);
        stream->Close(emitter);
        delete stream;
    }
    streams_.clear();
}

// The probe stream never gets OpenAL buffers, so closing it with no emitter deletes none and
// touches no source.
void StreamBufferBase::Probe(StreamParameters& stream)
{
    stream.Open(path_);
    empty_ = stream.IsEmpty();
    channels_ = stream.GetNumChannels();
    length_ = stream.GetLength();
    stream.Close(nullptr);
}

void StreamBufferBase::Attach(SoundEmitter& emitter)
{
    if (FindStream(emitter))
        return;
    StreamParameters* stream = NewStream();
    // If generation fails the stream has no buffers, QueueFirstBuffers only clears the source, and
    // the stream is still stored.
    if (!stream->HasBuffers())
        stream->GenerateBuffers();
    stream->Open(path_);
    QueueFirstBuffers(*stream, emitter, loop, 0.0f);
    streams_[&emitter] = stream;
}

void StreamBufferBase::Detach(SoundEmitter& emitter)
{
    // Unregistered first: the emitter may be on its way out.
    Unregister(emitter);
    const auto found = streams_.find(&emitter);
    if (found == streams_.end())
        return;
    StreamParameters* stream = found->second;
    streams_.erase(found);
    stream->Close(&emitter);
    delete stream;
}

void StreamBufferBase::Play(SoundEmitter& emitter)
{
    alSourcePlay(emitter.GetSource());
    Register(emitter);
}

void StreamBufferBase::Pause(SoundEmitter& emitter)
{
    alSourcePause(emitter.GetSource());
    Unregister(emitter);
}

void StreamBufferBase::Stop(SoundEmitter& emitter)
{
    alSourceStop(emitter.GetSource());
    Requeue(emitter);
}

void StreamBufferBase::Rewind(SoundEmitter& emitter)
{
    alSourceRewind(emitter.GetSource());
    Requeue(emitter);
}

void StreamBufferBase::Requeue(SoundEmitter& emitter)
{
    Unregister(emitter);
    if (StreamParameters* stream = FindStream(emitter))
        QueueFirstBuffers(*stream, emitter, loop, 0.0f);
}

float StreamBufferBase::GetPlayTime(const SoundEmitter& emitter) const
{
    const StreamParameters* stream = FindStream(emitter);
    return stream ? stream->GetPlayTime(emitter.GetSource()) : 0.0f;
}

void StreamBufferBase::SetPlayTime(SoundEmitter& emitter, float seconds)
{
    StreamParameters* stream = FindStream(emitter);
    if (!stream || !stream->HasBuffers())
        return;
    // Captured before Rewind, which stops the source. Seeking a playing sound to 30 s rewinds,
    // queues from 30 s and plays again, while a paused one is left not playing.
    const bool wasPlaying = emitter.IsPlaying();
    if (emitter.IsPlayable())
        Rewind(emitter);
    // This replaces the queue from zero that Rewind just put on the source, since
    // QueueFirstBuffers clears the source first.
    QueueFirstBuffers(*stream, emitter, loop, seconds);
    if (wasPlaying)
        Play(emitter);
}

void StreamBufferBase::Update(SoundEmitter& emitter)
{
    StreamParameters* stream = FindStream(emitter);
    if (!stream || !emitter.HasValidSource())
        return;
    const ALuint source = emitter.GetSource();
    // Clears any earlier error so the check below belongs to this query alone.
    alGetError();
    ALint processed = 0;
    alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
    if (alGetError() != AL_NO_ERROR)
        return;
    // All finished buffers come off first: a starved source restarts at the head
    // of its queue, which must then hold new data only.
    std::vector<ALuint> finished;
    // Buffers come off one at a time, and one that fails to unqueue is reported and left out of
    // the refill.
    for (; processed > 0; --processed)
    {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(source, 1, &buffer);
        if (const ALenum error = alGetError(); error != AL_NO_ERROR)
        {
            SYS::Report(SYS::Error, 0, "SND Error %X unqueuing stream buffer", static_cast<unsigned>(error));
            continue;
        }
        stream->Unqueued(buffer);
        finished.push_back(buffer);
    }
    bool refilled = false;
    for (const ALuint buffer : finished)
    {
        // A looping stream at its end wraps to 0 and keeps filling, so there is no gap between a
        // loop's last and first buffers.
        if (stream->IsAtEnd() && loop)
            stream->Seek(0.0f);
        // A stream at its end without loop plays out what is queued.
        if (stream->IsAtEnd())
            break;
        stream->Queue(source, buffer, "queuing stream buffer");
        refilled = true;
    }
    // The source ran dry and stopped before this refill, so it is restarted and any error from
    // that call is cleared.
    if (refilled && !emitter.IsPlaying())
    {
        SYS::Report(SYS::Warning, 0, "SND Streaming hole");
        alSourcePlay(source);
        alGetError();
    }
}

void StreamBufferBase::QueueFirstBuffers(StreamParameters& stream, SoundEmitter& emitter, bool loop, float start)
{
    emitter.ClearSource();
    // The cleared source holds none of the old buffers, so their recorded times are dropped before
    // new ones go in.
    stream.ForgetQueue();
    if (!stream.HasBuffers())
        return;
    stream.Seek(start);
    for (int i = 0; i < StreamParameters::kBufferCount; ++i)
    {
        // The wrap is checked per buffer, so a looping sound shorter than one buffer repeats its
        // data in all four. Without loop, buffers past the end read nothing and Queue leaves them
        // off the source.
        if (stream.IsAtEnd() && loop)
            stream.Seek(0.0f);
        stream.Queue(emitter.GetSource(), stream.GetBuffer(i), "queuing first buffers");
    }
}

StreamParameters* StreamBufferBase::FindStream(const SoundEmitter& emitter) const
{
    const auto found = streams_.find(const_cast<SoundEmitter*>(&emitter));
    return found == streams_.end() ? nullptr : found->second;
}
} // namespace SND

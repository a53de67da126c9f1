/*
 * Shared body of every decoding stream. It owns four OpenAL buffer names, fills them through the
 * subclass's Read and GetLayout, and records each queued buffer's file start and duration in queue
 * order. GetPlayTime maps the source's offset back to file time through that record, so Unqueued
 * must be told of every buffer the source gives back.
 */
#include "sound/StreamParameters.h"

#include "core/SYS/File.h"
#include "core/SYS/Report.h"
#include "sound/PcmData.h"
#include "sound/SoundEmitter.h"
#include "sound/SoundManager.h"

#include <algorithm>
#include <cmath>

namespace SND
{
namespace
{
// All bits set marks a name that was never generated or has been deleted.
constexpr ALuint kNoBuffer = ~ALuint(0);
} // namespace

StreamParameters::StreamParameters()
{
    std::fill(std::begin(buffers_), std::end(buffers_), kNoBuffer);
}

void StreamParameters::Open(const std::string& path)
{
    Open(std::unique_ptr<SYS_File>(OpenSoundFile(path)));
}

void StreamParameters::Seek(float seconds)
{
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    // NaN, infinities and negative times all seek to 0, so -2.5 gives 0.
    SeekTo(std::isfinite(seconds) ? std::max(seconds, 0.0f) : 0.0f);
}

uint32_t StreamParameters::Fill(ALuint buffer)
{
    // The buffer is reused between fills, and only the count actually read goes to OpenAL.
    pcm_.resize(kFillSize);
    const uint32_t count = Read(pcm_.data(), kFillSize);
    if (count == 0)
        return 0;
    const Layout layout = GetLayout();
    alGetError();
    alBufferData(buffer, layout.format, pcm_.data(), static_cast<ALsizei>(count), layout.rate);
    // A buffer OpenAL refused stays out of the queue instead of playing as silence.
    if (const ALenum error = alGetError(); error != AL_NO_ERROR)
    {
        SYS::Report(SYS::Error, 0, "SND Error %X filling %s stream buffer", static_cast<unsigned>(error), GetKind());
        return 0;
    }
    return count;
}

void StreamParameters::Close(SoundEmitter* emitter)
{
    // The source is cleared before the buffers go, since OpenAL will not delete a buffer still
    // queued on a source.
    if (emitter)
        emitter->ClearSource();
    queued_.clear();
    if (HasBuffers())
    {
        SoundManager* manager = SoundManager::InstancePointer();
        // With a sound manager the deletion is deferred while a streaming pass runs; without one
        // the buffers go at once.
        if (manager)
            manager->GetStreamManager().DeleteBuffers(buffers_, kBufferCount);
        else
            alDeleteBuffers(kBufferCount, buffers_);
        std::fill(std::begin(buffers_), std::end(buffers_), kNoBuffer);
    }
    CloseFile();
}

bool StreamParameters::HasBuffers() const
{
    return std::all_of(std::begin(buffers_), std::end(buffers_),
                       [](ALuint name) { return name != kNoBuffer && alIsBuffer(name); });
}

void StreamParameters::GenerateBuffers()
{
    alGetError();
    alGenBuffers(kBufferCount, buffers_);
    if (alGetError() != AL_NO_ERROR)
        std::fill(std::begin(buffers_), std::end(buffers_), kNoBuffer);
}

bool StreamParameters::Queue(ALuint source, ALuint buffer, const char* what)
{
    // Taken before Fill, which moves the read position past this buffer's data.
    const double start = GetReadTime();
    const uint32_t count = Fill(buffer);
    if (count == 0)
        return false;
    alGetError();
    alSourceQueueBuffers(source, 1, &buffer);
    if (const ALenum error = alGetError(); error != AL_NO_ERROR)
        return SYS::Fail(SYS::Error, 0, "SND Error %X %s", static_cast<unsigned>(error), what);
    const Layout layout = GetLayout();
    // Duration is whole frames over the rate: 0x20000 bytes of 16-bit stereo (4 bytes a frame) at
    // 44100 Hz is 32768 frames, about 0.743 s.
    queued_.push_back({buffer, start, double(count / layout.frameBytes) / double(layout.rate)});
    return true;
}

void StreamParameters::Unqueued(ALuint buffer)
{
    const auto found = std::find_if(queued_.begin(), queued_.end(),
                                    [buffer](const QueuedBuffer& queued) { return queued.name == buffer; });
    if (found != queued_.end())
        queued_.erase(found);
}

float StreamParameters::GetPlayTime(ALuint source) const
{
    if (queued_.empty())
        return static_cast<float>(GetReadTime());
    ALfloat offset = 0.0f;
    alGetSourcef(source, AL_SEC_OFFSET, &offset);
    // The offset counts from the oldest buffer still queued, played or not.
    double rest = offset;
    for (const QueuedBuffer& queued : queued_)
    {
        // Example: with buffers starting at 10.0 and 10.74 s, 0.74 s each, and an offset of 1.0,
        // the first is skipped leaving 0.26, which gives 11.0. The last buffer takes any
        // remainder.
        if (rest < queued.duration || &queued == &queued_.back())
            return static_cast<float>(queued.start + rest);
        rest -= queued.duration;
    }
    return 0.0f;
}
} // namespace SND

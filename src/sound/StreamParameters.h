#pragma once

#include "core/SYS/MemFile.h"

#include <AL/al.h>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

class SYS_File;

namespace SND
{
class SoundEmitter;

// One decoding stream of a file, played through four OpenAL buffers queued on
// one emitter's source. Every queued buffer remembers where in the file it
// starts, so the play time stays right across a loop's wrap.
class StreamParameters
{
public:
    static constexpr int kBufferCount = 4;
    // Bytes read into one buffer at most.
    static constexpr uint32_t kFillSize = 0x20000;

    StreamParameters();
    // Closes the file; the OpenAL buffers must have been released by Close.
    virtual ~StreamParameters() = default;
    StreamParameters(const StreamParameters&) = delete;
    StreamParameters& operator=(const StreamParameters&) = delete;

    // No more data to read.
    virtual bool IsAtEnd() const = 0;
    // The file has no data at all (or could not be opened or decoded).
    virtual bool IsEmpty() const = 0;
    virtual int GetNumChannels() const = 0;
    virtual float GetLength() const = 0;
    // Takes the file and seeks to 0; a file that cannot be decoded leaves the
    // stream empty and at its end.
    virtual void Open(std::unique_ptr<SYS_File> file) = 0;
    // Up to size bytes of whole frames of PCM; the count read. 0 at the end,
    // and a stream that can read nothing more counts as at its end from then on.
    virtual uint32_t Read(void* destination, uint32_t size) = 0;

    // Opens the file through the file system.
    void Open(const std::string& path);
    // Moves the read position, under the stream's own lock.
    void Seek(float seconds);
    // Reads up to kFillSize bytes into the buffer; 0 when nothing was read or
    // OpenAL refused the data.
    uint32_t Fill(ALuint buffer);
    // Ends playing through the emitter (when given), releases the OpenAL buffers
    // and closes the file.
    void Close(SoundEmitter* emitter);

    // True when all four buffer names are OpenAL buffers.
    bool HasBuffers() const;
    void GenerateBuffers();
    ALuint GetBuffer(int index) const { return buffers_[index]; }

    // Fills the buffer and queues it on the source; an OpenAL error is reported
    // as "SND Error <code> <what>". False when nothing was queued.
    bool Queue(ALuint source, ALuint buffer, const char* what);
    // The source has given the buffer back.
    void Unqueued(ALuint buffer);
    // Forgets every queued buffer (the source was cleared).
    void ForgetQueue() { queued_.clear(); }
    // Seconds into the file of what the source plays now.
    float GetPlayTime(ALuint source) const;

protected:
    struct Layout
    {
        ALenum format = 0;
        ALsizei rate = 0;
        uint32_t frameBytes = 0;
    };

    virtual void SeekTo(float seconds) = 0;
    virtual void CloseFile() = 0;
    // Seconds into the file of the read position.
    virtual double GetReadTime() const = 0;
    virtual Layout GetLayout() const = 0;
    // "wav" or "ogg", for the reports.
    virtual const char* GetKind() const = 0;

private:
    struct QueuedBuffer
    {
        ALuint name;
        double start;
        double duration;
    };

    ALuint buffers_[kBufferCount];
    // Samples on their way into a buffer.
    SYS::ByteVector pcm_;
    std::deque<QueuedBuffer> queued_;
    std::recursive_mutex mutex_;
};
} // namespace SND

#pragma once

#include "core/SYS/Thread.h"

#include <AL/al.h>
#include <atomic>
#include <condition_variable>
#include <gc/gc_allocator.h>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

namespace SND
{
class ManagedBuffer;
class SoundEmitter;

// The streaming thread: every 100 ms one pass updates each registered
// (buffer, emitter) pair. Lock order: this manager's lock, then a stream's own.
class StreamManager : public SYS_Thread
{
public:
    using Lock = std::unique_lock<std::recursive_mutex>;

    StreamManager() = default;
    // Stops the thread.
    ~StreamManager() override;

    void Run() override;

    // Sets the running flag and starts the thread; nothing while it runs.
    void Start();
    // Clears the running flag, wakes the thread and joins it.
    void Stop();
    bool IsRunning() const { return running_; }

    void Register(ManagedBuffer* buffer, SoundEmitter* emitter);
    void Unregister(ManagedBuffer* buffer, SoundEmitter* emitter);
    bool IsRegistered(ManagedBuffer* buffer, SoundEmitter* emitter) const;

    // One update of every registered pair, under the lock.
    void RunPass();
    // Held by every sound operation of the main thread, so that none runs beside a pass.
    Lock Acquire() const { return Lock(lock_); }

    // OpenAL buffers are deleted on the main thread only: names unqueued during a
    // pass wait here for the main thread's next frame.
    void DeleteBuffers(const ALuint* names, int count);
    void DeleteRetiredBuffers();

private:
    using Registration = std::pair<ManagedBuffer*, SoundEmitter*>;
    // Scanned: a registered buffer stays alive while it plays.
    using Registrations = std::set<Registration, std::less<Registration>, traceable_allocator<Registration>>;

    Registrations registrations_;
    std::vector<ALuint> retiredBuffers_;
    bool inPass_ = false;
    mutable std::recursive_mutex lock_;
    std::atomic<bool> running_{false};
    // Wakes the thread's sleep at once on a stop.
    std::mutex sleepMutex_;
    std::condition_variable wake_;
};
} // namespace SND

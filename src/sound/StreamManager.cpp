/*
 * Runs the streaming thread. Every 100 ms, unless a stop wakes it early, it takes the recursive
 * lock that the main thread holds through Acquire and updates each registered (buffer, emitter)
 * pair. OpenAL buffer deletions asked for during a pass are held back until DeleteRetiredBuffers.
 */
#include "sound/StreamManager.h"

#include "sound/ManagedBuffer.h"

#include <chrono>

namespace SND
{
namespace
{
constexpr std::chrono::milliseconds kPassInterval(100);
} // namespace

StreamManager::~StreamManager()
{
    Stop();
}

void StreamManager::Start()
{
    // exchange makes a second Start a no-op while running_ is already set.
    if (running_.exchange(true))
        return;
    SYS_Thread::Start();
}

void StreamManager::Stop()
{
    {
        // Set under sleepMutex_ so Run cannot test the flag, miss the notify and then sleep a
        // whole interval.
        std::lock_guard<std::mutex> sleep(sleepMutex_);
        running_ = false;
    }
    wake_.notify_all();
    Join();
}

void StreamManager::Run()
{
    std::unique_lock<std::mutex> sleep(sleepMutex_);
    while (running_)
    {
        if (wake_.wait_for(sleep, kPassInterval, [this] { return !running_; }))
            return;
        // Released for the pass so that Stop can take sleepMutex_ without waiting for a whole
        // pass.
        sleep.unlock();
        RunPass();
        sleep.lock();
    }
}

void StreamManager::Register(ManagedBuffer* buffer, SoundEmitter* emitter)
{
    const Lock lock(lock_);
    registrations_.emplace(buffer, emitter);
}

void StreamManager::Unregister(ManagedBuffer* buffer, SoundEmitter* emitter)
{
    const Lock lock(lock_);
    registrations_.erase(Registration(buffer, emitter));
}

bool StreamManager::IsRegistered(ManagedBuffer* buffer, SoundEmitter* emitter) const
{
    const Lock lock(lock_);
    return registrations_.count(Registration(buffer, emitter)) != 0;
}

void StreamManager::RunPass()
{
    // The lock is recursive, so an Update inside the pass may call Register, Unregister or
    // DeleteBuffers on this same thread.
    const Lock lock(lock_);
    inPass_ = true;
    // An update may register or unregister other pairs: the pass goes on from
    // the successor of the pair it has just updated, wherever the set now stands.
    for (auto next = registrations_.begin(); next != registrations_.end();)
    {
        const Registration pair = *next;
        if (pair.first && pair.second)
            pair.first->Update(*pair.second);
        next = registrations_.upper_bound(pair);
    }
    inPass_ = false;
}

void StreamManager::DeleteBuffers(const ALuint* names, int count)
{
    const Lock lock(lock_);
    // A pass may still use these names, so they wait in retiredBuffers_.
    if (inPass_)
        retiredBuffers_.insert(retiredBuffers_.end(), names, names + count);
    else
        alDeleteBuffers(count, names);
}

void StreamManager::DeleteRetiredBuffers()
{
    const Lock lock(lock_);
    if (retiredBuffers_.empty())
        return;
    alDeleteBuffers(static_cast<ALsizei>(retiredBuffers_.size()), retiredBuffers_.data());
    retiredBuffers_.clear();
}
} // namespace SND

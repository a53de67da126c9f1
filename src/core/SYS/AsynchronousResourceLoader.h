#pragma once

#include "core/SYS/Report.h"
#include "core/SYS/Thread.h"

#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>
#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <string>

namespace SYS
{
// Loads named resources on its own thread, in queue order; a resource wanted now
// jumps the queue. Lock order, on both threads: in flight, then queue, then loaded;
// no thread takes an earlier lock while it holds a later one.
template <class Resource> class AsynchronousResourceLoader : public SYS_Thread
{
public:
    ~AsynchronousResourceLoader() override { Stop(); }

    void Run() override
    {
        while (IsRunningLocked())
            Step();
    }

    // A new resource, or null when it cannot be loaded.
    virtual Resource* Load(const std::string& name) = 0;

    // Sets running, then starts the thread; nothing when it runs already.
    void StartLoading()
    {
        if (running_)
            return;
        {
            boost::lock_guard<boost::mutex> lock(queueMutex_);
            running_ = true;
        }
        Start();
    }

    // Puts the name at the front of the queue.
    void Request(const std::string& name)
    {
        boost::lock_guard<boost::mutex> lock(queueMutex_);
        queue_.push_front(name);
        workAvailable_.notify_all();
    }

    // Appends the names at the back of the queue.
    template <class Names> void Enqueue(const Names& names)
    {
        boost::lock_guard<boost::mutex> lock(queueMutex_);
        queue_.insert(queue_.end(), names.begin(), names.end());
        if (!queue_.empty())
            workAvailable_.notify_all();
    }

    // The loaded resource (null when its loading failed), waiting for a load in
    // flight and requesting the name when it is neither loaded nor loading. The
    // loader keeps the resource. Only while the thread runs.
    Resource* WaitFor(const std::string& name)
    {
        boost::unique_lock<boost::mutex> inFlightLock(inFlightMutex_);
        for (;;)
        {
            loadFinished_.wait(inFlightLock, [&] { return inFlight_ != name; });
            if (const auto [found, resource] = FindLoaded(name); found)
                return resource;
            Request(name);
            // The load we asked for is announced under the in-flight lock, which we
            // hold until we wait: it cannot be missed.
            loadFinished_.wait(inFlightLock);
        }
    }

    // Stops the thread after its current load and drops the loaded resources.
    void Stop()
    {
        if (!running_)
            return;
        {
            boost::lock_guard<boost::mutex> lock(queueMutex_);
            running_ = false;
            workAvailable_.notify_all();
        }
        Join();
        boost::lock_guard<boost::mutex> lock(loadedMutex_);
        loaded_.clear();
    }

    // Main thread only (the main thread alone starts and stops the loader).
    bool IsRunning() const { return running_; }

private:
    bool IsRunningLocked()
    {
        boost::lock_guard<boost::mutex> lock(queueMutex_);
        return running_;
    }

    std::pair<bool, Resource*> FindLoaded(const std::string& name)
    {
        boost::lock_guard<boost::mutex> lock(loadedMutex_);
        const auto entry = loaded_.find(name);
        if (entry == loaded_.end())
            return {false, nullptr};
        return {true, entry->second.get()};
    }

    // One load on the loader thread.
    void Step()
    {
        std::string name;
        {
            boost::unique_lock<boost::mutex> queueLock(queueMutex_);
            for (;;)
            {
                workAvailable_.wait(queueLock, [this] { return !running_ || !queue_.empty(); });
                if (!running_)
                    return;
                name = std::move(queue_.front());
                queue_.pop_front();
                if (!FindLoaded(name).first)
                    break;
            }
        }
        {
            boost::lock_guard<boost::mutex> lock(inFlightMutex_);
            inFlight_ = name;
        }
        std::unique_ptr<Resource> resource;
        try
        {
            resource.reset(Load(name));
        }
        catch (const std::exception& error)
        {
            Report(Error, 0, "SYS: loading '%s' failed: %s", name.c_str(), error.what());
        }
        {
            boost::lock_guard<boost::mutex> lock(loadedMutex_);
            loaded_[name] = std::move(resource);
        }
        boost::lock_guard<boost::mutex> lock(inFlightMutex_);
        inFlight_.clear();
        loadFinished_.notify_all();
    }

    bool running_ = false;
    std::map<std::string, std::unique_ptr<Resource>> loaded_;
    std::deque<std::string> queue_;
    std::string inFlight_;
    boost::mutex queueMutex_;
    boost::mutex loadedMutex_;
    boost::mutex inFlightMutex_;
    boost::condition_variable workAvailable_;
    boost::condition_variable loadFinished_;
};
} // namespace SYS

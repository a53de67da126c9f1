#pragma once

#include <boost/thread/thread.hpp>
#include <memory>

// Base of the worker threads. The thread is registered with the collector for its
// whole life. The owner stops a worker through the worker's own running flag and
// then joins it.
class SYS_Thread
{
public:
    SYS_Thread();
    SYS_Thread(const SYS_Thread&) = delete;
    SYS_Thread& operator=(const SYS_Thread&) = delete;
    // Joins a thread still running, so that it never outlives the object's storage.
    virtual ~SYS_Thread();

    // The thread body.
    virtual void Run() = 0;

    // Starts the thread running Run; returns at once.
    void Start();

protected:
    // Waits for the thread to end and forgets it.
    void Join();

private:
    std::unique_ptr<boost::thread> thread_;
};

/*
 * Run executes on a boost thread inside a collector scope for its whole body. The destructor joins
 * the thread.
 */
#include "core/SYS/Thread.h"

#include "core/SYS/Memory.h"

SYS_Thread::SYS_Thread() = default;

SYS_Thread::~SYS_Thread()
{
    Join();
}

void SYS_Thread::Start()
{
    thread_ = std::make_unique<boost::thread>(
        [this]
        {
            SYS::CollectorThreadScope collectorScope;
            Run();
        });
}

void SYS_Thread::Join()
{
    if (thread_ && thread_->joinable())
        thread_->join();
    // The handle is forgotten even when it was not joinable.
    thread_.reset();
}

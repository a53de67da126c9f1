/*
 * Checks when SYS::PumpMessages blocks. While the window is suspended it waits for the next event,
 * but it does not wait while the loading screen draws or while the window is active. A close event
 * ends the process after each exit slot has run. LateEvent supplies the waking event from a second
 * thread after a delay. Its Cancel reports whether that event was actually pushed, which shows
 * whether the pump waited for it.
 */
#include "core/SYS/MessagePump.h"

#include "MainWindowFixture.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

using namespace Win;

namespace
{
// Pushes an SDL event from another thread after a pause, unless cancelled first.
class LateEvent
{
public:
    LateEvent(SDL_Event event, std::chrono::milliseconds delay)
        : thread_(
              [this, event, delay]() mutable
              {
                  std::unique_lock<std::mutex> lock(mutex_);
                  // With a predicate, wait_for returns true only if cancelled_ became true before
                  // the delay ran out, so cancelling in time pushes nothing.
                  if (cancel_.wait_for(lock, delay, [this] { return cancelled_; }))
                      return;
                  pushed_ = true;
                  SDL_PushEvent(&event);
              })
    {
    }

    ~LateEvent() { Cancel(); }

    // True when the event had to be pushed.
    bool Cancel()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            cancelled_ = true;
        }
        // Notifying after the lock is released lets the waiting thread take the mutex at once. The
        // join then waits until the thread has either pushed or given up, so pushed_ is final when
        // it is read.
        cancel_.notify_one();
        if (thread_.joinable())
            thread_.join();
        return pushed_;
    }

private:
    std::mutex mutex_;
    std::condition_variable cancel_;
    bool cancelled_ = false;
    std::atomic<bool> pushed_{false};
    std::thread thread_;
};
} // namespace

class MessagePumpTest : public MainWindowTest
{
protected:
    SDL_Event FocusGained() { return MakeWindowEvent(*handle(), SDL_WINDOWEVENT_FOCUS_GAINED); }

    // Gaining then losing focus through the pump puts the window in the suspended state that these
    // tests start from.
    void LoseFocus()
    {
        PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
        PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
        SYS::PumpMessages();
        ASSERT_TRUE(SYS::IsSuspended());
    }
};

TEST_F(MessagePumpTest, WaitsWhileSuspendedUntilAMessageArrives)
{
    LoseFocus();
    LateEvent focus(FocusGained(), std::chrono::milliseconds(100));
    SYS::PumpMessages();
    // True means the pump blocked long enough for the 100 ms event to arrive, and that focus gain
    // then cleared the suspension.
    EXPECT_TRUE(focus.Cancel()) << "the pump returned before the message came";
    EXPECT_EQ(SYS::SuspensionCount, 0);
}

TEST_F(MessagePumpTest, DoesNotWaitWhileTheLoadingScreenDraws)
{
    LoseFocus();
    // The 5 s event only rescues a pump that blocks when it should not. Cancel returning false
    // shows the pump returned without it.
    LateEvent rescue(FocusGained(), std::chrono::seconds(5));
    SYS::LoadingScreenDrawing = true;
    SYS::PumpMessages();
    SYS::LoadingScreenDrawing = false;
    EXPECT_FALSE(rescue.Cancel());
    EXPECT_TRUE(SYS::IsSuspended());
}

TEST_F(MessagePumpTest, DoesNotWaitWhileActive)
{
    LateEvent rescue(FocusGained(), std::chrono::seconds(5));
    SYS::PumpMessages();
    EXPECT_FALSE(rescue.Cancel());
}

TEST_F(MessagePumpTest, ClosingTheWindowEndsTheProcessAfterTheExitSlots)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The statement runs in a separate death-test process. The expected stderr must end with both
    // slot lines, so "still running" and exit code 7 would show that FrameSignal had returned
    // instead of exiting.
    EXPECT_EXIT(
        {
            SYS::ConnectOnExit([] { std::fputs("first exit slot\n", stderr); });
            SYS::ConnectOnExit([] { std::fputs("second exit slot\n", stderr); });
            PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
            // The window connected the pump to the frame signal.
            SYS::FrameSignal();
            std::fputs("still running\n", stderr);
            std::exit(7);
        },
        testing::ExitedWithCode(0), "first exit slot\nsecond exit slot\n$");
}

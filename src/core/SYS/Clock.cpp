/*
 * Measures milliseconds on the monotonic clock from the moment the accurate clock was set up, and
 * drives the game clock from that time. GetAccurateTime falls back to the coarse monotonic tick
 * when the fine counter could not be read. Timer::Start records a start time and connects Tick to
 * the frame signal. Each Tick then turns the elapsed real time into a clamped real step and,
 * unless time is paused, a speed-scaled game step.
 */
#include "core/SYS/Clock.h"

#include "core/SYS/GlobalSignals.h"

#include <cmath>
#include <ctime>

namespace SYS
{
namespace
{
struct AccurateClock
{
    bool hasCounter = false;
    int64_t startCount = 0;
};
AccurateClock accurateClock;

constexpr int64_t kCounterFrequency = 1000000000; // nanoseconds
constexpr double kMillisecondsPerCount = 1000.0 / static_cast<double>(kCounterFrequency);

bool ReadCounter(int64_t& count)
{
    timespec now{};
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0)
        return false;
    // Nanoseconds since the monotonic origin; 64 bits hold centuries of them.
    count = static_cast<int64_t>(now.tv_sec) * kCounterFrequency + now.tv_nsec;
    return true;
}

uint32_t MillisecondTick()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    // The value is narrowed to 32 bits, so it wraps every 2^32 milliseconds, about 49.7 days.
    return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000u + now.tv_nsec / 1000000);
}

void SetUpAccurateClock()
{
    int64_t count = 0;
    accurateClock.hasCounter = ReadCounter(count);
    if (accurateClock.hasCounter)
        accurateClock.startCount = count;
}
} // namespace

SystemTimeSource SystemTime;
Timer GameClock(SystemTime);

double GetAccurateTime()
{
    int64_t count = 0;
    if (accurateClock.hasCounter && ReadCounter(count))
        return static_cast<double>(count - accurateClock.startCount) * kMillisecondsPerCount;
    return static_cast<double>(MillisecondTick());
}

void SystemTimeSource::Initialize()
{
    SetUpAccurateClock();
}

void Timer::Start()
{
    speed = 1.0f;
    startTime = timeSource->Now();
    Connect();
}

void Timer::Connect()
{
    frameConnection.disconnect();
    frameConnection = ConnectOnFrame([this] { Tick(); });
}

void Timer::Tick()
{
    // Narrowed to float first: after hours the real time advances in coarser steps.
    const int32_t now = static_cast<int32_t>(std::lrint(static_cast<float>(timeSource->Now() - startTime)));
    // The unsigned subtraction gives the right step even when the signed millisecond count crosses
    // its sign boundary.
    uint32_t step = static_cast<uint32_t>(now) - static_cast<uint32_t>(previousRealTime);
    // A clock that went backwards gives a huge unsigned step, hence the maximum.
    if (maximumStep != 0 && step >= maximumStep)
        step = maximumStep;
    realStep = step;
    realStepFloat = static_cast<float>(step);
    realTime = now;
    previousRealTime = now;

    // While paused the real time still advances, so the first step after the pause is not
    // inflated.
    if (IsTimePaused())
        return;
    scaledStepFloat = realStepFloat * speed;
    // Rounded to whole milliseconds: at speed 0.25, a real step of 17 gives 4.25 and adds 4.
    scaledStep = static_cast<int32_t>(std::lrint(scaledStepFloat));
    gameTime += scaledStep;
}

bool InitializeClocks()
{
    SetUpAccurateClock();
    // Set up first, so that the start time Start records comes from the fine counter's new origin.
    GameClock.Start();
    return true;
}
} // namespace SYS

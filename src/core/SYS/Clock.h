#pragma once

#include <boost/signals2/connection.hpp>
#include <cstdint>

namespace SYS
{
// Milliseconds since the accurate clock was set up (the monotonic clock), or the
// coarse millisecond tick before that.
double GetAccurateTime();

class TimeSource
{
public:
    virtual ~TimeSource() = default;
    virtual void Initialize() = 0;
    // Milliseconds.
    virtual double Now() = 0;
};

class SystemTimeSource : public TimeSource
{
public:
    void Initialize() override;
    double Now() override { return GetAccurateTime(); }
};

// The game clock: turns the time source into a per-frame step, clamped to a
// maximum and scaled by the speed, and a game time that stands still while the
// application is suspended. Its fields are read directly by the rest of the engine.
class Timer
{
public:
    explicit Timer(TimeSource& source) : timeSource(&source) {}
    ~Timer() { frameConnection.disconnect(); }
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    // Speed 1, time counted from now, and ticking on every frame signal.
    void Start();
    // (Re)connects Tick to the frame signal.
    void Connect();
    void Tick();

    // Game time in milliseconds, as the modules that count in unsigned time read it.
    uint32_t GetCurrentTime() const { return static_cast<uint32_t>(gameTime); }

    TimeSource* timeSource;
    boost::signals2::connection frameConnection;
    float speed = 1.0f;
    // Upper bound of the real step; 0 means none.
    uint32_t maximumStep = 0;
    int32_t gameTime = 0;
    int32_t scaledStep = 0;
    float scaledStepFloat = 0.0f;
    double startTime = 0.0;
    int32_t realTime = 0;
    uint32_t realStep = 0;
    float realStepFloat = 0.0f;
    int32_t previousRealTime = 0;
};

extern SystemTimeSource SystemTime;
extern Timer GameClock;

// Sets up the accurate clock and starts the game clock; true.
bool InitializeClocks();
} // namespace SYS

/*
 * Toggles state on a frame once real time passes the next toggle time.
 */
#include "core/SYS/Blinker.h"

#include "core/SYS/Clock.h"
#include "core/SYS/GlobalSignals.h"

void SYS_Blinker::Start()
{
    // Stops a second Start from running Update twice per frame.
    frameConnection.disconnect();
    frameConnection = SYS::ConnectOnFrame([this] { Update(); });
}

void SYS_Blinker::Update()
{
    const uint32_t now = static_cast<uint32_t>(SYS::GameClock.realTime);
    if (now > nextToggleTime)
    {
        state = !state;
        nextToggleTime = now + period;
    }
}

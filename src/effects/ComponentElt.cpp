/*
 * Moves one component through its states: waiting until its age reaches zero, running until a
 * nonzero life span is passed, then stopping until it is no longer alive.
 */
#include "effects/ComponentElt.h"

void VFX_ComponentElt::Tick(int32_t step)
{
    time += step;
    if (state == kWaiting)
    {
        if (time >= 0)
            state = Start() ? kRunning : kFinished;
        return;
    }
    if (lifeSpan != 0 && state == kRunning && lifeSpan < time)
    {
        Stop(false);
        state = kStopping;
    }
    else if (state == kStopping && !IsAlive())
        state = kFinished;
    if (state == kRunning || state == kStopping)
        Update(step);
}

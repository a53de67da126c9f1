/*
 * Owns the program-wide frame, exit and activation signals and the suspension state that clocks
 * read. The Connect functions attach slots to the signals. The first exit connection ties the exit
 * signal to the run time's at-exit list. NotifyActivation counts nested suspensions and announces
 * only the first one and the final resumption.
 */
#include "core/SYS/GlobalSignals.h"

#include <cstdlib>

namespace SYS
{
FrameSignalType FrameSignal;
ExitSignalType ExitSignal;
ActivationSignalType ActivationSignal;
int SuspensionCount = 0;
bool LoadingScreenDrawing = false;

namespace
{
void EmitExitSignal()
{
    ExitSignal();
}
} // namespace

boost::signals2::connection ConnectOnFrame(const std::function<void()>& slot)
{
    return FrameSignal.connect(slot);
}

boost::signals2::connection ConnectOnExit(const std::function<void()>& slot)
{
    // Registered late, when start-up connects its first slot, so it runs before
    // the handlers registered while the program loaded.
    static const bool registered = std::atexit(EmitExitSignal) == 0;
    (void)registered;
    // The returned connection lets the caller disconnect the slot before exit.
    return ExitSignal.connect(slot);
}

boost::signals2::connection ConnectOnActivate(const std::function<void(bool, WindowHandle)>& slot)
{
    return ActivationSignal.connect(slot);
}

// For example, two suspensions take the count from 0 to 1, which announces false, and from 1 to 2
// silently. Two resumptions take it to 1 silently and then to 0, which announces true. An
// unmatched resumption at 0 drops to -1, is reset to 0 and announces nothing.
void NotifyActivation(bool active, WindowHandle window)
{
    if (!active)
    {
        if (SuspensionCount++ == 0)
            ActivationSignal(false, window);
        return;
    }
    if (--SuspensionCount == 0)
        ActivationSignal(true, window);
    else if (SuspensionCount < 0)
        SuspensionCount = 0;
}
} // namespace SYS

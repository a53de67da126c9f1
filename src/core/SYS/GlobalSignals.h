#pragma once

#include <boost/signals2/signal.hpp>
#include <functional>

namespace Win
{
class Window;
} // namespace Win

namespace SYS
{
// The native window as the activation signal carries it.
using WindowHandle = Win::Window*;

using FrameSignalType = boost::signals2::signal<void()>;
using ExitSignalType = boost::signals2::signal<void()>;
using ActivationSignalType = boost::signals2::signal<void(bool active, WindowHandle window)>;

// Emitted once per main-loop iteration, before the frame runs.
extern FrameSignalType FrameSignal;
// Emitted once, during the run time's normal exit.
extern ExitSignalType ExitSignal;
// Emitted when the application loses or regains the user's attention.
extern ActivationSignalType ActivationSignal;

// Suspensions (focus lost, minimised, moving...) not yet matched by a resumption;
// the application is suspended while it is not 0. Main thread only.
extern int SuspensionCount;

inline bool IsSuspended()
{
    return SuspensionCount != 0;
}

// Set by the loading screen while it draws a frame: time goes on then, even while
// the application is suspended.
extern bool LoadingScreenDrawing;

// Whether the clocks and the frame-rate counter stand still this frame.
inline bool IsTimePaused()
{
    return IsSuspended() && !LoadingScreenDrawing;
}

boost::signals2::connection ConnectOnFrame(const std::function<void()>& slot);
// The first exit slot registers the emitter with the run time's at-exit list.
boost::signals2::connection ConnectOnExit(const std::function<void()>& slot);
boost::signals2::connection ConnectOnActivate(const std::function<void(bool, WindowHandle)>& slot);

// active false suspends, true resumes; only the first suspension and the last
// resumption are announced on the activation signal.
void NotifyActivation(bool active, WindowHandle window);
} // namespace SYS

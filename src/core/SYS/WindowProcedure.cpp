/*
 * Handles every message of a window of this class. Close and destroy end the message loop.
 * Activation, focus, minimise, menu-loop and size-move messages set or clear bits in one file-wide
 * set of suspension reasons. Everything else goes to the window's handler chain, then to the
 * procedure it replaced, or to the default one. Each change of a reason's bit is reported once
 * through NotifyActivation.
 */
#include "core/SYS/WindowProcedure.h"

#include "core/SYS/GlobalSignals.h"
#include "core/SYS/Window.h"
#include "platform/window/MessageQueue.h"

namespace SYS
{
namespace
{
// Each reason suspends once and resumes once, whatever the messages repeat,
// so the suspension count always comes back to 0.
enum SuspensionReason : unsigned
{
    kDeactivated = 1,
    kFocusLost = 2,
    kMinimised = 4,
    kInMenuLoop = 8,
    kInSizeMove = 16,
};

// One bit per SuspensionReason, set while that reason holds; every window this procedure serves
// shares it.
unsigned g_suspensionReasons = 0;

void SetSuspended(SuspensionReason reason, bool suspended, Win::Window* window)
{
    // Only a change acts: from 0, SIZE_MINIMIZED sets kMinimised (4) and reports a suspension; a
    // second SIZE_MINIMIZED finds that bit already set and returns.
    if (((g_suspensionReasons & reason) != 0) == suspended)
        return;
    g_suspensionReasons ^= reason;
    NotifyActivation(!suspended, window);
}

// Suspensions and resumptions of one message; true when the procedure answers
// it without the handlers.
bool UpdateSuspension(Win::Window* window, uint32_t message, uint32_t wParam)
{
    using namespace Win;
    switch (message)
    {
    case WM_ACTIVATE:
        if (!FollowFocus)
            return false;
        // Answered here, so while focus is followed neither the handlers nor the default procedure
        // see activation.
        SetSuspended(kDeactivated, LowWord(wParam) == WA_INACTIVE, window);
        return true;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        if (FollowFocus)
            SetSuspended(kFocusLost, message == WM_KILLFOCUS, window);
        return false;
    case WM_SIZE:
        if (wParam == SIZE_RESTORED || wParam == SIZE_MAXIMIZED || wParam == SIZE_MAXSHOW)
            SetSuspended(kMinimised, false, window);
        else if (wParam == SIZE_MINIMIZED || wParam == SIZE_MAXHIDE)
            SetSuspended(kMinimised, true, window);
        return false;
    case WM_SYSCOMMAND:
        // The low four bits of the command are the system's own, so they are masked off before
        // comparing.
        if ((wParam & 0xFFF0) == SC_MINIMIZE)
            SetSuspended(kMinimised, true, window);
        else if ((wParam & 0xFFF0) == SC_MAXIMIZE)
            SetSuspended(kMinimised, false, window);
        return false;
    case WM_ENTERMENULOOP:
    case WM_EXITMENULOOP:
        SetSuspended(kInMenuLoop, message == WM_ENTERMENULOOP, window);
        return false;
    case WM_ENTERSIZEMOVE:
    case WM_EXITSIZEMOVE:
        SetSuspended(kInSizeMove, message == WM_ENTERSIZEMOVE, window);
        return false;
    default:
        return false;
    }
}
} // namespace

Win::MessageResult WindowProcedure(Win::Window* window, uint32_t message, uint32_t wParam, uint32_t lParam)
{
    // Null while the window is being made.
    auto* record = window ? static_cast<SYS_Window*>(window->UserData()) : nullptr;
    if (message == Win::WM_DESTROY || message == Win::WM_CLOSE)
    {
        Win::PostQuitMessage(0);
        return 0;
    }
    // By the time the handlers see this message, NotifyActivation has already run for it.
    if (UpdateSuspension(window, message, wParam))
        return 0;
    if (record)
    {
        int result = 0;
        if (record->messageSignal(message, wParam, lParam, &result) == BL::kHandled)
            return result;
    }
    return Win::CallWindowProcedure(record ? record->previousProcedure : Win::DefWindowProc, window, message, wParam,
                                    lParam);
}
} // namespace SYS

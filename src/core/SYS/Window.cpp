/*
 * One window class is registered once video has started, and the main window is created through
 * the Win layer. A SYS_Window is tied to its handle through the handle's user data. Construction
 * also connects message pumping to every frame. FollowFocus is cleared when a child window is
 * made.
 */
#include "core/SYS/Window.h"

#include "core/SYS/GlobalSignals.h"
#include "core/SYS/MessagePump.h"
#include "core/SYS/WindowProcedure.h"
#include "platform/window/Cursor.h"

namespace SYS
{
bool FollowFocus = true;

namespace
{
constexpr const char* kWindowClassName = "Zeph";
bool g_classNotRegistered = true;
} // namespace

bool RegisterWindowClass()
{
    // A failed start or registration leaves the flag set, so the next call tries again.
    if (g_classNotRegistered && Win::StartVideo())
    {
        Win::WindowClass windowClass;
        windowClass.name = kWindowClassName;
        windowClass.style = Win::CS_BYTEALIGNWINDOW | Win::CS_OWNDC;
        windowClass.procedure = WindowProcedure;
        windowClass.cursor = Win::LoadSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
        if (Win::RegisterClass(windowClass))
            g_classNotRegistered = false;
    }
    return !g_classNotRegistered;
}

bool CreateMainWindow(uint32_t style, SYS_Window& window, int width, int height, const char* title)
{
    if (!RegisterWindowClass())
        return false;
    // Style 0 selects a standard overlapped window.
    if (style == 0)
        style = Win::WS_OVERLAPPEDWINDOW;
    // The sizes stay client sizes: SDL sizes the client area, and the frame
    // around it is the window manager's.
    Win::Window* parent = nullptr;
    // A child is parented to a window of this class found by name, or to none when there is no
    // such window.
    if (style & Win::WS_CHILD)
    {
        FollowFocus = false;
        parent = Win::FindWindow(kWindowClassName, nullptr);
    }
    // The destructor puts this procedure back on the handle before destroying it.
    window.previousProcedure = Win::DefWindowProc;
    window.handle = Win::CreateWindow(kWindowClassName, title, style, Win::CW_USEDEFAULT, Win::CW_USEDEFAULT, width,
                                      height, parent);
    return window.handle != nullptr;
}
} // namespace SYS

SYS_Window::SYS_Window(int width, int height, const char* title, uint32_t style)
{
    SYS::CreateMainWindow(style, *this, width, height, title);
    if (handle)
        handle->SetUserData(this);
    SYS::ConnectOnFrame(SYS::PumpMessages);
}

SYS_Window::~SYS_Window()
{
    if (!handle)
        return;
    // The object is detached from the handle before the window is destroyed, so nothing reaches it
    // through the user data afterwards.
    handle->SetProcedure(previousProcedure);
    handle->SetUserData(nullptr);
    Win::DestroyWindow(handle);
}

boost::signals2::connection SYS_Window::ConnectMessageHandler(const SYS::MessageSignal::slot_type& handler)
{
    return messageSignal.connect(handler);
}

#pragma once

#include "platform/window/Window.h"

#include <boost/signals2/signal.hpp>
#include <cstdint>

namespace BL
{
// A window-message handler's answer: kHandled consumes the message, any other
// value lets the next handler see it.
using CbkReturnType = int;
constexpr CbkReturnType kHandled = 0;
constexpr CbkReturnType kNotHandled = 1;
} // namespace BL

namespace SYS
{
// While true, losing and regaining the focus suspends and resumes the
// application; a window embedded in another application's window ignores it.
extern bool FollowFocus;

// Asks the handlers in connection order and stops at the first that consumes
// the message: kHandled then, kNotHandled when none did.
struct MessageHandlerCombiner
{
    using result_type = BL::CbkReturnType;

    template <typename Iterator> result_type operator()(Iterator first, Iterator last) const
    {
        for (; first != last; ++first)
            if (*first == BL::kHandled)
                return BL::kHandled;
        return BL::kNotHandled;
    }
};

// (message, wParam, lParam, result): a consuming handler writes the window
// procedure's result through the last argument.
using MessageSignal =
    boost::signals2::signal<BL::CbkReturnType(unsigned, unsigned, unsigned, int*), MessageHandlerCombiner>;

// Registers the "Zeph" window class once; true when it exists afterwards.
bool RegisterWindowClass();
} // namespace SYS

// The application window and the chain of handlers its procedure offers every
// message to.
class SYS_Window
{
public:
    // A style of 0 is WS_OVERLAPPEDWINDOW; width and height are the client
    // size. The creator checks handle: null when creation failed.
    SYS_Window(int width, int height, const char* title, uint32_t style);
    // Gives the window back to the procedure it had before, then closes it.
    ~SYS_Window();
    SYS_Window(const SYS_Window&) = delete;
    SYS_Window& operator=(const SYS_Window&) = delete;

    // After the handlers already connected.
    boost::signals2::connection ConnectMessageHandler(const SYS::MessageSignal::slot_type& handler);

    Win::Window* handle = nullptr;
    Win::WindowProcedure previousProcedure = nullptr;
    SYS::MessageSignal messageSignal;
};

namespace SYS
{
bool CreateMainWindow(uint32_t style, SYS_Window& window, int width, int height, const char* title);
} // namespace SYS

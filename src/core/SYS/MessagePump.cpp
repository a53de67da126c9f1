/*
 * Drains the window message queue once a frame and counts the drains for PumpCount.
 */
#include "core/SYS/MessagePump.h"

#include "core/SYS/GlobalSignals.h"
#include "platform/window/MessageQueue.h"

#include <cstdlib>

namespace SYS
{
namespace
{
uint32_t g_pumps = 0;
} // namespace

void PumpMessages()
{
    if (IsSuspended() && !LoadingScreenDrawing)
        Win::WaitMessage();
    Win::Message message;
    while (Win::PeekMessage(message))
    {
        if (message.message == Win::WM_QUIT)
            std::exit(0);
        Win::TranslateMessage(message);
        Win::DispatchMessage(message);
    }
    // Counted only when no quit message ended the process; wraps after 2^32 pumps.
    ++g_pumps;
}

uint32_t PumpCount()
{
    return g_pumps;
}
} // namespace SYS

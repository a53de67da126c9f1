#include "core/SYS/MessagePump.h"

#include "core/SYS/GlobalSignals.h"
#include "platform/window/MessageQueue.h"

#include <cstdlib>

namespace SYS
{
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
}
} // namespace SYS

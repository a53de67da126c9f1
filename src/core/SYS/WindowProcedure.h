#pragma once

#include "platform/window/Window.h"

namespace SYS
{
// The "Zeph" class's procedure: turns activation, focus, minimise, menu-loop
// and size-move messages into suspensions and resumptions, posts the quit
// message on close, then offers the message to the window's handlers.
Win::MessageResult WindowProcedure(Win::Window* window, uint32_t message, uint32_t wParam, uint32_t lParam);
} // namespace SYS

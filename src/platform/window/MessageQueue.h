#pragma once

#include "platform/window/Window.h"

// The thread's message queue: messages posted by the program and those made
// from SDL's events, taken in order by the message pump.
namespace Win
{
bool PostMessage(Window* window, uint32_t message, uint32_t wParam, uint32_t lParam);
// WM_QUIT with the code in wParam.
void PostQuitMessage(int exitCode);
// Removes the next message, after turning SDL's pending events into messages.
bool PeekMessage(Message& message);
// Blocks until the queue holds a message.
void WaitMessage();
// Queues WM_CHAR for keys that type control characters (Backspace, Tab, Enter,
// Escape, Ctrl+letter); SDL's text input gives the printable ones.
bool TranslateMessage(const Message& message);
MessageResult DispatchMessage(const Message& message);
// Drops what is queued for a window that is going away.
void DiscardMessages(Window* window);
} // namespace Win

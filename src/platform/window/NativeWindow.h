#pragma once

namespace Win
{
class Window;

// The desktop's id of the window (an X11 window), for helper programs that
// attach dialogs to it; 0 when the video driver has none.
unsigned long NativeWindowId(Window* window);
} // namespace Win

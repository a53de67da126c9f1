#include "platform/window/NativeWindow.h"

#include "platform/window/Window.h"

// Kept apart: the system window header brings in Xlib and its macros.
#include <SDL_syswm.h>

namespace Win
{
unsigned long NativeWindowId(Window* window)
{
    if (!window)
        return 0;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window->Sdl(), &info))
        return 0;
#if defined(SDL_VIDEO_DRIVER_X11)
    if (info.subsystem == SDL_SYSWM_X11)
        return static_cast<unsigned long>(info.info.x11.window);
#endif
    return 0;
}
} // namespace Win

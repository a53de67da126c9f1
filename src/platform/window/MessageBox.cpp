/*
 * Shows a simple SDL message box with an icon taken from the type, or prints "caption: text" to
 * stderr when the video driver is headless or the box fails to show. It returns IDOK whatever the
 * type's buttons are.
 */
#include "platform/window/MessageBox.h"

#include <cstdio>
#include <cstring>

namespace Win
{
namespace
{
bool IsHeadlessDriver(const char* driver)
{
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

uint32_t SdlIconFlags(uint32_t type)
{
    // Only the icon field of type is read; anything other than error or warning shows as
    // information.
    switch (type & 0xF0)
    {
    case MB_ICONERROR:
        return SDL_MESSAGEBOX_ERROR;
    case MB_ICONWARNING:
        return SDL_MESSAGEBOX_WARNING;
    default:
        return SDL_MESSAGEBOX_INFORMATION;
    }
}
} // namespace

int MessageBox(Window* owner, const std::string& text, const std::string& caption, uint32_t type)
{
    // The environment variable is checked too, so a headless run is detected even before video has
    // started.
    const bool headless =
        IsHeadlessDriver(SDL_GetCurrentVideoDriver()) || IsHeadlessDriver(SDL_getenv("SDL_VIDEODRIVER"));
    if (headless || SDL_ShowSimpleMessageBox(SdlIconFlags(type), caption.c_str(), text.c_str(),
                                             owner ? owner->Sdl() : nullptr) != 0)
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    return IDOK;
}
} // namespace Win

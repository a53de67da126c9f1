/*
 * Switches SDL's text input on and off; starting it brings up video if needed, while stopping and
 * querying only check that video is running.
 */
#include "platform/window/TextInput.h"

namespace Win
{
void StartTextInput()
{
    if (StartVideo())
        SDL_StartTextInput();
}

void StopTextInput()
{
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_StopTextInput();
}

bool IsTextInputActive()
{
    return SDL_WasInit(SDL_INIT_VIDEO) && SDL_IsTextInputActive();
}

void SetTextInputRect(const Rect& client)
{
    SDL_Rect rect{client.left, client.top, client.Width(), client.Height()};
    SDL_SetTextInputRect(&rect);
}
} // namespace Win

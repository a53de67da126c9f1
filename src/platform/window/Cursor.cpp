/*
 * Keeps the Windows-style mouse rules on top of SDL. A display counter decides visibility, clip
 * rectangles and positions are converted between screen and window-client coordinates, and capture
 * is remembered by window id in file state.
 */
#include "platform/window/Cursor.h"

#include <algorithm>

namespace Win
{
namespace
{
// Starts at 0, so the cursor shows until ShowCursor(false) brings it to -1, and a later
// ShowCursor(true) brings it back to 0.
int g_displayCount = 0;
uint32_t g_captureWindowId = 0;
} // namespace

int ShowCursor(bool show)
{
    g_displayCount += show ? 1 : -1;
    SDL_ShowCursor(g_displayCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return g_displayCount;
}

bool ClipCursor(Window* window, const Rect* screenRect)
{
    if (!window)
        return false;
    if (!screenRect)
        return SDL_SetWindowMouseRect(window->Sdl(), nullptr) == 0;
    const Rect client = window->ScreenRect();
    const int left = std::max(screenRect->left, client.left);
    const int top = std::max(screenRect->top, client.top);
    const int right = std::min(screenRect->right, client.right);
    const int bottom = std::min(screenRect->bottom, client.bottom);
    // An empty intersection leaves any earlier clip in place and reports failure.
    if (right <= left || bottom <= top)
        return false;
    const SDL_Rect area{left - client.left, top - client.top, right - left, bottom - top};
    return SDL_SetWindowMouseRect(window->Sdl(), &area) == 0;
}

bool SetCursorPos(int x, int y)
{
    // With a focused window the point is turned into that window's coordinates; without one it is
    // warped globally.
    if (Window* window = GetFocus())
    {
        const Point client = window->ScreenToClient({x, y});
        SDL_WarpMouseInWindow(window->Sdl(), client.x, client.y);
        return true;
    }
    return SDL_WarpMouseGlobal(x, y) == 0;
}

Point GetCursorPos()
{
    Point point;
    SDL_Window* focus = SDL_GetMouseFocus();
    Window* window = focus ? WindowFromId(SDL_GetWindowID(focus)) : nullptr;
    if (!window)
    {
        SDL_GetGlobalMouseState(&point.x, &point.y);
        return point;
    }
    // SDL gives the position relative to the window under the mouse, so it is turned back into
    // screen coordinates.
    SDL_GetMouseState(&point.x, &point.y);
    return window->ClientToScreen(point);
}

Window* SetCapture(Window* window)
{
    Window* previous = GetCapture();
    // The id, not the pointer, is kept, and GetCapture looks the window up again on each call.
    g_captureWindowId = window ? window->Id() : 0;
    // Drivers without global capture still keep the window's own mouse events.
    SDL_CaptureMouse(window ? SDL_TRUE : SDL_FALSE);
    return previous;
}

bool ReleaseCapture()
{
    SetCapture(nullptr);
    return true;
}

Window* GetCapture()
{
    return g_captureWindowId ? WindowFromId(g_captureWindowId) : nullptr;
}

// SDL tells neither: every mouse it reads has left, middle, right and the two side buttons.
int GetMouseButtonCount()
{
    return 5;
}

unsigned GetWheelScrollLines()
{
    return 3;
}

Cursor* LoadSystemCursor(SDL_SystemCursor id)
{
    return SDL_CreateSystemCursor(id);
}

Cursor* CreateCursor(int width, int height, const uint32_t* pixels, int hotX, int hotY)
{
    SDL_Surface* surface = CreateArgbSurface(width, height, pixels);
    if (!surface)
        return nullptr;
    // The hot spot is clamped into the image: hotX 40 on a 32-wide cursor becomes 31.
    Cursor* cursor = SDL_CreateColorCursor(surface, std::clamp(hotX, 0, width - 1), std::clamp(hotY, 0, height - 1));
    SDL_FreeSurface(surface);
    return cursor;
}

Cursor* SetCursor(Cursor* cursor)
{
    Cursor* previous = SDL_GetCursor();
    // A null cursor only queries the current one.
    if (cursor)
        SDL_SetCursor(cursor);
    return previous;
}

void DestroyCursor(Cursor* cursor)
{
    if (cursor)
        SDL_FreeCursor(cursor);
}
} // namespace Win

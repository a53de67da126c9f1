#pragma once

#include "platform/window/Window.h"

// The mouse cursor as Windows manages it: a display counter, clipping,
// positions in screen coordinates and mouse capture.
namespace Win
{
// Moves the display counter up or down and returns it; the cursor shows
// while the counter is 0 or more.
int ShowCursor(bool show);
// Keeps the cursor inside the part of the rectangle (screen coordinates) that
// covers the window's client area; null frees it.
bool ClipCursor(Window* window, const Rect* screenRect);
bool SetCursorPos(int x, int y);
Point GetCursorPos();

// Mouse messages keep coming to the window while a button is dragged outside.
Window* SetCapture(Window* window);
bool ReleaseCapture();
Window* GetCapture();

// What the mouse offers: the buttons SDL reports and the lines one wheel notch scrolls.
int GetMouseButtonCount();
unsigned GetWheelScrollLines();

Cursor* LoadSystemCursor(SDL_SystemCursor id);
// Pixels are 32-bit ARGB, row by row from the top; the hot spot is in pixels.
Cursor* CreateCursor(int width, int height, const uint32_t* pixels, int hotX, int hotY);
// Returns the cursor it replaces; null leaves the cursor as it is.
Cursor* SetCursor(Cursor* cursor);
void DestroyCursor(Cursor* cursor);
} // namespace Win

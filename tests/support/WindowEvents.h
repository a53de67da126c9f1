#pragma once

#include "platform/window/MessageQueue.h"

#include <vector>

// A window event addressed to window, as the video driver would report it.
inline SDL_Event MakeWindowEvent(const Win::Window& window, SDL_WindowEventID id, int data1 = 0, int data2 = 0)
{
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = window.Id();
    event.window.event = id;
    event.window.data1 = data1;
    event.window.data2 = data2;
    return event;
}

inline void PushWindowEvent(const Win::Window& window, SDL_WindowEventID id, int data1 = 0, int data2 = 0)
{
    SDL_Event event = MakeWindowEvent(window, id, data1, data2);
    SDL_PushEvent(&event);
}

// A mouse button pressed or released over window at client point (x, y), as the
// clicks-th click in a row.
inline void PushMouseButton(const Win::Window& window, bool down, uint8_t button, uint8_t clicks, int x, int y)
{
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.windowID = window.Id();
    event.button.button = button;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = clicks;
    event.button.x = x;
    event.button.y = y;
    SDL_PushEvent(&event);
}

// The mouse moved to client point (x, y) of window.
inline void PushMouseMotion(const Win::Window& window, int x, int y)
{
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = window.Id();
    event.motion.x = x;
    event.motion.y = y;
    SDL_PushEvent(&event);
}

// Takes every queued message, pending SDL events included.
inline std::vector<Win::Message> DrainMessages()
{
    std::vector<Win::Message> messages;
    Win::Message message;
    while (Win::PeekMessage(message))
        messages.push_back(message);
    return messages;
}

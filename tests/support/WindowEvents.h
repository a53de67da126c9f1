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

// Takes every queued message, pending SDL events included.
inline std::vector<Win::Message> DrainMessages()
{
    std::vector<Win::Message> messages;
    Win::Message message;
    while (Win::PeekMessage(message))
        messages.push_back(message);
    return messages;
}

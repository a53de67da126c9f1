#pragma once

#include "platform/window/Messages.h"

#include <SDL.h>
#include <deque>

namespace Win
{
// Appends the messages Windows would send for one SDL event: window state
// changes only when they change what was last announced, double clicks only
// for classes with CS_DBLCLKS, the wheel at WHEEL_DELTA per notch.
void TranslateEvent(const SDL_Event& event, std::deque<Message>& queue);
} // namespace Win

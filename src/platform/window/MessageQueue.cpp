/*
 * One process-wide queue holds both posted messages and messages made from SDL events, which
 * PeekMessage and WaitMessage translate only when asked. A pump waits or peeks, passes the message
 * to TranslateMessage, then to DispatchMessage, which hands it to the window's procedure through
 * SendMessage. TranslateMessage pushes its WM_CHAR at the front so it is read next. DestroyWindow
 * calls DiscardMessages so that no queued message names a deleted window.
 */
#include "platform/window/MessageQueue.h"

#include "platform/window/Keys.h"
#include "platform/window/SdlEventTranslator.h"

#include <algorithm>
#include <deque>

namespace Win
{
namespace
{
std::deque<Message>& Queue()
{
    static std::deque<Message> queue;
    return queue;
}

void TranslatePendingEvents()
{
    // Without the video subsystem there are no SDL events, but posted messages are still returned.
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return;
    SDL_Event event;
    while (SDL_PollEvent(&event))
        TranslateEvent(event, Queue());
}

uint32_t ControlCharacterOf(uint32_t virtualKey)
{
    switch (virtualKey)
    {
    case VK_BACK:
    case VK_TAB:
        return virtualKey;
    case VK_RETURN:
        return '\r';
    case VK_ESCAPE:
        return 27;
    default:
        break;
    }
    // Ctrl+letter gives control codes 1 to 26, e.g. Ctrl+C ('C' = 67) gives 67 - 65 + 1 = 3; with
    // Alt also held the key gives no character.
    const SDL_Keymod modifiers = SDL_GetModState();
    if ((modifiers & KMOD_CTRL) && !(modifiers & KMOD_ALT) && virtualKey >= 'A' && virtualKey <= 'Z')
        return virtualKey - 'A' + 1;
    return 0;
}
} // namespace

bool PostMessage(Window* window, uint32_t message, uint32_t wParam, uint32_t lParam)
{
    Queue().push_back({window, message, wParam, lParam, SDL_GetTicks()});
    return true;
}

void PostQuitMessage(int exitCode)
{
    PostMessage(nullptr, WM_QUIT, static_cast<uint32_t>(exitCode), 0);
}

bool PeekMessage(Message& message)
{
    TranslatePendingEvents();
    auto& queue = Queue();
    if (queue.empty())
        return false;
    message = queue.front();
    queue.pop_front();
    return true;
}

void WaitMessage()
{
    auto& queue = Queue();
    // Stops waiting when video is not started or SDL_WaitEvent reports an error, so the caller may
    // still find the queue empty.
    while (queue.empty() && SDL_WasInit(SDL_INIT_VIDEO))
    {
        SDL_Event event;
        if (!SDL_WaitEvent(&event))
            return;
        TranslateEvent(event, queue);
    }
}

bool TranslateMessage(const Message& message)
{
    if (message.message != WM_KEYDOWN)
        return false;
    const uint32_t character = ControlCharacterOf(message.wParam);
    if (character == 0)
        return false;
    // The character follows its key at once, ahead of later input.
    Queue().push_front({message.window, WM_CHAR, character, message.lParam & 0xFFFFFFu, message.time});
    return true;
}

MessageResult DispatchMessage(const Message& message)
{
    // Messages without a window, such as WM_QUIT, are not dispatched and yield 0.
    return message.window ? SendMessage(message.window, message.message, message.wParam, message.lParam) : 0;
}

void DiscardMessages(Window* window)
{
    auto& queue = Queue();
    queue.erase(std::remove_if(queue.begin(), queue.end(), [window](const Message& m) { return m.window == window; }),
                queue.end());
}
} // namespace Win

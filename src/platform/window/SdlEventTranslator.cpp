/*
 * Turns each SDL event into the Windows-style messages the engine's procedures expect and appends
 * them to the caller's queue. Window events are checked against the flags the window last
 * announced, so repeated SDL notices produce no repeated WM_ACTIVATE or WM_SIZE, and the updated
 * flags are stored back. Mouse, wheel, key and text events go to the window SDL names, or to the
 * focused window when that id is unknown. A file-wide mask of held buttons is shared by the
 * button, motion and wheel messages.
 */
#include "platform/window/SdlEventTranslator.h"

#include "platform/window/Cursor.h"
#include "platform/window/Keys.h"
#include "platform/window/TextEncoding.h"
#include "platform/window/Window.h"

#include <algorithm>
#include <cmath>

namespace Win
{
namespace
{
// MK_ flags of the buttons held, as the button messages announced them.
uint32_t g_buttonsDown = 0;

// The messages and MK_ flag for one SDL button; xButton becomes the high word of wParam and is
// nonzero only for the two extra buttons.
struct ButtonMessages
{
    uint32_t flag;
    uint32_t down;
    uint32_t up;
    uint32_t doubleClick;
    uint32_t xButton;
};

// False for buttons with no Windows message, whose events the caller then drops.
bool FindButton(uint8_t sdlButton, ButtonMessages& button)
{
    switch (sdlButton)
    {
    case SDL_BUTTON_LEFT:
        button = {MK_LBUTTON, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, 0};
        return true;
    case SDL_BUTTON_MIDDLE:
        button = {MK_MBUTTON, WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK, 0};
        return true;
    case SDL_BUTTON_RIGHT:
        button = {MK_RBUTTON, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK, 0};
        return true;
    case SDL_BUTTON_X1:
        button = {MK_XBUTTON1, WM_XBUTTONDOWN, WM_XBUTTONUP, WM_XBUTTONDBLCLK, XBUTTON1};
        return true;
    case SDL_BUTTON_X2:
        button = {MK_XBUTTON2, WM_XBUTTONDOWN, WM_XBUTTONUP, WM_XBUTTONDBLCLK, XBUTTON2};
        return true;
    default:
        return false;
    }
}

// Falls back to the focused window, so events with an id of 0 or an unknown id still reach the
// keyboard's window; the result may still be null.
Window* TargetOf(uint32_t windowId)
{
    Window* window = WindowFromId(windowId);
    return window ? window : GetFocus();
}

// Button bits come from g_buttonsDown, which TranslateButton updates before reading this, so a
// down message already includes its own button and an up message no longer does.
uint32_t MouseKeyFlags()
{
    const SDL_Keymod modifiers = SDL_GetModState();
    return g_buttonsDown | ((modifiers & KMOD_SHIFT) ? uint32_t(MK_SHIFT) : 0u) |
           ((modifiers & KMOD_CTRL) ? uint32_t(MK_CONTROL) : 0u);
}

void Push(std::deque<Message>& queue, Window* window, uint32_t message, uint32_t wParam, uint32_t lParam, uint32_t time)
{
    queue.push_back({window, message, wParam, lParam, time});
}

// ClientRect has left and top at 0, so right and bottom are width and height, with the width in
// the low word.
uint32_t ClientSize(const Window& window)
{
    const Rect client = window.ClientRect();
    return MakeLong(client.right, client.bottom);
}

void TranslateWindowEvent(const SDL_WindowEvent& event, std::deque<Message>& queue)
{
    Window* window = WindowFromId(event.windowID);
    if (!window)
        return;
    // A local copy of the announced flags; each case updates it and the final SetAnnouncedFlags
    // stores it, even when nothing changed.
    uint32_t flags = window->AnnouncedFlags();
    const bool focused = flags & SDL_WINDOW_INPUT_FOCUS;
    const bool minimised = flags & SDL_WINDOW_MINIMIZED;
    const bool maximised = flags & SDL_WINDOW_MAXIMIZED;
    auto push = [&](uint32_t message, uint32_t wParam, uint32_t lParam)
    { Push(queue, window, message, wParam, lParam, event.timestamp); };
    switch (event.event)
    {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        if (focused)
            break;
        flags |= SDL_WINDOW_INPUT_FOCUS;
        // The high word of wParam is 1 when the window is minimised.
        push(WM_ACTIVATE, MakeLong(WA_ACTIVE, minimised ? 1 : 0), 0);
        push(WM_SETFOCUS, 0, 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        if (!focused)
            break;
        flags &= ~SDL_WINDOW_INPUT_FOCUS;
        push(WM_ACTIVATE, MakeLong(WA_INACTIVE, minimised ? 1 : 0), 0);
        push(WM_KILLFOCUS, 0, 0);
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        if (minimised)
            break;
        flags |= SDL_WINDOW_MINIMIZED;
        push(WM_SIZE, SIZE_MINIMIZED, 0);
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
        // Announced again if the window was also minimised, since maximising clears that flag.
        if (maximised && !minimised)
            break;
        flags = (flags | SDL_WINDOW_MAXIMIZED) & ~SDL_WINDOW_MINIMIZED;
        push(WM_SIZE, SIZE_MAXIMIZED, ClientSize(*window));
        break;
    case SDL_WINDOWEVENT_RESTORED:
        if (!minimised && !maximised)
            break;
        flags &= ~(SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED);
        push(WM_SIZE, SIZE_RESTORED, ClientSize(*window));
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        // Size changes while minimised are not announced; the wParam follows the last announced
        // maximised state.
        if (!minimised)
            push(WM_SIZE, maximised ? SIZE_MAXIMIZED : SIZE_RESTORED, MakeLong(event.data1, event.data2));
        break;
    case SDL_WINDOWEVENT_MOVED:
        push(WM_MOVE, 0, MakeLong(event.data1, event.data2));
        break;
    case SDL_WINDOWEVENT_CLOSE:
        push(WM_CLOSE, 0, 0);
        break;
    default:
        break;
    }
    window->SetAnnouncedFlags(flags);
}

void TranslateMotion(const SDL_MouseMotionEvent& event, std::deque<Message>& queue)
{
    Window* window = TargetOf(event.windowID);
    if (!window)
        return;
    const Rect client = window->ClientRect();
    // Motion outside the client area, or while a window holds the capture, sends only
    // WM_MOUSEMOVE, with no WM_SETCURSOR.
    const bool inside = event.x >= 0 && event.y >= 0 && event.x < client.right && event.y < client.bottom;
    // WM_SETCURSOR is queued before the move so the procedure or DefWindowProc can set the class
    // cursor first; its lParam packs HTCLIENT with the message that caused it.
    if (inside && !GetCapture())
        Push(queue, window, WM_SETCURSOR, window->Id(), MakeLong(HTCLIENT, WM_MOUSEMOVE), event.timestamp);
    Push(queue, window, WM_MOUSEMOVE, MouseKeyFlags(), MakeLong(event.x, event.y), event.timestamp);
}

void TranslateButton(const SDL_MouseButtonEvent& event, std::deque<Message>& queue)
{
    Window* window = TargetOf(event.windowID);
    ButtonMessages button;
    if (!window || !FindButton(event.button, button))
        return;
    uint32_t message = button.up;
    if (event.state == SDL_PRESSED)
    {
        g_buttonsDown |= button.flag;
        // Windows starts over after a double click: the third click is a plain
        // down, the fourth a double click again.
        const bool doubleClick = (window->ClassStyle() & CS_DBLCLKS) && event.clicks >= 2 && event.clicks % 2 == 0;
        // Classes without CS_DBLCLKS receive a plain down for every press, whatever the click
        // count.
        message = doubleClick ? button.doubleClick : button.down;
    }
    else
    {
        g_buttonsDown &= ~button.flag;
    }
    // wParam packs the key flags with the X button number in the high word; lParam holds client
    // coordinates as two 16-bit words.
    Push(queue, window, message, MakeLong(MouseKeyFlags(), button.xButton), MakeLong(event.x, event.y),
         event.timestamp);
}

void TranslateWheel(const SDL_MouseWheelEvent& event, std::deque<Message>& queue)
{
    Window* window = TargetOf(event.windowID);
    if (!window)
        return;
    // preciseY is in notches; flipped devices report the opposite sign, so it is negated to match
    // unflipped ones.
    const float notches = event.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.preciseY : event.preciseY;
    // Scaled to WHEEL_DELTA per notch and clamped to a signed 16-bit word, e.g. 0.5 notch gives 60
    // and 300 notches give 36000, clamped to 32767; a movement under 1/240 notch rounds to 0 and
    // is dropped.
    const long delta = std::clamp(std::lround(notches * WHEEL_DELTA), -32768L, 32767L);
    if (delta == 0)
        return;
    // The wheel message carries screen coordinates.
    const Point screen = window->ClientToScreen({event.mouseX, event.mouseY});
    Push(queue, window, WM_MOUSEWHEEL, MakeLong(MouseKeyFlags(), static_cast<uint32_t>(delta)),
         MakeLong(screen.x, screen.y), event.timestamp);
}

void TranslateKey(const SDL_KeyboardEvent& event, std::deque<Message>& queue)
{
    Window* window = TargetOf(event.windowID);
    // Keys for which VirtualKeyOf returns 0 are dropped.
    const uint32_t virtualKey = VirtualKeyOf(event.keysym);
    if (!window || virtualKey == 0)
        return;
    const bool down = event.state == SDL_PRESSED;
    const ScanCode scanCode = ScanCodeOf(event.keysym.scancode);
    // The Alt key itself counts as Alt held, so pressing Alt alone goes to the system keys.
    const bool alt = (event.keysym.mod & KMOD_ALT) || virtualKey == VK_MENU;
    // Alt combinations and F10 go to the system keys, as the menu bar would take them.
    const bool system = (alt && !(event.keysym.mod & KMOD_CTRL)) || virtualKey == VK_F10;
    // Repeat count 1 in the low word, the scan code from bit 16, the extended-key flag in bit 24
    // and Alt in bit 29.
    uint32_t lParam =
        1u | (uint32_t(scanCode.code) << 16) | (scanCode.extended ? 1u << 24 : 0u) | (alt ? 1u << 29 : 0u);
    // A release sets both the previous-state bit 30 and the transition bit 31; a repeated press
    // sets only bit 30.
    if (!down)
        lParam |= (1u << 30) | (1u << 31);
    else if (event.repeat)
        lParam |= 1u << 30;
    const uint32_t message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    Push(queue, window, message, virtualKey, lParam, event.timestamp);
}

void TranslateText(const SDL_TextInputEvent& event, std::deque<Message>& queue)
{
    Window* window = TargetOf(event.windowID);
    if (!window)
        return;
    // SDL sends the text as UTF-8; each Latin-1 byte becomes one WM_CHAR, with '?' for characters
    // beyond Latin-1 and lParam as a repeat count of 1.
    for (char c : Latin1FromUtf8(event.text))
        Push(queue, window, WM_CHAR, static_cast<unsigned char>(c), 1, event.timestamp);
}
} // namespace

void TranslateEvent(const SDL_Event& event, std::deque<Message>& queue)
{
    switch (event.type)
    {
    case SDL_WINDOWEVENT:
        TranslateWindowEvent(event.window, queue);
        break;
    case SDL_MOUSEMOTION:
        TranslateMotion(event.motion, queue);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        TranslateButton(event.button, queue);
        break;
    case SDL_MOUSEWHEEL:
        TranslateWheel(event.wheel, queue);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        TranslateKey(event.key, queue);
        break;
    case SDL_TEXTINPUT:
        TranslateText(event.text, queue);
        break;
    case SDL_QUIT:
        // A termination signal: the program ends as if asked to quit.
        Push(queue, nullptr, WM_QUIT, 0, 0, event.common.timestamp);
        break;
    default:
        break;
    }
}
} // namespace Win

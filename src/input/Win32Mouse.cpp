/*
 * Turns a window's mouse messages into a mouse device that is polled once per frame. The
 * constructor hooks HandleMessage onto the window. HandleMessage sends moves to OnMove, which
 * builds per-frame deltas and display-scaled positions. Button messages go to OnButton, which
 * queues switch changes and manages capture, and wheel messages go to OnWheel, which turns notches
 * into lines. ReadHardwareState takes the queued button changes at most once per message pump.
 * EndFrame clears the per-frame values and, in relative mode, pulls the cursor back to the client
 * centre; cursors are loaded through Win32MouseCursor for the same window.
 */
#include "input/Win32Mouse.h"

#include "core/SYS/MessagePump.h"
#include "core/SYS/Report.h"
#include "core/SYS/Window.h"
#include "display/Screen.h"
#include "input/DeviceManager.h"
#include "input/HardwareControls.h"
#include "input/Win32MouseCursor.h"
#include "platform/window/Cursor.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace IPT
{
namespace
{
// The number of button slots kept; the system's reported button count is clamped to it in the
// constructor, and the switch set holds twice this many entries.
constexpr int32_t kMouseButtons = 5;
// One wheel notch in message delta units; smaller deltas from fine-grained wheels are summed until
// they reach it.
constexpr int32_t kWheelNotch = 120;
// Switches of the button changes: a button's own at its number, whether it is
// down by a double click at this offset after it.
constexpr int32_t kDoubleClickSwitches = kMouseButtons;
// The value written for a pressed switch; ReadHardwareState only tests switches for nonzero.
constexpr uint8_t kSwitchOn = 0x80;

// Which button an X-button message names (high word 1 or 2); -1 for neither.
int32_t XButton(uint32_t wParam)
{
    // The high word of wParam names which X button sent the message.
    switch (Win::HighWord(wParam))
    {
    case Win::XBUTTON1:
        return MouseDevice::ButtonX1;
    case Win::XBUTTON2:
        return MouseDevice::ButtonX2;
    default:
        return -1;
    }
}
} // namespace

// With no window connected and active_ left false, HandleMessage never runs and buttons_ and axes_
// stay empty, so every button and axis query gives false or 0.
Win32Mouse::Win32Mouse()
{
    FillEmptyControls();
}

Win32Mouse::Win32Mouse(SYS_Window* window, bool doubleClickMessages) : window_(window), cursorVisible_(true)
{
    // With CS_DBLCLKS on the class, the window receives the double-click messages in place of a
    // second down; without it no press is ever marked as a double click.
    if (doubleClickMessages && window_ && window_->handle)
        window_->handle->SetClassStyle(window_->handle->ClassStyle() | Win::CS_DBLCLKS);
    SYS::Report(SYS::Message, 0, "---------------------");
    SYS::Report(SYS::Message, 0, "Mouse Init.");
    // The lambda captures this; the destructor disconnects it so no message can reach a destroyed
    // mouse.
    if (window_)
        connection_ =
            window_->ConnectMessageHandler([this](unsigned message, unsigned wParam, unsigned lParam, int* result)
                                           { return HandleMessage(message, wParam, lParam, result); });
    // When registration gives 0, HasWheel reports false and wheelLines_ stays 0, so OnWheel
    // ignores every delta until a settings change reloads the lines.
    wheelMessage_ = Win::RegisterWindowMessage("MSWHEEL_ROLLMSG");
    if (wheelMessage_ != 0)
        wheelLines_ = Win::GetWheelScrollLines();
    buttons_.resize(kMouseButtons);
    // Buttons above the system count stay absent for HasButton and for the capture release check,
    // though their messages still change their state.
    const int32_t present = std::min(Win::GetMouseButtonCount(), kMouseButtons);
    for (int32_t button = 0; button < present; ++button)
        buttons_[button].present = true;
    // Three axes, x, y and wheel; the wheel axis is never marked present, so HasAxisControl is
    // false for both wheel controls.
    axes_.resize(3);
    axes_[0].present = true;
    axes_[1].present = true;
    CreateControls();
    active_ = true;
    SYS::Report(SYS::Message, 0, "Mouse mounted.");
    SYS::Report(SYS::Message, 0, "---------------------");
    FillEmptyControls();
}

Win32Mouse::~Win32Mouse()
{
    connection_.disconnect();
    window_ = nullptr;
}

// Each half-axis control takes an axis (0 for x, 1 for y) and a direction sign, so left and up
// read the negative side of movement.
void Win32Mouse::CreateControls()
{
    for (int32_t button = 0; button < kMouseButtons; ++button)
        binaryControls_[button] = new Win32MouseButtonOn(*this, button);
    binaryControls_[WheelUp] = new Win32MouseWheel(*this, 1);
    binaryControls_[WheelDown] = new Win32MouseWheel(*this, -1);
    analogicControls_[XLeft] = new Win32MouseRelativeModeControl(*this, 0, -1.0f);
    analogicControls_[XRight] = new Win32MouseRelativeModeControl(*this, 0, 1.0f);
    analogicControls_[YUp] = new Win32MouseRelativeModeControl(*this, 1, -1.0f);
    analogicControls_[YDown] = new Win32MouseRelativeModeControl(*this, 1, 1.0f);
}

// The detector is registered with the DeviceManager when one exists; without a manager it is
// returned unregistered.
BinaryControl_ABC* Win32Mouse::CreateDoubleClicked(int32_t number)
{
    auto* detector = new Win32MouseButtonDoubleClicked(*this, number);
    if (DeviceManager* manager = DeviceManager::Get())
        manager->AddDoubleClickDetector(detector);
    return detector;
}

// In relative mode the real cursor is held at the client centre, so the reported position is the
// value saved on entry.
int32_t Win32Mouse::GetX() const
{
    return relativeMode_ ? static_cast<int32_t>(std::lround(savedX_)) : GetAxisPosition(0);
}

int32_t Win32Mouse::GetY() const
{
    return relativeMode_ ? static_cast<int32_t>(std::lround(savedY_)) : GetAxisPosition(1);
}

// Only axes 0 and 1 carry positions; the wheel axis and any out-of-range index give 0.
int32_t Win32Mouse::GetAxisPosition(int32_t axis) const
{
    return axis >= 0 && axis < 2 && static_cast<size_t>(axis) < axes_.size() ? axes_[axis].position : 0;
}

int32_t Win32Mouse::GetAxisDelta(int32_t axis) const
{
    return axis >= 0 && axis < 2 && static_cast<size_t>(axis) < axes_.size() ? axes_[axis].delta : 0;
}

bool Win32Mouse::IsButtonDown(int32_t button) const
{
    return button >= 0 && static_cast<size_t>(button) < buttons_.size() && buttons_[button].down;
}

bool Win32Mouse::IsDoubleClicked(int32_t button) const
{
    return button >= 0 && static_cast<size_t>(button) < buttons_.size() && buttons_[button].doubleClicked;
}

bool Win32Mouse::HasButton(int32_t button) const
{
    return button >= 0 && static_cast<size_t>(button) < buttons_.size() && buttons_[button].present;
}

// X halves map to axis 0, Y halves to 1 and wheel controls to 2; any other index is false.
bool Win32Mouse::HasAxisControl(int32_t index) const
{
    size_t axis = 0;
    if (index == XLeft || index == XRight)
        axis = 0;
    else if (index == YUp || index == YDown)
        axis = 1;
    else if (index == WheelUp || index == WheelDown)
        axis = 2;
    else
        return false;
    return axis < axes_.size() && axes_[axis].present;
}

// ShowCursor moves a display counter and returns its new value; looping until it reaches 0 shows
// the cursor however many hides came before.
void Win32Mouse::ShowMouse()
{
    cursorVisible_ = true;
    while (Win::ShowCursor(true) < 0)
    {
    }
}

void Win32Mouse::HideMouse()
{
    cursorVisible_ = false;
    // The opposite loop drives the counter below 0, which hides the cursor regardless of earlier
    // shows.
    while (Win::ShowCursor(false) >= 0)
    {
    }
}

// SetCursorPos takes screen coordinates, so the client point is converted first; without a window
// handle nothing moves.
void Win32Mouse::WarpTo(int32_t clientX, int32_t clientY)
{
    if (!window_ || !window_->handle)
        return;
    const Win::Point screen = window_->handle->ClientToScreen({clientX, clientY});
    Win::SetCursorPos(screen.x, screen.y);
}

void Win32Mouse::SetPosition(int32_t x, int32_t y)
{
    if (axes_.size() < 2)
        return;
    const int32_t point[2] = {x, y};
    for (int axis = 0; axis < 2; ++axis)
    {
        // Resetting lastClient together with position makes a move message at the new point add no
        // delta.
        axes_[axis].lastClient = point[axis];
        axes_[axis].position = point[axis];
        axes_[axis].delta = 0;
    }
    WarpTo(x, y);
}

void Win32Mouse::ClientCentre(int32_t& x, int32_t& y) const
{
    // Without a window the rect is empty and the centre is (0, 0); an 800 by 600 client gives
    // (400, 300).
    const Win::Rect client = window_ && window_->handle ? window_->handle->ClientRect() : Win::Rect{};
    x = client.Width() / 2;
    y = client.Height() / 2;
}

void Win32Mouse::EnterRelativeMode()
{
    if (relativeMode_)
        return;
    // The order matters: the position is saved while relativeMode_ is still false, because GetX
    // and GetY read the axes only then.
    HideMouse();
    savedX_ = static_cast<float>(GetX());
    savedY_ = static_cast<float>(GetY());
    if (window_ && window_->handle)
    {
        const Win::Rect screen = window_->handle->ScreenRect();
        // Clipping to the window's screen rect keeps the held cursor from leaving the window
        // between recentrings.
        Win::ClipCursor(window_->handle, &screen);
    }
    int32_t cx = 0, cy = 0;
    ClientCentre(cx, cy);
    SetPosition(cx, cy);
    relativeMode_ = true;
}

void Win32Mouse::ExitRelativeMode()
{
    if (!relativeMode_)
        return;
    // The saved position is restored and the clip removed before the flag is cleared, so GetX and
    // GetY keep reporting the saved value until the end.
    ShowMouse();
    SetPosition(static_cast<int32_t>(std::lround(savedX_)), static_cast<int32_t>(std::lround(savedY_)));
    if (window_)
        Win::ClipCursor(window_->handle, nullptr);
    relativeMode_ = false;
}

void Win32Mouse::ReadHardwareState()
{
    // Only messages change the buttons: a second read before the next pump (an input frame
    // flushed within the frame, as a text field taking the keys does) has nothing new to
    // take, and must not take the next state, which the frame's commands would never see.
    if (SYS::PumpCount() == readAtPump_)
        return;
    readAtPump_ = SYS::PumpCount();
    const DI::SwitchStates::States& read = switches_.Read();
    // The index runs over the buttons only: read[index] is the button's own switch and
    // read[kDoubleClickSwitches + index] is its double-click flag.
    for (size_t index = 0; index < buttons_.size(); ++index)
    {
        Button& button = buttons_[index];
        const bool wasDown = button.down;
        button.down = read[index] != 0;
        // A double click's two changes are always read together.
        if (button.down && !wasDown && read[kDoubleClickSwitches + index] != 0)
            button.doubleClicked = true;
    }
}

void Win32Mouse::EndFrame()
{
    // Double clicks, deltas and the wheel last only until the end of the frame in which they were
    // read or received.
    for (Button& button : buttons_)
        button.doubleClicked = false;
    for (Axis& axis : axes_)
        axis.delta = 0;
    wheelDelta_ = 0;
    // Both axes are shifted by the cursor's offset from the centre before warping there, so the
    // warp's move message reports zero delta. For example, with the centre at (400, 300) and the
    // cursor and lastClient at (410, 295), the shift is (-10, 5), lastClient becomes (400, 300),
    // and the move at the centre adds nothing.
    if (relativeMode_ && window_ && window_->handle && axes_.size() >= 2)
    {
        int32_t cx = 0, cy = 0;
        ClientCentre(cx, cy);
        const Win::Point cursor = window_->handle->ScreenToClient(Win::GetCursorPos());
        const int32_t shift[2] = {cx - cursor.x, cy - cursor.y};
        for (int axis = 0; axis < 2; ++axis)
        {
            axes_[axis].lastClient += shift[axis];
            axes_[axis].position += shift[axis];
        }
        WarpTo(cx, cy);
    }
    MouseDevice::EndFrame();
}

int32_t Win32Mouse::DisplayPosition(int32_t client, int32_t clientSize, int32_t displaySize, int32_t previous)
{
    // An empty client area (minimised) has no scale: the position stays where it was.
    if (clientSize <= 0)
        return previous;
    // The product is taken in double to avoid int overflow, e.g. client 400 of an 800 width on a
    // 1920 display gives 1920 * 400 / 800 = 960.
    return static_cast<int32_t>(static_cast<double>(displaySize) * client / clientSize);
}

void Win32Mouse::OnMove(int32_t x, int32_t y)
{
    const int32_t point[2] = {x, y};
    for (int axis = 0; axis < 2; ++axis)
    {
        // Deltas add up over every move in the frame and are measured in client pixels, not
        // display units.
        axes_[axis].delta += point[axis] - axes_[axis].lastClient;
        axes_[axis].lastClient = point[axis];
    }
    // window_ is non-null here, because HandleMessage returns early without it.
    const Win::Rect client = window_->handle ? window_->handle->ClientRect() : Win::Rect{};
    const bool wasInClientArea = inClientArea_;
    // While capture is held, the cursor can be outside the client area with negative or oversized
    // coordinates; this test catches both.
    inClientArea_ = x >= 0 && x < client.Width() && y >= 0 && y < client.Height();
    const int32_t size[2] = {client.Width(), client.Height()};
    // Positions are in the units of the display settings, whatever the window's size.
    const int32_t display[2] = {DPY::Screen.width, DPY::Screen.height};
    for (int axis = 0; axis < 2; ++axis)
        axes_[axis].position = DisplayPosition(point[axis], size[axis], display[axis], axes_[axis].position);
    // Visibility is adjusted only when the cursor crosses the client edge, not on every move.
    if (inClientArea_ == wasInClientArea)
        return;
    if (!inClientArea_)
    {
        // Outside the window the system cursor always shows.
        while (Win::ShowCursor(true) < 0)
        {
        }
    }
    else if (cursorVisible_)
        ShowMouse();
    else
        HideMouse();
}

void Win32Mouse::CaptureAndFocus()
{
    // Capture keeps move and button-up messages coming while a button is held outside the window.
    Win::SetCapture(window_->handle);
    if (Win::GetFocus() != window_->handle)
        Win::SetFocus(window_->handle);
}

void Win32Mouse::ReleaseWhenNoButtonDown()
{
    for (const Button& button : buttons_)
        if (button.present && button.held)
            return;
    // Capture is released only once no present button is still held by the messages.
    Win::ReleaseCapture();
}

void Win32Mouse::OnButton(int32_t button, bool down, bool doubleClicked)
{
    // An out-of-range number, including the -1 XButton gives for an unknown X button, is ignored.
    if (button < 0 || static_cast<size_t>(button) >= buttons_.size())
        return;
    buttons_[button].held = down;
    const uint8_t index = static_cast<uint8_t>(button);
    // Both switches are written on every change, so a release also clears the button's
    // double-click switch.
    switches_.Change(index, down ? kSwitchOn : 0);
    switches_.Change(kDoubleClickSwitches + index, down && doubleClicked ? kSwitchOn : 0);
    if (down && !doubleClicked)
        CaptureAndFocus();
    else
        ReleaseWhenNoButtonDown();
}

void Win32Mouse::OnWheel(SYS_Window*, int32_t delta)
{
    if (wheelLines_ == 0)
        return;
    // Partial deltas are summed until they reach a notch, e.g. two messages of 60 give one notch
    // and a remainder of 0.
    wheelAccumulator_ += delta;
    if (std::abs(wheelAccumulator_) < kWheelNotch)
        return;
    const int32_t notches = wheelAccumulator_ / kWheelNotch;
    // The remainder keeps the sign of the sum, e.g. -130 gives -1 notch and leaves -10.
    wheelAccumulator_ %= kWheelNotch;
    // With 3 lines per notch, one notch up gives a wheel delta of 3.
    wheelDelta_ = static_cast<int32_t>(wheelLines_) * notches;
}

int Win32Mouse::HandleMessage(uint32_t message, uint32_t wParam, uint32_t lParam, int* result)
{
    // Messages arriving on the fallback mouse or after the window is cleared are passed on.
    if (!active_ || !window_)
        return BL::kNotHandled;
    int written = 0;
    switch (message)
    {
    case Win::WM_MOUSEMOVE:
        // Signed words are used because coordinates go negative left of or above the client area
        // while capture is held.
        OnMove(Win::SignedLowWord(lParam), Win::SignedHighWord(lParam));
        break;
    case Win::WM_LBUTTONDOWN:
        OnButton(ButtonLeft, true, false);
        break;
    case Win::WM_MBUTTONDOWN:
        OnButton(ButtonMiddle, true, false);
        break;
    case Win::WM_RBUTTONDOWN:
        OnButton(ButtonRight, true, false);
        break;
    case Win::WM_XBUTTONDOWN:
        OnButton(XButton(wParam), true, false);
        // Only the X-button down and up messages report 1 as their result; every other handled
        // message reports 0.
        written = 1;
        break;
    case Win::WM_LBUTTONUP:
        OnButton(ButtonLeft, false, false);
        break;
    case Win::WM_MBUTTONUP:
        OnButton(ButtonMiddle, false, false);
        break;
    case Win::WM_RBUTTONUP:
        OnButton(ButtonRight, false, false);
        break;
    case Win::WM_XBUTTONUP:
        OnButton(XButton(wParam), false, false);
        written = 1;
        break;
    case Win::WM_LBUTTONDBLCLK:
        OnButton(ButtonLeft, true, true);
        break;
    case Win::WM_MBUTTONDBLCLK:
        OnButton(ButtonMiddle, true, true);
        break;
    case Win::WM_RBUTTONDBLCLK:
        OnButton(ButtonRight, true, true);
        break;
    case Win::WM_XBUTTONDBLCLK:
        OnButton(XButton(wParam), true, true);
        break;
    case Win::WM_MOUSEWHEEL:
        OnWheel(window_, Win::SignedHighWord(wParam));
        break;
    case Win::WM_WININICHANGE:
        // Only a change of the wheel scroll-lines setting is taken; other settings changes are
        // left to other handlers.
        if (wParam != Win::SPI_SETWHEELSCROLLLINES)
            return BL::kNotHandled;
        wheelLines_ = Win::GetWheelScrollLines();
        break;
    default:
        if (wheelMessage_ == 0 || message != wheelMessage_)
            return BL::kNotHandled;
        // The registered wheel message carries its delta in the whole wParam, not in the high
        // word.
        OnWheel(window_, static_cast<int32_t>(wParam));
    }
    if (result)
        *result = written;
    return BL::kHandled;
}

MouseCursor* Win32Mouse::LoadCursor(const std::string& fileName)
{
    return Win32MouseCursor::FromFile(fileName, window_);
}

MouseCursor* Win32Mouse::LoadDefaultCursor()
{
    // The system arrow cursor, wrapped for this window.
    return Win32MouseCursor::FromHandle(Win::LoadSystemCursor(SDL_SYSTEM_CURSOR_ARROW), window_);
}

MouseCursor* Win32Mouse::LoadCursorResource(uint32_t id)
{
    // Only the low 16 bits of the id select a registered cursor.
    return Win32MouseCursor::FromResource(id & 0xFFFFu, window_);
}
} // namespace IPT

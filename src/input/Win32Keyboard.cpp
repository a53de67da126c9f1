/*
 * Reads the keyboard through the device layer into keys_, one byte per key code, and listens to
 * the window's messages. While a character handler is installed, the device is unacquired,
 * IsKeyDown answers false, and key-down and character messages go to the handler instead; clearing
 * the handler reverses all of this. Each switch runs one manager frame through FlushInputFrame.
 */
#include "input/Win32Keyboard.h"

#include "core/SYS/Window.h"
#include "input/DeviceManager.h"
#include "input/DirectInputDevice.h"
#include "input/HardwareControls.h"
#include "platform/window/Messages.h"
#include "platform/window/TextInput.h"

namespace IPT
{
namespace
{
constexpr uint8_t kDownBit = 0x80;
} // namespace

Win32Keyboard::Win32Keyboard(DI::Device* device, const DI::DeviceInstance& instance, SYS_Window* window)
    : KeyboardDevice_ABC(window), device_(device), instance_(instance)
{
    mounted_ = MountDevice(*device_, "Keyboard", instance_.instanceName, caps_,
                           [this](const DI::DeviceObjectInstance& object) { return InitControl(object); });
    inactive_ = !mounted_;
    FillEmptyControls();
    // Stays connected for the keyboard's whole lifetime, so the system-menu keys are taken even
    // when no handler is installed.
    ConnectMessageHandler();
}

Win32Keyboard::~Win32Keyboard()
{
    DisconnectMessageHandler();
    delete device_;
}

bool Win32Keyboard::InitControl(const DI::DeviceObjectInstance& object)
{
    // A key past the table's 255 places gets no control.
    if (!(object.type & DI::DIDFT_BUTTON) || object.kind != DI::ObjectKind::Key ||
        object.offset >= static_cast<uint32_t>(kKeyCount))
        return false;
    const int32_t code = static_cast<int32_t>(object.offset);
    // Frees any earlier control in the same slot, so a key listed twice ends up with one control.
    delete binaryControls_[code];
    binaryControls_[code] = new Win32KeyboardKeyOn(*this, code);
    return true;
}

void Win32Keyboard::SetInactive(bool inactive)
{
    // Acquires or unacquires only when the state actually changes, so a call that repeats the
    // current state leaves the device alone.
    if (device_ && inactive != inactive_)
    {
        if (inactive)
            device_->Unacquire();
        else
            device_->Acquire();
    }
    KeyboardDevice_ABC::SetInactive(inactive);
}

void Win32Keyboard::ReadHardwareState()
{
    if (inactive_ || !mounted_ || !device_)
        return;
    ReadDeviceState(*device_, "Keyboard", DI::kKeyboardStateSize, keys_);
}

bool Win32Keyboard::IsKeyDown(int32_t code) const
{
    // Keys read as up while a handler is installed, so typed text reaches only the handler.
    if (handler_ || code < 0 || code >= static_cast<int32_t>(DI::kKeyboardStateSize))
        return false;
    return (keys_[code] & kDownBit) != 0;
}

bool Win32Keyboard::GetKeyText(int32_t code, std::string& text) const
{
    if (device_ && code >= 0 && !DI::Failed(device_->GetKeyName(static_cast<uint32_t>(code), text)))
        return true;
    text = "Unknown Key";
    return false;
}

void Win32Keyboard::FlushInputFrame()
{
    // Runs one full read, update and end of frame, so input from before the switch is processed
    // under the old mode.
    if (DeviceManager* manager = DeviceManager::Get())
    {
        manager->ReadHardwareState();
        manager->Update();
        manager->EndFrame();
    }
}

void Win32Keyboard::SetCharHandler(CharHandler handler, void* data)
{
    // Without a window there are no messages to route, so nothing is installed.
    if (!GetWindow() || handler == handler_)
        return;
    FlushInputFrame();
    handler_ = handler;
    handlerData_ = data;
    SetInactive(true);
    Win::StartTextInput();
}

void Win32Keyboard::ClearCharHandler()
{
    if (GetWindow())
    {
        // Text input stops and the device is acquired again before the handler is dropped. The
        // flush below runs even when there is no window.
        Win::StopTextInput();
        SetInactive(false);
        handler_ = nullptr;
        handlerData_ = nullptr;
    }
    FlushInputFrame();
}

void Win32Keyboard::ConnectMessageHandler()
{
    // Drops any earlier connection, so HandleMessage is never connected twice.
    connection_.disconnect();
    if (SYS_Window* window = GetWindow())
        connection_ = window->ConnectMessageHandler([this](unsigned message, unsigned wParam, unsigned lParam, int*)
                                                    { return HandleMessage(message, wParam, lParam); });
}

void Win32Keyboard::DisconnectMessageHandler()
{
    connection_.disconnect();
}

int Win32Keyboard::HandleMessage(uint32_t message, uint32_t wParam, uint32_t lParam)
{
    // Alt and F10 would open the system menu.
    if (message == Win::WM_SYSKEYUP || (message == Win::WM_SYSCOMMAND && wParam == Win::SC_KEYMENU))
        return BL::kHandled;
    if (!handler_)
        return BL::kNotHandled;
    if ((message == Win::WM_CHAR || message == Win::WM_KEYDOWN) &&
        handler_(wParam, static_cast<intptr_t>(lParam), message == Win::WM_CHAR, handlerData_))
        return BL::kHandled;
    return BL::kNotHandled;
}
} // namespace IPT

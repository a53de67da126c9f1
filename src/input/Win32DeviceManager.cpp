/*
 * Builds the Windows device manager. It creates the device layer, lists its devices, and turns
 * each keyboard-type or joystick-type device allowed by the device mask into a Win32Keyboard or a
 * Win32Joypad. The mouse is always built from window messages instead. The manager then switches
 * off the accessibility hotkeys, keeping the user's settings in saved_ so the destructor can write
 * them back.
 */
#include "input/Win32DeviceManager.h"

#include "core/SYS/Report.h"
#include "core/SYS/Window.h"

#include <new>

namespace IPT
{
namespace
{
constexpr uint32_t kKeyboardBit = 0x1;
constexpr uint32_t kJoypadBit = 0x4;

// Which mask bit a device type is built under; 0 for types never built.
uint32_t KindBit(uint32_t devType)
{
    // Only the low byte holds the device type; the higher bits carry the subtype.
    switch (devType & 0xFFu)
    {
    case DI::DI8DEVTYPE_KEYBOARD:
        return kKeyboardBit;
    case DI::DI8DEVTYPE_JOYSTICK:
    case DI::DI8DEVTYPE_GAMEPAD:
    case DI::DI8DEVTYPE_FLIGHT:
    case DI::DI8DEVTYPE_1STPERSON:
        return kJoypadBit;
    default:
        return 0;
    }
}
} // namespace

DeviceManager* DeviceManager::CreateInstance(SYS_Window* window)
{
    // Only the first call builds the manager; later calls return it, whatever window they pass.
    // Because of nothrow, a failed allocation leaves it null.
    if (!instance_)
        instance_ = new (std::nothrow) Win32DeviceManager(window);
    return instance_;
}

Win32DeviceManager::Win32DeviceManager(SYS_Window* window) : DeviceManager(window)
{
    EnumerateDevices();
    AddPredefinedModifiers();
    DisableAccessibilityShortcuts();
}

Win32DeviceManager::~Win32DeviceManager()
{
    // Writes back the original flags, but only for features whose settings could be read.
    for (const SavedFeature& saved : saved_)
        if (saved.read)
            DI::SetAccessibility(saved.feature, saved.flags);
    delete directInput_;
}

void Win32DeviceManager::EnumerateDevices()
{
    const DI::Result created = DI::DirectInput8Create(&directInput_);
    // The mouse comes from window messages, whatever the device layer gave.
    mouse_ = new Win32Mouse(GetWindow(), doubleClickMessages_);
    if (DI::Failed(created))
    {
        // The layer may have been left half-built, so it is freed and nulled, and no keyboard or
        // joypad is added.
        delete directInput_;
        directInput_ = nullptr;
        return;
    }
    const DI::Result result = directInput_->EnumDevices(
        [this](const DI::DeviceInstance& instance)
        {
            AddDevice(instance);
            return true;
        });
    if (DI::Failed(result))
    {
        SYS::Report(SYS::Error, 0, "EnumDevice failed %x", static_cast<unsigned>(result));
        // Devices added before the failure stay in use.
        delete directInput_;
        directInput_ = nullptr;
    }
}

void Win32DeviceManager::AddDevice(const DI::DeviceInstance& instance)
{
    const uint32_t kind = KindBit(instance.devType);
    // A device whose type is outside the mask, or is never built, is dropped before any device
    // object is created.
    if (kind == 0 || !(GetDeviceMask() & kind))
        return;
    DI::Device* device = nullptr;
    if (DI::Failed(directInput_->CreateDevice(instance, &device)) || !device)
        return;
    // A child window's input goes to its top-level parent.
    Win::Window* window = GetWindow() ? GetWindow()->handle : nullptr;
    if (window && (window->Style() & Win::WS_CHILD) && window->Parent())
        window = window->Parent();
    // Non-exclusive and foreground: other programs still get the input, and this device is read
    // only while the window is in front.
    device->SetCooperativeLevel(window, DI::DISCL_NONEXCLUSIVE | DI::DISCL_FOREGROUND);
    const bool keyboard = kind == kKeyboardBit;
    if (DI::Failed(device->SetDataFormat(keyboard ? DI::DataFormat::Keyboard : DI::DataFormat::Joystick)))
    {
        delete device;
        return;
    }
    if (keyboard)
    {
        // A later keyboard replaces an earlier one.
        delete keyboard_;
        keyboard_ = new Win32Keyboard(device, instance, GetWindow());
    }
    else
        joypads_.push_back(new Win32Joypad(device, instance));
}

void Win32DeviceManager::DisableAccessibilityShortcuts()
{
    for (SavedFeature& saved : saved_)
    {
        saved.read = DI::GetAccessibility(saved.feature, saved.flags);
        // A feature the user switched on is left alone.
        if (saved.read && !(saved.flags & DI::ACCESS_ON))
            DI::SetAccessibility(saved.feature, saved.flags & ~(DI::ACCESS_HOTKEYACTIVE | DI::ACCESS_CONFIRMHOTKEY));
    }
}
} // namespace IPT

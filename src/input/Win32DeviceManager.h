#pragma once

#include "input/DeviceManager.h"
#include "input/Win32Joypad.h"
#include "input/Win32Keyboard.h"
#include "input/Win32Mouse.h"
#include "platform/input/DirectInput.h"

namespace IPT
{
// The device manager over the device layer: the keyboard and joypads it
// enumerates, the mouse from window messages, and a fallback of each kind.
class Win32DeviceManager : public DeviceManager
{
public:
    explicit Win32DeviceManager(SYS_Window* window);
    // Gives the user's accessibility settings back.
    ~Win32DeviceManager() override;

    MouseDevice* GetFallbackMouse() override { return &fallbackMouse_; }
    KeyboardDevice_ABC* GetFallbackKeyboard() override { return &fallbackKeyboard_; }
    JoypadDevice_ABC* GetFallbackJoypad() override { return &fallbackJoypad_; }

private:
    void EnumerateDevices();
    void AddDevice(const DI::DeviceInstance& instance);
    void DisableAccessibilityShortcuts();

    DI::DirectInput* directInput_ = nullptr;
    bool doubleClickMessages_ = true;
    Win32Mouse fallbackMouse_;
    Win32Joypad fallbackJoypad_;
    Win32Keyboard fallbackKeyboard_;
    struct SavedFeature
    {
        DI::AccessibilityFeature feature;
        uint32_t flags;
        bool read;
    };
    SavedFeature saved_[3] = {{DI::AccessibilityFeature::StickyKeys, 0, false},
                              {DI::AccessibilityFeature::ToggleKeys, 0, false},
                              {DI::AccessibilityFeature::FilterKeys, 0, false}};
};
} // namespace IPT

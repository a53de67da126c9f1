#pragma once

#include "input/JoypadDevice.h"
#include "platform/input/DirectInput.h"

#include <cstdint>
#include <string>

namespace IPT
{
// A joystick-like device read through the device layer once per frame into the
// joystick state; its controls read that state by byte offset.
class Win32Joypad : public JoypadDevice_ABC
{
public:
    // The fallback joypad: every control empty, no device.
    Win32Joypad();
    // Takes the device over.
    Win32Joypad(DI::Device* device, const DI::DeviceInstance& instance);
    ~Win32Joypad() override;

    void ReadHardwareState() override;
    std::string GetInstanceName() const override { return instance_.instanceName; }

    bool IsButtonDown(int32_t offset) const;
    // Whether the hat at that offset points within 45 degrees of the angle.
    bool IsPovInDirection(int32_t offset, int32_t angle) const;
    float GetAxisValue(int32_t offset) const;

private:
    bool InitControl(const DI::DeviceObjectInstance& object);
    bool InitAxis(const DI::DeviceObjectInstance& object);
    bool InitPov(const DI::DeviceObjectInstance& object);
    bool InitButton(const DI::DeviceObjectInstance& object);
    // Reads a 32-bit value of the state; 0 outside it.
    uint32_t StateWord(int32_t offset) const;

    DI::Device* device_ = nullptr;
    DI::DeviceInstance instance_;
    DI::DeviceCaps caps_;
    DI::JoyState state_;
    int32_t firstButtonOffset_ = -1;
    int32_t hatCount_ = 0;
    int32_t sliderCount_ = 0;
};
} // namespace IPT

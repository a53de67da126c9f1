#pragma once

#include "input/Control.h"

#include <cstdint>

namespace IPT
{
class KeyboardDevice_ABC;
class Win32Joypad;
class Win32Mouse;

// The controls the devices make over their own state.

class Win32KeyboardKeyOn : public BinaryHardwareControl_ABC
{
public:
    Win32KeyboardKeyOn(KeyboardDevice_ABC& keyboard, int32_t code) : keyboard_(keyboard), code_(code) {}

    Device* GetDevice() const override;
    int GetCode() const override { return code_; }
    bool IsOn() const override;

private:
    KeyboardDevice_ABC& keyboard_;
    int32_t code_;
};

class Win32JoypadButtonOn : public BinaryHardwareControl_ABC
{
public:
    Win32JoypadButtonOn(Win32Joypad& joypad, int32_t offset) : joypad_(joypad), offset_(offset) {}

    Device* GetDevice() const override;
    bool IsOn() const override;

private:
    Win32Joypad& joypad_;
    int32_t offset_;
};

// One direction of a hat.
class Win32BinaryJoypadControl : public BinaryHardwareControl_ABC
{
public:
    Win32BinaryJoypadControl(Win32Joypad& joypad, int32_t offset, int32_t angle)
        : joypad_(joypad), offset_(offset), angle_(angle)
    {
    }

    Device* GetDevice() const override;
    bool IsOn() const override;

private:
    Win32Joypad& joypad_;
    int32_t offset_;
    int32_t angle_;
};

// One half of an axis: -1 to 1 over the axis's range, with a dead zone.
class Win32AnalogicJoypadControl : public AnalogicHardwareControl
{
public:
    Win32AnalogicJoypadControl(Win32Joypad& joypad, int32_t offset, float scale, float minimum, float direction)
        : joypad_(joypad), offset_(offset), scale_(scale), minimum_(minimum), direction_(direction)
    {
    }

    Device* GetDevice() const override;
    float GetValue() const override;

    // The value for a raw axis reading; shared with tests of the formula.
    static float HalfAxisValue(float raw, float scale, float minimum, float direction);

private:
    Win32Joypad& joypad_;
    int32_t offset_;
    float scale_;
    // The range's minimum: readings start there, not at 0.
    float minimum_;
    float direction_;
};

class Win32MouseButtonOn : public BinaryHardwareControl_ABC
{
public:
    Win32MouseButtonOn(Win32Mouse& mouse, int32_t button) : mouse_(mouse), button_(button) {}

    // The window's own double-click message, not timing of ours.
    BinaryControl_ABC* GetDoubleClicked() override;
    Device* GetDevice() const override;
    bool IsOn() const override;

private:
    Win32Mouse& mouse_;
    int32_t button_;
};

// On in the frame of the window's double-click message.
class Win32MouseButtonDoubleClicked : public BinaryHardwareControl_ABC
{
public:
    Win32MouseButtonDoubleClicked(Win32Mouse& mouse, int32_t button) : mouse_(mouse), button_(button) {}

    BinaryControl_ABC* GetDoubleClicked() override { return this; }
    Device* GetDevice() const override;
    int GetCode() const override { return button_; }
    bool IsOn() const override;

private:
    Win32Mouse& mouse_;
    int32_t button_;
};

class Win32MouseWheel : public BinaryHardwareControl_ABC
{
public:
    Win32MouseWheel(Win32Mouse& mouse, int32_t direction) : mouse_(mouse), direction_(direction) {}

    Device* GetDevice() const override;
    bool IsOn() const override;

private:
    Win32Mouse& mouse_;
    int32_t direction_;
};

// One direction of the mouse's movement, live only in relative mode.
class Win32MouseRelativeModeControl : public AnalogicHardwareControl
{
public:
    Win32MouseRelativeModeControl(Win32Mouse& mouse, int32_t axis, float direction)
        : mouse_(mouse), axis_(axis), direction_(direction)
    {
    }

    Device* GetDevice() const override;
    float GetValue() const override;

private:
    Win32Mouse& mouse_;
    int32_t axis_;
    float direction_;
};
} // namespace IPT

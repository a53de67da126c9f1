/*
 * Controls that read their device's state at the moment they are asked, by key code, button, hat
 * offset and angle, axis offset or wheel direction; none of them keeps state of its own. Analogic
 * values are one half of a signed range, made positive, so each physical axis yields two controls
 * with opposite directions.
 */
#include "input/HardwareControls.h"

#include "input/KeyboardDevice.h"
#include "input/Win32Joypad.h"
#include "input/Win32Mouse.h"

#include <algorithm>

namespace IPT
{
namespace
{
constexpr float kDeadZone = 0.09f;

// The positive half for a positive direction; the negative half, made
// positive, for a negative one.
float HalfOf(float value, float direction)
{
    // A direction of 0 counts as positive. Example: value -0.5 with direction -1 gives 0.5, and
    // with direction 1 gives 0.
    if (direction >= 0.0f)
        return value < 0.0f ? 0.0f : value;
    return value > 0.0f ? 0.0f : -value;
}
} // namespace

Device* Win32KeyboardKeyOn::GetDevice() const
{
    return &keyboard_;
}

bool Win32KeyboardKeyOn::IsOn() const
{
    return keyboard_.IsKeyDown(code_);
}

Device* Win32JoypadButtonOn::GetDevice() const
{
    return &joypad_;
}

bool Win32JoypadButtonOn::IsOn() const
{
    return joypad_.IsButtonDown(offset_);
}

Device* Win32BinaryJoypadControl::GetDevice() const
{
    return &joypad_;
}

bool Win32BinaryJoypadControl::IsOn() const
{
    return joypad_.IsPovInDirection(offset_, angle_);
}

Device* Win32AnalogicJoypadControl::GetDevice() const
{
    return &joypad_;
}

float Win32AnalogicJoypadControl::GetValue() const
{
    return HalfAxisValue(joypad_.GetAxisValue(offset_), scale_, minimum_, direction_);
}

float Win32AnalogicJoypadControl::HalfAxisValue(float raw, float scale, float minimum, float direction)
{
    // Example with scale 0.002 and minimum 0: a raw reading of 1000 gives 2 - 1 = 1, so the
    // positive half is 1; a raw reading of 520 gives 0.04, which the dead zone turns into 0.
    const float value = HalfOf(std::clamp(scale * (raw - minimum) - 1.0f, -1.0f, 1.0f), direction);
    // The dead zone applies after halving, so any half value under 0.09 reads 0, and the first
    // nonzero value is 0.09, not a value near 0.
    return value < kDeadZone ? 0.0f : value;
}

Device* Win32MouseButtonOn::GetDevice() const
{
    return &mouse_;
}

BinaryControl_ABC* Win32MouseButtonOn::GetDoubleClicked()
{
    return mouse_.CreateDoubleClicked(button_);
}

bool Win32MouseButtonOn::IsOn() const
{
    return mouse_.IsButtonDown(button_);
}

Device* Win32MouseButtonDoubleClicked::GetDevice() const
{
    return &mouse_;
}

bool Win32MouseButtonDoubleClicked::IsOn() const
{
    return mouse_.IsDoubleClicked(button_);
}

Device* Win32MouseWheel::GetDevice() const
{
    return &mouse_;
}

bool Win32MouseWheel::IsOn() const
{
    const int32_t delta = mouse_.GetWheelDelta();
    // A positive direction is on only for a positive delta; any other direction is on only for a
    // negative one. Example: a delta of 3 turns on a direction of 1 and leaves a direction of -1
    // off.
    return delta != 0 && (direction_ > 0 ? delta > 0 : delta < 0);
}

Device* Win32MouseRelativeModeControl::GetDevice() const
{
    return &mouse_;
}

float Win32MouseRelativeModeControl::GetValue() const
{
    // Outside relative mode the value is 0 whatever the mouse has moved.
    if (!mouse_.IsInRelativeMode())
        return 0.0f;
    return HalfOf(static_cast<float>(mouse_.GetAxisDelta(axis_)), direction_);
}
} // namespace IPT

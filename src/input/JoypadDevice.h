#pragma once

#include "input/DeviceHelper.h"

#include <cstdint>
#include <string>

namespace IPT
{
// The platform-neutral joypad: 32 buttons and four directions of four hats as
// binary controls, the two directions of eight axes as analogic ones.
class JoypadDevice_ABC : public DeviceHelper<JoypadTraits>
{
public:
    static constexpr int32_t kBinaryCount = 48;
    static constexpr int32_t kAnalogicCount = 16;

    JoypadDevice_ABC();

    std::string GetName() const override { return "joypad"; }

    virtual void ReadHardwareState() = 0;
    virtual std::string GetInstanceName() const = 0;
};
} // namespace IPT

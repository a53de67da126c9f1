#pragma once

#include "input/FakeDevices.h"
#include "platform/lua/LuaState.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace ZephTest
{
// DirectInput key codes the tests press.
constexpr int32_t kKeyA = 0x1E;
constexpr int32_t kKeyB = 0x30;
constexpr int32_t kLeftShift = 0x2A;
constexpr int32_t kRightShift = 0x36;
constexpr int32_t kLeftControl = 0x1D;
constexpr int32_t kLeftAlt = 0x38;
constexpr int32_t kEscape = 0x01;

// A Lua state destroyed with its holder.
struct LuaStateHolder
{
    LuaStateHolder() = default;
    ~LuaStateHolder() { LuaPlus::LuaState::Destroy(state); }
    LuaStateHolder(const LuaStateHolder&) = delete;
    LuaStateHolder& operator=(const LuaStateHolder&) = delete;

    LuaPlus::LuaState* state = LuaPlus::LuaState::Create();
};

// A fresh device manager over fake devices for each test, errors captured.
class InputTest : public testing::Test
{
protected:
    InputTest() { SetGameTime(1000); }

    // One input frame at a game time: read the devices, the engine's step, then
    // update the adapters and end the frame.
    template <class Step> void Frame(uint32_t time, Step step)
    {
        SetGameTime(time);
        devices_.ReadHardwareState();
        step();
        devices_.Update();
        devices_.EndFrame();
    }

    void Hold(int32_t code, bool down = true) { devices_.Keyboard().down[code] = down; }
    IPT::BinaryControl_ABC* Key(int32_t code) { return devices_.Keyboard().GetBinaryControlAt(code); }

    LogCapture capture_{SYS::Error | SYS::Warning};
    TestDeviceManager devices_;
};
} // namespace ZephTest

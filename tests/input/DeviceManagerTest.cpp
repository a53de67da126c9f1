/*
 * Exercises the device manager as the process's installed instance. Devices are found by kind name
 * and number, and a fallback answers when no keyboard exists. A blocked frame lasts until the next
 * hardware read, and the static update entry acts on whichever manager is installed. The
 * keyboard's ASCII input mode is driven from Lua through the command manager's IPT table, with
 * RunLua returning an empty string when every assertion passes.
 */
#include "input/CommandManager.h"
#include "input/ControlAdapters.h"
#include "input/InputTest.h"
#include "platform/lua/LuaObject.h"
#include "support/LuaStateFixture.h"

namespace
{
using namespace ZephTest;

class DeviceManagerTest : public InputTest
{
};

TEST_F(DeviceManagerTest, DevicesAreFoundByKindNameAndNumber)
{
    const struct
    {
        const char* message;
        uint32_t index;
        const char* name;
        IPT::Device* expected;
    } rows[] = {
        {"first joypad", 0, "joypad", &devices_.Joypad(0)},
        {"second joypad", 1, "joypad", &devices_.Joypad(1)},
        {"a joypad beyond the count", 3, "joypad", devices_.GetFallbackJoypad()},
        {"the mouse whatever the number", 7, "mouse", &devices_.Mouse()},
        {"the keyboard", 0, "keyboard", &devices_.Keyboard()},
        {"kind names are case-sensitive", 0, "Mouse", nullptr},
        {"no such kind", 0, "wheel", nullptr},
    };
    for (const auto& row : rows)
        EXPECT_EQ(devices_.GetDevice(row.index, row.name), row.expected) << row.message;
    EXPECT_EQ(devices_.GetJoypadCount(), 2u);
    EXPECT_EQ(devices_.GetDeviceMask(), 0xFFFFFFFFu);
}

TEST_F(DeviceManagerTest, WithoutAKeyboardTheFallbackAnswersAndModifiersStayOff)
{
    // The process's manager for the rest of the test.
    TestDeviceManager devices(0, false);
    // Built with no joypads and no keyboard, so keyboard lookups must go through the fallback.
    IPT::KeyboardDevice_ABC* keyboard = devices.GetKeyboard();
    EXPECT_EQ(keyboard, devices.GetFallbackKeyboard());
    EXPECT_EQ(devices.GetDevice(0, "keyboard"), keyboard);
    // The fallback keyboard's empty tables answer the shared empty control for any key name.
    EXPECT_EQ(keyboard->GetBinaryControl("KEY_A"), &IPT::EmptyBinaryControl::Shared());
    // SHFT stays off with no real keyboard behind it, while ANY reads on regardless.
    EXPECT_FALSE(devices.GetModifierTable().FindModifier("SHFT")->IsOn());
    EXPECT_TRUE(devices.GetModifierTable().FindModifier("ANY")->IsOn());

    LuaStateHolder lua;
    IPT::CommandManager manager;
    manager.luaState = lua.state;
    manager.RegisterLuaTable();
    // From Lua, the fallback keyboard reports no current input and an empty text for a known key
    // name.
    EXPECT_EQ(RunLua(lua.state, "assert(IPT.Keyboard:GetCurrentInputName() == nil)\n"
                                "assert(IPT.Keyboard:GetCurrentInputControlName() == nil)\n"
                                "assert(IPT.Keyboard:GetKeyName('KEY_A') == '')"),
              "");
}

TEST_F(DeviceManagerTest, TheBlockedFlagLastsUntilTheNextRead)
{
    IPT::BinaryControl_ABC* pressed = devices_.CreatePressedAdapter(Key(kKeyA));
    devices_.ReadHardwareState();
    devices_.BlockInput();
    // The key goes down after the block, so this frame's Update sees it while input is blocked.
    Hold(kKeyA);
    devices_.Update();
    EXPECT_TRUE(devices_.IsInputBlocked());
    devices_.EndFrame();
    EXPECT_TRUE(devices_.IsInputBlocked());
    // Only the next hardware read clears the flag; EndFrame leaves it set.
    devices_.ReadHardwareState();
    EXPECT_FALSE(devices_.IsInputBlocked());
    EXPECT_FALSE(pressed->IsOn()) << "the adapters were updated in the blocked frame";
}

TEST_F(DeviceManagerTest, UpdateAndEndFrameRunsOnTheProcessManager)
{
    IPT::BinaryControl_ABC* pressed = devices_.CreatePressedAdapter(Key(kKeyA));
    Hold(kKeyA);
    pressed->Consume();
    // The static call reaches the fixture's manager through the instance set at construction.
    IPT::DeviceManager::UpdateAndEndFrame();
    EXPECT_FALSE(pressed->IsOn()) << "updated";
    EXPECT_FALSE(Key(kKeyA)->IsConsumed()) << "frame ended";
}

TEST_F(DeviceManagerTest, AsciiInputModeBuffersTypedCharacters)
{
    FakeKeyboard& keyboard = devices_.Keyboard();
    LuaStateHolder lua;
    IPT::CommandManager manager;
    manager.luaState = lua.state;
    manager.RegisterLuaTable();
    // Entering the mode installs the keyboard's character handler, and FakeKey then reads every
    // key as up.
    ASSERT_EQ(RunLua(lua.state, "IPT.Keyboard:EnterAsciiInputMode()"), "");
    Hold(kKeyA);
    EXPECT_FALSE(keyboard.IsKeyDown(kKeyA)) << "typed text fires no key";
    // Deliver answers whether the handler took the message. Printable codes such as 'a' and 233
    // are buffered, while Backspace and Enter are passed on.
    EXPECT_TRUE(keyboard.Deliver('a', true));
    EXPECT_TRUE(keyboard.Deliver(233, true));
    EXPECT_FALSE(keyboard.Deliver(8, true)) << "Backspace goes on";
    EXPECT_FALSE(keyboard.Deliver(13, true)) << "Enter goes on";
    // Each read from Lua takes the oldest buffered code and gives nil once the buffer is empty.
    EXPECT_EQ(RunLua(lua.state, "assert(IPT.Keyboard:IsInAsciiInputMode())\n"
                                "assert(IPT.Keyboard:GetCurrentAsciiInputCode() == 97)\n"
                                "assert(IPT.Keyboard:GetCurrentAsciiInputCode() == 233)\n"
                                "assert(IPT.Keyboard:GetCurrentAsciiInputCode() == nil)"),
              "");
    EXPECT_TRUE(keyboard.Deliver('b', true));
    // Escape arrives as a key message, not a character.
    EXPECT_TRUE(keyboard.Deliver(27, false)) << "Escape leaves the mode";
    EXPECT_FALSE(keyboard.IsInAsciiInputMode());
    // From C++, an empty buffer reads -1.
    EXPECT_EQ(keyboard.GetCurrentAsciiInputCode(), -1) << "the buffer was emptied";
    // With the handler cleared, the key held earlier reads down again.
    EXPECT_TRUE(keyboard.IsKeyDown(kKeyA));
}
} // namespace

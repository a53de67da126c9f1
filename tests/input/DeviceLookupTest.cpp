/*
 * Checks how devices map names to controls and back. Forward lookups accept any case and at most
 * one KEY_ prefix. A code's name is the first in byte order, and further aliases are reached one
 * by one. Numbers outside a table answer the shared empty controls, and adapters report the names
 * of the controls they wrap. Every case runs on the fake keyboard, mouse and joypads of the
 * InputTest fixture.
 */
#include "input/ControlAdapters.h"
#include "input/InputTest.h"

namespace
{
using namespace ZephTest;

class DeviceLookupTest : public InputTest
{
};

TEST_F(DeviceLookupTest, NamesFindControlsUpperCasedWithAnOptionalKeyPrefix)
{
    FakeKeyboard& keyboard = devices_.Keyboard();
    FakeMouse& mouse = devices_.Mouse();
    // The expected answer for any name that resolves to nothing.
    IPT::BinaryControl_ABC* const none = &IPT::EmptyBinaryControl::Shared();
    const struct
    {
        const char* message;
        IPT::Device& device;
        const char* name;
        IPT::BinaryControl_ABC* expected;
    } rows[] = {
        {"lower-case letter", keyboard, "a", keyboard.GetBinaryControlAt(kKeyA)},
        {"upper-case letter", keyboard, "A", keyboard.GetBinaryControlAt(kKeyA)},
        {"lower-case full name", keyboard, "key_a", keyboard.GetBinaryControlAt(kKeyA)},
        {"full name", keyboard, "KEY_A", keyboard.GetBinaryControlAt(kKeyA)},
        {"prefix given twice", keyboard, "KEY_KEY_A", none},
        {"alias", keyboard, "KEY_LALT", keyboard.GetBinaryControlAt(kLeftAlt)},
        {"French position", keyboard, "azerty_a", keyboard.GetBinaryControlAt(0x10)},
        {"mouse name in lower case", mouse, "button_left", mouse.GetBinaryControlAt(0)},
        {"prefix the mouse does not know", mouse, "KEY_BUTTON_LEFT", none},
        {"part of a mouse name", mouse, "LEFT", none},
        {"wheel", mouse, "wheel_down", mouse.GetBinaryControlAt(6)},
        {"hat direction", devices_.Joypad(0), "pov1_up", devices_.Joypad(0).GetBinaryControlAt(38)},
        {"empty name", keyboard, "", none},
    };
    // KEY_KEY_A fails, so the prefix is stripped only once. The mouse rejects KEY_BUTTON_LEFT, so
    // it does not strip KEY_. LEFT fails, so no partial match is made.
    for (const auto& row : rows)
        EXPECT_EQ(row.device.GetBinaryControl(row.name), row.expected) << row.message;

    FakeJoypad& joypad = devices_.Joypad(0);
    // The underscore is optional: X_LEFT and XLEFT both find axis 0. X_UP matches no name and
    // gives the shared empty analogic control.
    EXPECT_EQ(joypad.GetAnalogicControl("X_LEFT"), joypad.GetAnalogicControlAt(0));
    EXPECT_EQ(joypad.GetAnalogicControl("XLEFT"), joypad.GetAnalogicControlAt(0));
    EXPECT_EQ(joypad.GetAnalogicControl("slider1_right"), joypad.GetAnalogicControlAt(15));
    EXPECT_EQ(joypad.GetAnalogicControl("X_UP"), &IPT::EmptyAnalogicControl::Shared());
}

TEST_F(DeviceLookupTest, ControlNamesAreTheFirstNameInByteOrderAndLeadToTheNextAlias)
{
    FakeKeyboard& keyboard = devices_.Keyboard();
    const struct
    {
        int32_t code;
        const char* name;
    } rows[] = {
        {0x01, "KEY_ESCAPE"}, {0x0E, "KEY_BACK"},          {0x10, "KEY_AZERTY_A"},        {0x1E, "KEY_A"},
        {0x29, "KEY_AZERTY_SQUARE"}, {0x2B, "KEY_AZERTY_MULTIPLY"}, {0x35, "KEY_AZERTY_BANG"}, {0x38, "KEY_LALT"},
        {0x3B, "KEY_F1"},     {0x57, "KEY_F11"},           {0x64, "KEY_F13"},             {0x9D, "KEY_RCONTROL"},
        {0xB8, "KEY_RALT"},   {0xED, "KEY_MEDIASELECT"},   {0x90, "KEY_PREVTRACK"},       {0x00, "Unknown binary control"},
        {0xEE, "Unknown binary control"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(keyboard.GetBinaryControlName(keyboard.GetBinaryControlAt(row.code)), row.name) << row.code;

    // The alias chain runs KEY_LALT, then KEY_LMENU, then the unknown text that ends it. This walk
    // matches names exactly, case included.
    EXPECT_EQ(keyboard.GetNextBinaryControlName("KEY_LALT"), "KEY_LMENU");
    EXPECT_EQ(keyboard.GetNextBinaryControlName("KEY_LMENU"), "Unknown binary control");
    EXPECT_EQ(keyboard.GetNextBinaryControlName("key_lalt"), "Unknown binary control") << "exact names only";
    EXPECT_EQ(devices_.Joypad(0).GetAnalogicControlName(devices_.Joypad(0).GetAnalogicControlAt(0)), "XLEFT");
    EXPECT_EQ(devices_.Mouse().GetAnalogicControlName(devices_.Mouse().GetAnalogicControlAt(3)), "Y_DOWN");
}

TEST_F(DeviceLookupTest, NameTablesHoldEveryName)
{
    // The joypad and mouse counts add binary and analogic names, as FakeDevice::NameCount sums
    // them.
    EXPECT_EQ(devices_.Keyboard().NameCount(), 199u);
    EXPECT_EQ(devices_.Joypad(0).NameCount(), 70u);
    EXPECT_EQ(devices_.Mouse().NameCount(), 11u);
}

TEST_F(DeviceLookupTest, NumbersOutsideTheTablesAnswerTheSharedEmptyControls)
{
    FakeKeyboard& keyboard = devices_.Keyboard();
    // Both 255 and -1 lie outside the keyboard's binary table.
    EXPECT_EQ(keyboard.GetBinaryControlAt(255), &IPT::EmptyBinaryControl::Shared());
    EXPECT_EQ(keyboard.GetBinaryControlAt(-1), &IPT::EmptyBinaryControl::Shared());
    // The fake keyboard builds no analogic controls, so even place 0 is empty.
    EXPECT_EQ(keyboard.GetAnalogicControlAt(0), &IPT::EmptyAnalogicControl::Shared()) << "no analogic keys";
    EXPECT_EQ(devices_.Mouse().GetAnalogicControlAt(4), &IPT::EmptyAnalogicControl::Shared());
}

TEST_F(DeviceLookupTest, EmptyControlsBelongToTheEmptyDevice)
{
    std::string name;
    IPT::EmptyBinaryControl& empty = IPT::EmptyBinaryControl::Shared();
    EXPECT_FALSE(empty.IsValid());
    EXPECT_FALSE(empty.IsOn());
    EXPECT_EQ(IPT::EmptyAnalogicControl::Shared().GetValue(), 0.0f);
    EXPECT_EQ(empty.GetName(name), "Empty control");
    EXPECT_EQ(empty.GetDevice()->GetName(), "Unknown device");
    EXPECT_EQ(IPT::EmptyDevice::Shared().GetBinaryControl("KEY_A"), &empty);

    // The fallback joypad fills every place with its own empty control.
    IPT::Device* fallback = devices_.GetFallbackJoypad();
    IPT::BinaryControl_ABC* button = fallback->GetBinaryControl("BUTTON_3");
    // The fallback joypad's control is its own object, not the shared one, yet it is still invalid
    // and off.
    EXPECT_NE(button, &empty);
    EXPECT_FALSE(button->IsValid());
    EXPECT_FALSE(button->IsOn());
    // The fallback is neither mounted nor active, so nothing may treat it as a live joypad.
    EXPECT_FALSE(fallback->IsMounted());
    EXPECT_TRUE(fallback->IsInactive());
}

TEST_F(DeviceLookupTest, AdaptersNameTheirControls)
{
    std::string name;
    IPT::BinaryControl_ABC* pressed = devices_.Keyboard().CreatePressed(kKeyA);
    EXPECT_EQ(pressed->GetName(name), "KEY_A");
    EXPECT_EQ(pressed->GetDevice(), &devices_.Keyboard());
    IPT::AllBinaryControl* all = devices_.CreateAllBinaryControl();
    all->Add(Key(kLeftControl));
    all->Add(Key(kKeyA));
    all->Add(Key(kKeyA));
    // Names are joined with " & " in the order they were added, and the second KEY_A adds nothing.
    // The all-control reports the shared empty device rather than the keyboard.
    EXPECT_EQ(all->GetName(name), "KEY_LCONTROL & KEY_A") << "no duplicates";
    EXPECT_EQ(all->GetDevice(), &IPT::EmptyDevice::Shared());
    // Axis 1's binary view takes the axis name XRIGHT.
    EXPECT_EQ(devices_.Joypad(0).GetAnalogicControlAt(1)->GetOn()->GetName(name), "XRIGHT");
}
} // namespace

// The devices over the fake device layer: enumeration, reports, reads, joypad
// objects and the accessibility settings.
#include "input/HardwareControls.h"
#include "input/Win32DeviceManager.h"
#include "platform/input/FakeInput.h"
#include "support/LogCapture.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>

namespace
{
using DI::FakeBackEnd;
using DI::FakeDeviceData;

// The fake back end is installed for the whole test. The manager is only built when a test calls
// Build, so each test must add its devices and failure codes first.
class Win32DevicesTest : public testing::Test
{
protected:
    // Clears the process instance before destroying the manager, so the instance never points at a
    // freed manager. The manager also goes before installed_ and backEnd_, which are destroyed
    // after this body.
    ~Win32DevicesTest() override
    {
        IPT::DeviceManager::SetInstance(nullptr);
        manager_.reset();
    }

    // Constructing the manager enumerates the devices, mounts them and applies the accessibility
    // settings. Later changes to the back end's device list are not seen. The window is null here.
    IPT::Win32DeviceManager& Build()
    {
        manager_ = std::make_unique<IPT::Win32DeviceManager>(nullptr);
        IPT::DeviceManager::SetInstance(manager_.get());
        return *manager_;
    }

    // True when any captured line contains text as a substring, so a check can match a message
    // without its prefix.
    bool Logged(const std::string& text) const
    {
        return std::any_of(capture_.lines.begin(), capture_.lines.end(),
                           [&text](const std::string& line) { return line.find(text) != std::string::npos; });
    }

    // Copies the bytes of state into the device's raw state buffer, which must hold at least
    // sizeof(JoyState) bytes.
    static void SetJoyState(FakeDeviceData& data, const DI::JoyState& state)
    {
        std::memcpy(data.state.data(), &state, sizeof(state));
    }

    // Message is captured as well as errors and warnings, so mount and init notices can be
    // checked.
    ZephTest::LogCapture capture_{SYS::Error | SYS::Warning | SYS::Message};
    FakeBackEnd backEnd_;
    // Declared after backEnd_, so it is built after the back end and destroyed before it.
    DI::ScopedBackEnd installed_{backEnd_};
    std::unique_ptr<IPT::Win32DeviceManager> manager_;
};

// Only Pad and Stick become joypads, numbered in enumeration order. The driving wheel, the
// mouse-type joystick, the joystick whose creation fails and the one whose data format fails are
// all left out. An index past the count gives the fallback. A later keyboard replaces an earlier
// one. Device kind names are case-sensitive.
TEST_F(Win32DevicesTest, EnumerationBuildsKeyboardsAndJoypadKindsOnly)
{
    backEnd_.AddKeyboard("First keyboard");
    backEnd_.AddJoystick("Wheel", DI::DI8DEVTYPE_DRIVING);
    backEnd_.AddJoystick("Mouse", DI::DI8DEVTYPE_MOUSE);
    backEnd_.AddGamepad("Pad");
    backEnd_.AddJoystick("Stick", DI::DI8DEVTYPE_FLIGHT);
    backEnd_.AddJoystick("Broken", DI::DI8DEVTYPE_JOYSTICK)->create = DI::DIERR_GENERIC;
    backEnd_.AddJoystick("Wrong format", DI::DI8DEVTYPE_1STPERSON)->dataFormat = DI::DIERR_GENERIC;
    backEnd_.AddKeyboard("Second keyboard");
    IPT::Win32DeviceManager& manager = Build();

    ASSERT_EQ(manager.GetJoypadCount(), 2u);
    EXPECT_EQ(static_cast<IPT::Win32Joypad*>(manager.GetDevice(0, "joypad"))->GetInstanceName(), "Pad");
    EXPECT_EQ(static_cast<IPT::Win32Joypad*>(manager.GetDevice(1, "joypad"))->GetInstanceName(), "Stick");
    EXPECT_EQ(manager.GetDevice(2, "joypad"), manager.GetFallbackJoypad());
    auto* keyboard = static_cast<IPT::Win32Keyboard*>(manager.GetDevice(0, "keyboard"));
    EXPECT_EQ(keyboard->GetInstanceName(), "Second keyboard") << "a later keyboard replaces an earlier one";
    EXPECT_NE(manager.GetDevice(0, "mouse"), manager.GetFallbackMouse());
    EXPECT_EQ(manager.GetDevice(0, "Mouse"), nullptr);
    for (const char* line : {"Keyboard Init.", "Keyboard \"Second keyboard\" mounted.", "Joypad Init.",
                             "Joypad \"Pad\" mounted.", "Mouse Init.", "Mouse mounted."})
        EXPECT_TRUE(Logged(line)) << line;
}

// When the DirectInput object can't be created, the keyboard and joypad are the fallbacks. No
// enumeration error is logged, but the mouse is still a real device.
TEST_F(Win32DevicesTest, WithoutDirectInputOnlyTheMouseAndTheFallbacksRemain)
{
    backEnd_.AddKeyboard("Keyboard");
    backEnd_.create = DI::DIERR_GENERIC;
    IPT::Win32DeviceManager& manager = Build();

    EXPECT_EQ(manager.GetDevice(0, "keyboard"), manager.GetFallbackKeyboard());
    EXPECT_EQ(manager.GetDevice(0, "joypad"), manager.GetFallbackJoypad());
    EXPECT_NE(manager.GetDevice(0, "mouse"), manager.GetFallbackMouse());
    EXPECT_FALSE(Logged("EnumDevice failed"));
    // The predefined modifiers stand on the fallback keyboard's (empty) keys.
    EXPECT_NE(manager.GetModifierTable().FindModifier("CTRL"), nullptr);
}

// The enumeration result is printed as eight hex digits, and the keyboard falls back.
TEST_F(Win32DevicesTest, AFailedEnumerationIsReportedWithItsCode)
{
    backEnd_.enumeration = DI::DIERR_GENERIC;
    IPT::Win32DeviceManager& manager = Build();
    EXPECT_TRUE(Logged("EnumDevice failed 80004005"));
    EXPECT_EQ(manager.GetDevice(0, "keyboard"), manager.GetFallbackKeyboard());
}

// A device whose capabilities can't be read is still handed out, but unmounted and inactive, and
// its named controls are invalid.
TEST_F(Win32DevicesTest, DevicesWhoseCapabilitiesFailStayUnmountedWithEmptyControls)
{
    backEnd_.AddKeyboard("Dead keyboard")->capabilities = DI::DIERR_GENERIC;
    backEnd_.AddGamepad("Dead pad")->capabilities = DI::DIERR_GENERIC;
    IPT::Win32DeviceManager& manager = Build();

    IPT::Device* keyboard = manager.GetDevice(0, "keyboard");
    IPT::Device* joypad = manager.GetDevice(0, "joypad");
    EXPECT_TRUE(Logged("Keyboard \"Dead keyboard\" not mounted."));
    EXPECT_TRUE(Logged("Joypad \"Dead pad\" not mounted."));
    for (IPT::Device* device : {keyboard, joypad})
    {
        EXPECT_FALSE(device->IsMounted()) << device->GetName();
        EXPECT_TRUE(device->IsInactive()) << device->GetName();
    }
    EXPECT_FALSE(keyboard->GetBinaryControl("KEY_A")->IsValid());
    EXPECT_FALSE(joypad->GetBinaryControl("BUTTON_0")->IsValid());
}

// With no joypads, index 3 gives the fallback. It resolves any control name to an invalid, off
// control and maps that control back to the same name.
TEST_F(Win32DevicesTest, TheFallbackJoypadNamesEveryControlAndAnswersEmptyOnes)
{
    IPT::Win32DeviceManager& manager = Build();
    IPT::Device* fallback = manager.GetDevice(3, "joypad");
    EXPECT_FALSE(fallback->IsMounted());
    EXPECT_TRUE(fallback->IsInactive());
    IPT::BinaryControl_ABC* button = fallback->GetBinaryControl("BUTTON_3");
    EXPECT_FALSE(button->IsValid());
    EXPECT_FALSE(button->IsOn());
    EXPECT_EQ(fallback->GetBinaryControlName(button), "BUTTON_3");
}

// A key is down when its state byte has the high bit set (0x80 at A's code 0x1E).
TEST_F(Win32DevicesTest, KeyboardReadsItsStateAndKeepsItWhenPollAndAcquireFail)
{
    auto data = backEnd_.AddKeyboard("Keyboard");
    IPT::Win32DeviceManager& manager = Build();
    IPT::BinaryControl_ABC* keyA = manager.GetDevice(0, "keyboard")->GetBinaryControl("KEY_A");

    data->state[0x1E] = 0x80;
    manager.ReadHardwareState();
    EXPECT_TRUE(keyA->IsOn());

    // In the background: poll and acquire fail, the state stays as it was.
    data->poll = DI::DIERR_NOTACQUIRED;
    data->acquire = DI::DIERR_NOTACQUIRED;
    // The device is marked unacquired, so the manager must acquire it before reading; that
    // acquisition fails here.
    data->acquired = false;
    data->state[0x1E] = 0;
    const int reads = data->reads;
    manager.ReadHardwareState();
    EXPECT_EQ(data->reads, reads) << "no read is tried without the device";
    EXPECT_TRUE(keyA->IsOn());

    // Back in front: the acquisition succeeds and the state is read again.
    data->acquire = DI::DI_OK;
    manager.ReadHardwareState();
    EXPECT_FALSE(keyA->IsOn());

    // A failed read is logged with its code in hex.
    data->read = DI::DIERR_INPUTLOST;
    manager.ReadHardwareState();
    EXPECT_TRUE(Logged("keyboard read hardware state failed 8007001e"));
}

// An object at key offset 300 lies beyond the key table, and an axis is not a key. Each gets a
// logged init failure and no control. The ordinary keys raise no such report.
TEST_F(Win32DevicesTest, KeyboardObjectsBeyondTheTableOrNotKeysGetNoControl)
{
    auto data = backEnd_.AddKeyboard("Keyboard");
    data->objects.push_back({{DI::ObjectKind::Key, 300, DI::DIDFT_PSHBUTTON, "Far key"}, {}, true});
    data->objects.push_back({{DI::ObjectKind::XAxis, 0, DI::DIDFT_ABSAXIS, "Knob"}, {}, true});
    Build();
    EXPECT_TRUE(Logged("Keyboard(Keyboard) control(Far key) init failed."));
    EXPECT_TRUE(Logged("Keyboard(Keyboard) control(Knob) init failed."));
    EXPECT_FALSE(Logged("control(Key 30) init failed."));
}

// GetKeyText reports the device's name for a key when it has one. Otherwise it returns false with
// the text Unknown Key.
TEST_F(Win32DevicesTest, KeyNamesComeFromTheDeviceOrReadUnknown)
{
    auto data = backEnd_.AddKeyboard("Keyboard");
    data->keyNames[0x1E] = "A";
    IPT::Win32DeviceManager& manager = Build();
    std::string text;
    EXPECT_TRUE(manager.GetKeyboard()->GetKeyText(0x1E, text));
    EXPECT_EQ(text, "A");
    EXPECT_FALSE(manager.GetKeyboard()->GetKeyText(0x30, text));
    EXPECT_EQ(text, "Unknown Key");
}

TEST_F(Win32DevicesTest, JoypadObjectsThatFitNoPlaceAreReportedAndSkipped)
{
    auto data = backEnd_.AddJoystick("Pad", DI::DI8DEVTYPE_GAMEPAD);
    // Objects default to a readable range of 0 to 65535.
    auto add = [&data](DI::ObjectKind kind, uint32_t offset, uint32_t type, const char* name, bool rangeReadable = true,
                       DI::PropRange range = {0, 65535}) {
        data->objects.push_back({{kind, offset, type, name}, range, rangeReadable});
    };
    add(DI::ObjectKind::Button, 48, DI::DIDFT_PSHBUTTON, "Button 0");
    // Offsets 48 to 48 + 31 are the 32 buttons that fit. The one at 48 + 32 is rejected.
    add(DI::ObjectKind::Button, 48 + 31, DI::DIDFT_PSHBUTTON, "Button 31");
    add(DI::ObjectKind::Button, 48 + 32, DI::DIDFT_PSHBUTTON, "Button 32");
    // Hats sit at offsets 32, 36, 40, 44 and 48. The first four fit, up to POV3, and the fifth is
    // rejected.
    for (uint32_t hat = 0; hat < 5; ++hat)
        add(DI::ObjectKind::Pov, 32 + 4 * hat, DI::DIDFT_POV, hat == 4 ? "Fifth hat" : "Hat");
    add(DI::ObjectKind::Slider, 24, DI::DIDFT_ABSAXIS, "Slider A");
    add(DI::ObjectKind::Slider, 28, DI::DIDFT_ABSAXIS, "Slider B");
    // The third slider reuses Slider B's offset 28 and is rejected.
    add(DI::ObjectKind::Slider, 28, DI::DIDFT_ABSAXIS, "Third slider");
    // A relative axis, an axis whose range can't be read, an empty 100 to 100 range and unknown
    // axes are all rejected.
    add(DI::ObjectKind::XAxis, 0, DI::DIDFT_RELAXIS, "Relative axis");
    add(DI::ObjectKind::YAxis, 4, DI::DIDFT_ABSAXIS, "Unreadable axis", false);
    add(DI::ObjectKind::ZAxis, 8, DI::DIDFT_ABSAXIS, "Empty axis", true, {100, 100});
    add(DI::ObjectKind::Unknown, 12, DI::DIDFT_ABSAXIS, "Unknown axis");
    add(DI::ObjectKind::Unknown, 60, 0x40, "Something else");
    IPT::Win32DeviceManager& manager = Build();
    IPT::Device* pad = manager.GetDevice(0, "joypad");

    for (const char* name : {"Button 32", "Fifth hat", "Third slider", "Relative axis", "Unreadable axis", "Empty axis",
                             "Unknown axis", "Something else"})
        EXPECT_TRUE(Logged(std::string("Joypad(Pad) control(") + name + ") init failed.")) << name;
    for (const char* name : {"Button 0", "Button 31", "Slider A", "Slider B"})
        EXPECT_FALSE(Logged(std::string("control(") + name + ")")) << name;
    for (const char* name : {"BUTTON_0", "BUTTON_31", "POV3_DOWN"})
        EXPECT_TRUE(pad->GetBinaryControl(name)->IsValid()) << name;
    for (const char* name : {"SLIDER0_LEFT", "SLIDER1_RIGHT"})
        EXPECT_TRUE(pad->GetAnalogicControl(name)->IsValid()) << name;
    // These axes were all rejected above, so their halves resolve to invalid controls.
    for (const char* name : {"X_LEFT", "Y_UP", "ZNEAR", "ROT_XLEFT"})
        EXPECT_FALSE(pad->GetAnalogicControl(name)->IsValid()) << name;
}

// Button numbers count from the lowest button offset, so offset 50 is BUTTON_0 and 53 - 50 gives
// BUTTON_3. BUTTON_1 has no object and stays invalid. BUTTON_0 is off although buttons[1] is set,
// because it reads buttons[0].
TEST_F(Win32DevicesTest, ButtonsCountFromTheFirstButtonsOffset)
{
    auto data = backEnd_.AddJoystick("Pad", DI::DI8DEVTYPE_JOYSTICK);
    data->objects.push_back({{DI::ObjectKind::Button, 50, DI::DIDFT_PSHBUTTON, "First"}, {}, true});
    data->objects.push_back({{DI::ObjectKind::Button, 53, DI::DIDFT_PSHBUTTON, "Fourth"}, {}, true});
    IPT::Win32DeviceManager& manager = Build();
    IPT::Device* pad = manager.GetDevice(0, "joypad");
    DI::JoyState state;
    state.buttons[1] = 0x80; // the byte that BUTTON_1 reads
    SetJoyState(*data, state);
    manager.ReadHardwareState();
    EXPECT_TRUE(pad->GetBinaryControl("BUTTON_0")->IsValid());
    EXPECT_TRUE(pad->GetBinaryControl("BUTTON_3")->IsValid());
    EXPECT_FALSE(pad->GetBinaryControl("BUTTON_1")->IsValid());
    EXPECT_FALSE(pad->GetBinaryControl("BUTTON_0")->IsOn());
}

// Hat values are hundredths of a degree clockwise from up. Exact multiples of 4500 give the eight
// directions, with diagonals lighting two controls, and centred lights none. The in-between values
// 35999 and 4400 read as up only.
TEST_F(Win32DevicesTest, HatDirectionsFollowTheAngleTable)
{
    auto data = backEnd_.AddGamepad("Pad");
    IPT::Win32DeviceManager& manager = Build();
    IPT::Device* pad = manager.GetDevice(0, "joypad");
    struct Row
    {
        uint32_t hat;
        bool up, right, down, left;
    };
    const Row rows[] = {
        {DI::kPovCentred, false, false, false, false},
        {0, true, false, false, false},
        {4500, true, true, false, false},
        {9000, false, true, false, false},
        {13500, false, true, true, false},
        {18000, false, false, true, false},
        {22500, false, false, true, true},
        {27000, false, false, false, true},
        {31500, true, false, false, true},
        {35999, true, false, false, false},
        {4400, true, false, false, false},
    };
    for (const Row& row : rows)
    {
        DI::JoyState state;
        state.povs[0] = row.hat;
        SetJoyState(*data, state);
        manager.ReadHardwareState();
        EXPECT_EQ(pad->GetBinaryControl("POV0_UP")->IsOn(), row.up) << "hat " << row.hat;
        EXPECT_EQ(pad->GetBinaryControl("POV0_RIGHT")->IsOn(), row.right) << "hat " << row.hat;
        EXPECT_EQ(pad->GetBinaryControl("POV0_DOWN")->IsOn(), row.down) << "hat " << row.hat;
        EXPECT_EQ(pad->GetBinaryControl("POV0_LEFT")->IsOn(), row.left) << "hat " << row.hat;
    }
}

// X_LEFT and XLEFT name the same control. Each half is clamped to 0 to 1 and reads 0 below 0.09.
// Worked for Y on -1000 to 1000: raw 500 gives 2 * 1500 / 2000 - 1 = 0.5 on Y_DOWN. Raw -5000
// gives -5, which clamps to 1 on Y_UP. Raw 70000 on X gives X_RIGHT 1.
TEST_F(Win32DevicesTest, AxisHalvesRunFromTheRangeMinimumWithADeadZone)
{
    auto data = backEnd_.AddJoystick("Pad", DI::DI8DEVTYPE_GAMEPAD);
    data->objects.push_back({{DI::ObjectKind::XAxis, 0, DI::DIDFT_ABSAXIS, "X"}, {0, 65535}, true});
    data->objects.push_back({{DI::ObjectKind::YAxis, 4, DI::DIDFT_ABSAXIS, "Y"}, {-1000, 1000}, true});
    IPT::Win32DeviceManager& manager = Build();
    IPT::Device* pad = manager.GetDevice(0, "joypad");
    EXPECT_EQ(pad->GetAnalogicControl("X_LEFT"), pad->GetAnalogicControl("XLEFT"));
    struct Row
    {
        int32_t x, y;
        float left, right, up, down;
    };
    // v = 2 (raw - min) / (max - min) - 1, halves below 0.09 read 0; the scale is
    // a single-precision float, hence the tolerance.
    const Row rows[] = {
        {0, -1000, 1.0f, 0.0f, 1.0f, 0.0f},
        {65535, 1000, 0.0f, 1.0f, 0.0f, 1.0f},
        {32768, 0, 0.0f, 0.0f, 0.0f, 0.0f},
        {32768 + 2000, 50, 0.0f, 0.0f, 0.0f, 0.0f}, // 0.061 and 0.05: dead zone
        {49152, 500, 0.0f, 0.5000076f, 0.0f, 0.5f},
        {16384, -500, 0.4999924f, 0.0f, 0.5f, 0.0f},
        {70000, -5000, 0.0f, 1.0f, 1.0f, 0.0f}, // clamped
    };
    for (const Row& row : rows)
    {
        DI::JoyState state;
        state.x = row.x;
        state.y = row.y;
        SetJoyState(*data, state);
        manager.ReadHardwareState();
        const std::string at = "x " + std::to_string(row.x) + ", y " + std::to_string(row.y);
        EXPECT_NEAR(pad->GetAnalogicControl("X_LEFT")->GetValue(), row.left, 1e-4f) << at;
        EXPECT_NEAR(pad->GetAnalogicControl("X_RIGHT")->GetValue(), row.right, 1e-4f) << at;
        EXPECT_NEAR(pad->GetAnalogicControl("Y_UP")->GetValue(), row.up, 1e-4f) << at;
        EXPECT_NEAR(pad->GetAnalogicControl("Y_DOWN")->GetValue(), row.down, 1e-4f) << at;
    }
}

// The value is 1 less than scaledRaw, taken in the given direction. For example, 2.0 gives 1
// toward +1 and 0 toward -1. The dead zone's lower edge of 0.09 is inclusive, so 1.09 gives 0.09,
// while 1.05 gives 0.
TEST_F(Win32DevicesTest, HalfAxisFormulaMatchesTheHandWorkedEdges)
{
    struct Row
    {
        float scaledRaw, direction, expected;
        const char* what;
    };
    const Row rows[] = {
        {1.05f, 1.0f, 0.0f, "0.05 lies in the dead zone"},
        {2.0f, 1.0f, 1.0f, "full positive"},
        {2.0f, -1.0f, 0.0f, "full positive seen from the negative half"},
        {0.0f, -1.0f, 1.0f, "full negative"},
        {1.09f, 1.0f, 0.09f, "the dead zone's edge counts"},
    };
    for (const Row& row : rows)
        EXPECT_NEAR(IPT::Win32AnalogicJoypadControl::HalfAxisValue(row.scaledRaw, 1.0f, 0.0f, row.direction),
                    row.expected, 1e-6f)
            << row.what;
}

// When poll and acquire fail, the cleared state is not taken and the button stays on. A failed
// read afterwards is logged with its code.
TEST_F(Win32DevicesTest, JoypadStateKeepsItsContentsWhenPollAndAcquireFail)
{
    auto data = backEnd_.AddGamepad("Pad");
    IPT::Win32DeviceManager& manager = Build();
    IPT::BinaryControl_ABC* button = manager.GetDevice(0, "joypad")->GetBinaryControl("BUTTON_0");
    DI::JoyState state;
    state.buttons[0] = 0x80;
    SetJoyState(*data, state);
    manager.ReadHardwareState();
    ASSERT_TRUE(button->IsOn());

    data->poll = DI::DIERR_INPUTLOST;
    data->acquire = DI::DIERR_INPUTLOST;
    SetJoyState(*data, DI::JoyState());
    manager.ReadHardwareState();
    EXPECT_TRUE(button->IsOn());

    data->poll = DI::DI_OK;
    data->acquire = DI::DI_OK;
    data->read = DI::DIERR_GENERIC;
    manager.ReadHardwareState();
    EXPECT_TRUE(Logged("joypad read hardware state failed 80004005"));
}

// The hotkey flags are cleared only for features that are off, and other flags like 0x20 are kept.
// FilterKeys at 0 is still set. Sticky keys, being on, is never written. Destroying the manager
// writes back the saved flags.
TEST_F(Win32DevicesTest, AccessibilityShortcutsAreSwitchedOffOnlyForFeaturesThatAreOff)
{
    const uint32_t hotKeys = DI::ACCESS_HOTKEYACTIVE | DI::ACCESS_CONFIRMHOTKEY;
    backEnd_.accessibility[DI::AccessibilityFeature::StickyKeys] = DI::ACCESS_ON | hotKeys;
    backEnd_.accessibility[DI::AccessibilityFeature::ToggleKeys] = hotKeys | 0x20;
    backEnd_.accessibility[DI::AccessibilityFeature::FilterKeys] = 0;
    Build();
    using Set = std::pair<DI::AccessibilityFeature, uint32_t>;
    EXPECT_EQ(backEnd_.accessibilitySets, (std::vector<Set>{{DI::AccessibilityFeature::ToggleKeys, 0x20},
                                                            {DI::AccessibilityFeature::FilterKeys, 0}}))
        << "sticky keys are on: untouched";
    EXPECT_EQ(backEnd_.accessibility[DI::AccessibilityFeature::ToggleKeys], 0x20u);

    // The instance is released first, as the fixture's destructor does, so the restore can be
    // checked after the manager is gone.
    IPT::DeviceManager::SetInstance(nullptr);
    manager_.reset();
    EXPECT_EQ(backEnd_.accessibility[DI::AccessibilityFeature::StickyKeys], DI::ACCESS_ON | hotKeys);
    EXPECT_EQ(backEnd_.accessibility[DI::AccessibilityFeature::ToggleKeys], hotKeys | 0x20) << "restored";
}

// A second CreateInstance returns the first manager. The test owns that manager, so it clears the
// instance and deletes the manager itself.
TEST_F(Win32DevicesTest, CreateInstanceMakesTheManagerOnce)
{
    IPT::DeviceManager* first = IPT::DeviceManager::CreateInstance(nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(IPT::DeviceManager::CreateInstance(nullptr), first);
    IPT::DeviceManager::SetInstance(nullptr);
    delete first;
}
} // namespace

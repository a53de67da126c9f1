// The SDL back end: the keyboard from pushed key events and focus, a virtual
// joystick driving commands bound in a command file.
#include "DeviceWindowFixture.h"
#include "core/XML/Platform.h"
#include "input/Command.h"
#include "input/CommandCategory.h"
#include "input/CommandParser.h"
#include "input/Win32Joypad.h"

#include <filesystem>

namespace
{
namespace fs = std::filesystem;

using SdlDevicesTest = DeviceWindowTest;

// Keys pushed as SDL events show in the keyboard's state at the next Frame, but only after the
// window has gained the focus.
TEST_F(SdlDevicesTest, PushedKeysReachTheKeyboardStateWhileTheWindowHasTheFocus)
{
    IPT::Win32DeviceManager& devices = BuildManager();
    IPT::KeyboardDevice_ABC* keyboard = devices.GetKeyboard();
    ASSERT_TRUE(keyboard->IsMounted());
    // Without this focus event the reads below would leave the state as it was, as the focus test
    // further down checks.
    PushWindowEvent(*window->handle, SDL_WINDOWEVENT_FOCUS_GAINED);

    PushKey(SDL_SCANCODE_A, true);
    PushKey(SDL_SCANCODE_RCTRL, true);
    Frame(1000);
    // Both presses are pushed before the same Frame, so a single read picks up the two keys
    // together.
    EXPECT_TRUE(keyboard->GetBinaryControl("KEY_A")->IsOn());
    EXPECT_TRUE(keyboard->GetBinaryControl("KEY_RCONTROL")->IsOn()) << "extended keys read at code | 0x80";
    // Left control staying off shows that the right control key is kept apart from the left one.
    EXPECT_FALSE(keyboard->GetBinaryControl("KEY_LCONTROL")->IsOn());

    PushKey(SDL_SCANCODE_A, false);
    Frame(1020);
    // Key A is released while right control stays down, so the next Frame reads that release on
    // its own.
    EXPECT_FALSE(keyboard->GetBinaryControl("KEY_A")->IsOn());
    PushKey(SDL_SCANCODE_RCTRL, false);
    // The right control release is pushed, and the pending messages are drained without another
    // read.
    DrainMessages();
}

// A chord pressed and released entirely between two reads still reads as down for one frame, and
// its command fires on that frame only.
TEST_F(SdlDevicesTest, AChordTappedBetweenTwoReadsReadsDownThenUpAndFiresItsCommandOnce)
{
    IPT::Win32DeviceManager& devices = BuildManager();
    IPT::KeyboardDevice_ABC* keyboard = devices.GetKeyboard();
    IPT::CommandCategory category("Taps");
    // Quit fires on key code 0x10 with CTRL held. The codes 0x1D and 0x10 below are the codes that
    // the pushed left control and Q read as.
    IPT::BinaryCommand* quit = category.CreateKeyCodeCmdPressed("Quit", 0x10, "CTRL");
    PushWindowEvent(*window->handle, SDL_WINDOWEVENT_FOCUS_GAINED);
    // Runs one frame in the main loop's order: set the time, read, update the category, sample the
    // command and both keys, then Update and EndFrame. It returns (both keys down, Quit fired).
    const auto frame = [&](uint32_t time)
    {
        ZephTest::SetGameTime(time);
        devices.ReadHardwareState();
        category.Update();
        const bool fired = quit->IsTriggered();
        const bool down = keyboard->IsKeyDown(0x1D) && keyboard->IsKeyDown(0x10);
        devices.Update();
        devices.EndFrame();
        return std::make_pair(down, fired);
    };
    // With nothing pushed yet, the first frame reads (false, false), which is the baseline for the
    // tap.
    ASSERT_EQ(frame(1000), std::make_pair(false, false));

    // Pressed and released before the next read, as a quick tap on a slow frame.
    PushKey(SDL_SCANCODE_LCTRL, true);
    PushKey(SDL_SCANCODE_Q, true);
    PushKey(SDL_SCANCODE_Q, false);
    PushKey(SDL_SCANCODE_LCTRL, false);
    // All four events land before this read, yet it gives the keys' down state rather than
    // skipping straight to up.
    EXPECT_EQ(frame(1020), std::make_pair(true, true)) << "the read after the tap sees both keys down";
    EXPECT_EQ(frame(1040), std::make_pair(false, false)) << "the read after that sees them up";
    // A third frame stays at (false, false), so the tap fired Quit exactly once.
    EXPECT_EQ(frame(1060), std::make_pair(false, false));
    DrainMessages();
}

// Losing the focus freezes the keyboard state. A release pushed in the meantime is reflected only
// once the focus returns.
TEST_F(SdlDevicesTest, WithoutTheFocusTheStateKeepsItsLastContentsUntilTheFocusComesBack)
{
    IPT::Win32DeviceManager& devices = BuildManager();
    IPT::BinaryControl_ABC* keyB = devices.GetKeyboard()->GetBinaryControl("KEY_B");
    PushWindowEvent(*window->handle, SDL_WINDOWEVENT_FOCUS_GAINED);
    PushKey(SDL_SCANCODE_B, true);
    Frame(1000);
    ASSERT_TRUE(keyB->IsOn());

    // The B release is pushed after the focus is lost, so this frame must not read it.
    PushWindowEvent(*window->handle, SDL_WINDOWEVENT_FOCUS_LOST);
    PushKey(SDL_SCANCODE_B, false);
    Frame(1020);
    EXPECT_TRUE(keyB->IsOn()) << "nothing is read in the background";

    PushWindowEvent(*window->handle, SDL_WINDOWEVENT_FOCUS_GAINED);
    // With the focus back, the next read finds B up and turns the control off.
    Frame(1040);
    EXPECT_FALSE(keyB->IsOn());
    DrainMessages();
}

// GetKeyText turns a key code into SDL's name for that key. Each call returns true and fills the
// text.
TEST_F(SdlDevicesTest, KeyNamesAreSdlsInLatin1)
{
    IPT::Win32DeviceManager& devices = BuildManager();
    std::string text;
    EXPECT_TRUE(devices.GetKeyboard()->GetKeyText(0x01, text));
    EXPECT_EQ(text, "Escape");
    EXPECT_TRUE(devices.GetKeyboard()->GetKeyText(0x1E, text));
    EXPECT_EQ(text, "A");
}

// A gamepad attached before the devices are made, as one present at start-up.
class VirtualJoystick
{
public:
    // Attaches a virtual game controller with two axes, four buttons and one hat, then opens it.
    // If the attach fails, index_ stays negative, joystick_ stays null and Attached reports false.
    VirtualJoystick()
    {
        // The offscreen window never has the keyboard focus, which SDL takes for
        // the program being in the background.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        SDL_InitSubSystem(SDL_INIT_JOYSTICK);
        SDL_VirtualJoystickDesc description{};
        description.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        description.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        description.naxes = 2;
        description.nbuttons = 4;
        description.nhats = 1;
        description.name = "Virtual pad";
        // SDL_JoystickAttachVirtualEx returns the new device index, or a negative value on
        // failure.
        index_ = SDL_JoystickAttachVirtualEx(&description);
        if (index_ >= 0)
            joystick_ = SDL_JoystickOpen(index_);
    }
    // Undoes the constructor in reverse order: close, detach, then quit the subsystem. The checks
    // let it run after a failed attach, or after Detach has already released both.
    ~VirtualJoystick()
    {
        if (joystick_)
            SDL_JoystickClose(joystick_);
        if (index_ >= 0)
            SDL_JoystickDetachVirtual(index_);
        // SDL counts subsystem initialisations, so this quit pairs with the init in the
        // constructor.
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    }

    bool Attached() const { return joystick_ != nullptr; }
    // SDL takes a button state of 1 for pressed and 0 for released.
    void SetButton(int button, bool down) { SDL_JoystickSetVirtualButton(joystick_, button, down ? 1 : 0); }
    void SetAxis(int axis, Sint16 value) { SDL_JoystickSetVirtualAxis(joystick_, axis, value); }
    // Unplugs the pad during a test. Resetting both fields makes the destructor skip the close and
    // the detach.
    void Detach()
    {
        SDL_JoystickClose(joystick_);
        joystick_ = nullptr;
        SDL_JoystickDetachVirtual(index_);
        index_ = -1;
    }

private:
    // A negative value means nothing is attached.
    int index_ = -1;
    SDL_Joystick* joystick_ = nullptr;
};

// Runs joystick tests with the virtual pad already attached. pad is a member, so it exists before
// SetUp runs, and each test calls BuildManager after that.
class SdlJoystickTest : public DeviceWindowTest
{
protected:
    void SetUp() override
    {
        DeviceWindowTest::SetUp();
        // A failed attach stops the test here, with SDL's error text as the message.
        ASSERT_TRUE(pad.Attached()) << SDL_GetError();
        ASSERT_TRUE(XML::Initialize());
        previous = fs::current_path();
        // The command file is opened by a relative name, so the working directory moves to the
        // fixtures' input folder, and TearDown moves it back.
        fs::current_path(ZEPH_FIXTURES "/input");
    }
    void TearDown() override
    {
        // The category that the parser created is released first, before the base fixture tears
        // down.
        category.reset();
        fs::current_path(previous);
        DeviceWindowTest::TearDown();
    }

    // Members are destroyed in reverse order, so category and commands go before the pad is
    // detached.
    VirtualJoystick pad;
    fs::path previous;
    IPT::CommandManager commands;
    std::unique_ptr<IPT::CommandCategory> category;
};

// A button and an axis, bound in joypad.xml under the "pad" category, drive the Fire and
// SteerRight commands.
TEST_F(SdlJoystickTest, ButtonAndAxisBoundInACommandFileDriveTheirCommands)
{
    IPT::Win32DeviceManager& devices = BuildManager();
    ASSERT_EQ(devices.GetJoypadCount(), 1u);
    // The joypad's instance name is the name given in the virtual joystick's description.
    EXPECT_EQ(static_cast<IPT::Win32Joypad*>(devices.GetDevice(0, "joypad"))->GetInstanceName(), "Virtual pad");
    IPT::CommandParser parser;
    parser.SetCommandManager(&commands);
    ASSERT_TRUE(parser.Parse("joypad.xml"));
    category.reset(parser.CreateCategory("pad"));
    IPT::BinaryCommand* fire = category->binaryCommands.at("Fire");
    IPT::AnalogicCommand* steer = category->analogicCommands.at("SteerRight");

    // Uses the same frame order as the keyboard chord test and returns (Fire triggered, SteerRight
    // value).
    auto frame = [&](uint32_t time)
    {
        ZephTest::SetGameTime(time);
        devices.ReadHardwareState();
        category->Update();
        const bool fired = fire->IsTriggered();
        const float value = steer->GetValue();
        devices.Update();
        devices.EndFrame();
        return std::make_pair(fired, value);
    };
    EXPECT_EQ(frame(1000), std::make_pair(false, 0.0f));
    pad.SetButton(0, true);
    // 32767 is the axis's full positive reach, and it reads as 1.0 on SteerRight.
    pad.SetAxis(0, 32767);
    const auto held = frame(1020);
    EXPECT_TRUE(held.first);
    EXPECT_FLOAT_EQ(held.second, 1.0f);
    // Button 0 stays held while the axis swings to its negative end, -32768.
    pad.SetAxis(0, -32768);
    const auto released = frame(1040);
    EXPECT_FALSE(released.first) << "a pressed binding fires once";
    EXPECT_FLOAT_EQ(released.second, 0.0f) << "the left half is not the right one";
}

// Once the pad is detached, its controls keep the values from the last successful read.
TEST_F(SdlJoystickTest, ARemovedJoystickKeepsItsLastState)
{
    IPT::Win32DeviceManager& devices = BuildManager();
    // BUTTON_1 is the control that pad button 1 drives.
    IPT::BinaryControl_ABC* button = devices.GetDevice(0, "joypad")->GetBinaryControl("BUTTON_1");
    pad.SetButton(1, true);
    Frame(1000);
    ASSERT_TRUE(button->IsOn());
    pad.Detach();
    Frame(1020);
    EXPECT_TRUE(button->IsOn()) << "poll and acquire fail: nothing is read";
    // The streamed front() runs only if the expectation fails, which is when the list is not
    // empty.
    EXPECT_TRUE(capture.lines.empty()) << capture.lines.front();
}
} // namespace

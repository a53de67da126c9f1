// The mouse and the keyboard's message handler over the window's messages.
#include "DeviceWindowFixture.h"
#include "core/SYS/MessagePump.h"
#include "input/Command.h"
#include "input/CommandCategory.h"
#include "input/Win32Mouse.h"
#include "input/Win32MouseCursor.h"
#include "platform/input/FakeInput.h"
#include "platform/window/Cursor.h"
#include "platform/window/TextInput.h"

#include <functional>
#include <string>
#include <vector>

namespace
{
// Packs a client position into the long that a mouse message carries. Negative values pass through
// the unsigned casts, as Point(-4, 18) below does for a point left of the client area.
uint32_t Point(int x, int y)
{
    return Win::MakeLong(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
}

// Tests the Win32 mouse through messages sent to the fixture's window. SetUp builds the device
// manager and keeps its mouse as a Win32Mouse for the accessors used below.
class MouseTest : public DeviceWindowTest
{
protected:
    void SetUp() override
    {
        DeviceWindowTest::SetUp();
        BuildManager();
        mouse = static_cast<IPT::Win32Mouse*>(manager->GetMouse());
    }

    // A frame after the main loop's message pump, which the buttons' reads wait for.
    void PumpedFrame(uint32_t time)
    {
        // Pumping first lets this Frame's button reads see the messages sent before it.
        SYS::PumpMessages();
        Frame(time);
    }

    IPT::Win32Mouse* mouse = nullptr;
};

// A double-click message reads as both left down and double-clicked for one read. EndFrame then
// clears the double click while the button stays down.
TEST_F(MouseTest, ADoubleClickLastsOneFrameWhileTheButtonStaysDown)
{
    IPT::BinaryControl_ABC* doubleClicked = mouse->GetBinaryControl("BUTTON_LEFT")->GetDoubleClicked();
    IPT::BinaryControl_ABC* left = mouse->GetBinaryControl("BUTTON_LEFT");
    Send(Win::WM_LBUTTONDOWN);
    PumpedFrame(1000);
    Send(Win::WM_LBUTTONUP);
    PumpedFrame(1020);
    // The double click arrives after the first click's down and up frames, while the button is up,
    // and it still reads as a press.
    Send(Win::WM_LBUTTONDBLCLK);
    SYS::PumpMessages();
    manager->ReadHardwareState();
    EXPECT_TRUE(left->IsOn());
    EXPECT_TRUE(doubleClicked->IsOn());
    // Update and EndFrame close the frame, after which only the double-click control goes off.
    manager->Update();
    manager->EndFrame();
    EXPECT_TRUE(left->IsOn());
    EXPECT_FALSE(doubleClicked->IsOn());
    // The release is sent but not yet pumped, so neither the check right after it nor a read
    // without a pump sees it.
    Send(Win::WM_LBUTTONUP);
    EXPECT_TRUE(left->IsOn()) << "buttons change at reads";
    manager->ReadHardwareState();
    EXPECT_TRUE(left->IsOn()) << "and only at the first read after a pump";
    SYS::PumpMessages();
    manager->ReadHardwareState();
    // After a pump, the first read takes the release.
    EXPECT_FALSE(left->IsOn());
}

// Clicks pushed as SDL events, all before the main loop's next pump: each frame's read gives a
// state the buttons passed through, in order, and a second read within the frame (an input
// frame flushed by a text field taking or giving back the keys) gives the same.
TEST_F(MouseTest, ClicksBetweenTwoReadsReadAsEachOfTheirPressesAndReleasesInTurn)
{
    IPT::CommandCategory category("Clicks");
    IPT::BinaryCommand* pressed = category.CreateMouseLeftCmdPressed("pressed");
    IPT::BinaryCommand* released = category.CreateMouseLeftCmdReleased("released");
    IPT::BinaryControl_ABC* doubleClicked = mouse->GetBinaryControl("BUTTON_LEFT")->GetDoubleClicked();
    // Each frame adds 20 before setting the game time, so the first frame runs at 1020.
    uint32_t time = 1000;
    // One frame's read of the left button: down, double-clicked, pressed fired, released fired.
    const auto frame = [&]
    {
        ZephTest::SetGameTime(time += 20);
        SYS::PumpMessages();
        manager->ReadHardwareState();
        category.Update();
        const bool down = mouse->IsButtonDown(IPT::MouseDevice::ButtonLeft);
        std::string seen = std::string(down ? "down" : "up") + (doubleClicked->IsOn() ? " double" : "") +
                           (pressed->IsTriggered() ? " pressed" : "") + (released->IsTriggered() ? " released" : "");
        // A second read in the same frame must leave the button as it was; any change is reported
        // by appending to the text.
        manager->ReadHardwareState();
        if (mouse->IsButtonDown(IPT::MouseDevice::ButtonLeft) != down)
            seen += " changed within the frame";
        manager->Update();
        manager->EndFrame();
        return seen;
    };
    // Pushes a press and a release with the given click count, both before the next pump. A count
    // of 2 marks the second click of a double click.
    const auto click = [this](uint8_t clicks)
    {
        PushMouseButton(*window->handle, true, SDL_BUTTON_LEFT, clicks, 10, 10);
        PushMouseButton(*window->handle, false, SDL_BUTTON_LEFT, clicks, 10, 10);
    };
    // A named push of events, with the text each following frame must read, one entry per frame.
    struct Case
    {
        const char* name;
        std::function<void()> push;
        std::vector<std::string> reads;
    };
    // One click needs two frames, the press and the release. A double click needs four, with
    // "double" only on the second press.
    const Case cases[] = {
        {"a click", [&] { click(1); }, {"down pressed", "up released"}},
        {"a double click",
         [&]
         {
             click(1);
             click(2);
         },
         {"down pressed", "up released", "down double pressed", "up released"}},
    };
    for (const Case& test : cases)
    {
        // Each case starts from a frame that reads "up", so the previous case's release has
        // already been taken.
        ASSERT_EQ(frame(), "up") << test.name;
        test.push();
        std::vector<std::string> reads;
        for (size_t read = 0; read < test.reads.size(); ++read)
        {
            reads.push_back(frame());
            // Each pushed press is followed by its release before any read, so no frame ends with
            // the window holding the capture.
            EXPECT_EQ(Win::GetCapture(), nullptr) << test.name << ": the capture follows the messages";
        }
        EXPECT_EQ(reads, test.reads) << test.name;
    }
}

// The window takes the mouse capture at the first button down and lets it go only when no button
// is down.
TEST_F(MouseTest, TheCaptureGoesOnlyWhenTheLastButtonIsUp)
{
    Send(Win::WM_LBUTTONDOWN);
    // The X button's id travels in the message's wParam, as MakeLong builds it here.
    Send(Win::WM_XBUTTONDOWN, Win::MakeLong(0, Win::XBUTTON2));
    EXPECT_EQ(Win::GetCapture(), window->handle);
    PumpedFrame(1000);
    // The pumped frame makes X2 visible to IsButtonDown while it is still held.
    EXPECT_TRUE(mouse->IsButtonDown(IPT::MouseDevice::ButtonX2));
    Send(Win::WM_LBUTTONUP);
    EXPECT_EQ(Win::GetCapture(), window->handle) << "X2 is still down";
    Send(Win::WM_XBUTTONUP, Win::MakeLong(0, Win::XBUTTON2));
    // With X2 released as well, no button is down and the capture goes.
    EXPECT_EQ(Win::GetCapture(), nullptr);
}

// Each move adds its step from the previous position. Going from (10, 20) to (12, 20) to (15, 18)
// gives x 2 + 3 = 5 and y 0 - 2 = -2, while X and Y read the last point.
TEST_F(MouseTest, EachMoveAddsItsOwnStepToTheFrameDelta)
{
    Send(Win::WM_MOUSEMOVE, 0, Point(10, 20));
    Frame(1000);
    Send(Win::WM_MOUSEMOVE, 0, Point(12, 20));
    Send(Win::WM_MOUSEMOVE, 0, Point(15, 18));
    EXPECT_EQ(mouse->GetDeltaX(), 5);
    EXPECT_EQ(mouse->GetDeltaY(), -2);
    EXPECT_EQ(mouse->GetX(), 15);
    EXPECT_EQ(mouse->GetY(), 18);
    EXPECT_TRUE(mouse->IsInClientArea());
    // A frame resets the delta to zero.
    Frame(1020);
    EXPECT_EQ(mouse->GetDeltaX(), 0);
    Send(Win::WM_MOUSEMOVE, 0, Point(-4, 18));
    // An x of -4 lies left of the client area.
    EXPECT_FALSE(mouse->IsInClientArea());
}

// Positions scale from client pixels to the DPY::Screen size. With 640 by 400 set, (100, 50) reads
// as (200, 100), a factor of two on each axis here.
TEST_F(MouseTest, PositionsAreInTheDisplaySettingsUnits)
{
    DPY::Screen.width = 640;
    DPY::Screen.height = 400;
    Send(Win::WM_MOUSEMOVE, 0, Point(100, 50));
    EXPECT_EQ(mouse->GetX(), 200);
    EXPECT_EQ(mouse->GetY(), 100);
    Frame(1000);
    Send(Win::WM_MOUSEMOVE, 0, Point(101, 51));
    // Moving one client pixel, to (101, 51), adds 1 to the delta but 2 to X, which goes from 200
    // to 202.
    EXPECT_EQ(mouse->GetDeltaX(), 1) << "deltas stay in client pixels";
    EXPECT_EQ(mouse->GetX(), 202);
}

// Within one frame, each wheel message replaces the previous one's notches. 120 units read as 3, a
// second 120 still reads 3, and 240 reads 6.
TEST_F(MouseTest, WheelNotchesOfOneFrameReplaceEachOther)
{
    IPT::BinaryControl_ABC* up = mouse->GetBinaryControl("WHEEL_UP");
    IPT::BinaryControl_ABC* down = mouse->GetBinaryControl("WHEEL_DOWN");
    EXPECT_TRUE(mouse->HasWheel());
    Send(Win::WM_MOUSEWHEEL, Win::MakeLong(0, 120));
    Send(Win::WM_MOUSEWHEEL, Win::MakeLong(0, 120));
    EXPECT_EQ(mouse->GetWheelDelta(), 3);
    EXPECT_TRUE(up->IsOn());
    EXPECT_FALSE(down->IsOn());
    Frame(1000);
    Send(Win::WM_MOUSEWHEEL, Win::MakeLong(0, 240));
    EXPECT_EQ(mouse->GetWheelDelta(), 6);
    Frame(1020);
    // A -60 alone gives 0. The second -60 completes -120, reads -3 and turns WHEEL_DOWN on.
    Send(Win::WM_MOUSEWHEEL, Win::MakeLong(0, static_cast<uint32_t>(-60)));
    EXPECT_EQ(mouse->GetWheelDelta(), 0) << "half a notch waits";
    Send(Win::WM_MOUSEWHEEL, Win::MakeLong(0, static_cast<uint32_t>(-60)));
    EXPECT_EQ(mouse->GetWheelDelta(), -3);
    EXPECT_TRUE(down->IsOn());
    // The registered wheel message carries its delta in wParam.
    Frame(1040);
    // RegisterWindowMessage returns the id registered for that name, and the mouse treats it as a
    // wheel message; 120 reads as 3, as before.
    Send(Win::RegisterWindowMessage("MSWHEEL_ROLLMSG"), 120);
    EXPECT_EQ(mouse->GetWheelDelta(), 3);
}

// Entering relative mode saves the cursor position once. A second Enter while already in the mode
// does not overwrite it, and Exit leaves the saved position in place.
TEST_F(MouseTest, RelativeModeKeepsThePositionAndSavesItOnce)
{
    Send(Win::WM_MOUSEMOVE, 0, Point(40, 30));
    mouse->EnterRelativeMode();
    Send(Win::WM_MOUSEMOVE, 0, Point(100, 90));
    mouse->EnterRelativeMode();
    // X and Y still read (40, 30), saved by the first Enter, not the (100, 90) move that came
    // after it.
    EXPECT_EQ(mouse->GetX(), 40);
    EXPECT_EQ(mouse->GetY(), 30);
    // The movement since the centre (160, 100) drives the relative controls.
    EXPECT_EQ(mouse->GetDeltaX(), -60);
    // The -60 step, 100 - 160, reads as 60 on the leftward control and as nothing on the rightward
    // one.
    EXPECT_FLOAT_EQ(mouse->GetAnalogicControl("X_LEFT")->GetValue(), 60.0f);
    EXPECT_FLOAT_EQ(mouse->GetAnalogicControl("X_RIGHT")->GetValue(), 0.0f);
    mouse->ExitRelativeMode();
    EXPECT_FALSE(mouse->IsInRelativeMode());
    EXPECT_EQ(mouse->GetX(), 40);
    EXPECT_EQ(mouse->GetY(), 30);
    EXPECT_FLOAT_EQ(mouse->GetAnalogicControl("X_LEFT")->GetValue(), 0.0f) << "live only in relative mode";
}

// The fallback mouse reports no button 0, hands back controls that are not valid, and sits at X 0.
TEST_F(MouseTest, TheFallbackMouseHasNoButtonAndAnswersEmptyControls)
{
    IPT::MouseDevice* fallback = manager->GetFallbackMouse();
    EXPECT_FALSE(fallback->HasButton(0));
    EXPECT_FALSE(fallback->GetBinaryControl("BUTTON_LEFT")->IsValid());
    EXPECT_EQ(fallback->GetX(), 0);
}

// CursorFileName appends ".cur" unless the name already ends in ".cur" or ".ani", in any letter
// case. Only the last extension counts, so "a.ani.txt" still gets one.
TEST(CursorFileNameTest, AddsTheCursorExtensionOnlyWhenNeitherIsThere)
{
    const std::pair<const char*, const char*> rows[] = {
        {"Arrow", "Arrow.cur"}, {"Arrow.cur", "Arrow.cur"}, {"Busy.ANI", "Busy.ANI"}, {"a.ani.txt", "a.ani.txt.cur"}};
    for (const auto& row : rows)
        EXPECT_EQ(IPT::CursorFileName(row.first), row.second) << row.first;
}

// Keyboard tests over a fake back end. installed registers backEnd for as long as the fixture
// lives, and backEnd is declared first, so it is built before that registration and destroyed
// after it.
class KeyboardMessageTest : public DeviceWindowTest
{
protected:
    void SetUp() override
    {
        DeviceWindowTest::SetUp();
        // The fake keyboard is added before BuildManager so that the manager finds it. Tests set a
        // key down by writing 0x80 into its state.
        keyboardData = backEnd.AddKeyboard("Keyboard");
        BuildManager();
        keyboard = manager->GetKeyboard();
    }

    DI::FakeBackEnd backEnd;
    DI::ScopedBackEnd installed{backEnd};
    std::shared_ptr<DI::FakeDeviceData> keyboardData;
    IPT::KeyboardDevice_ABC* keyboard = nullptr;
};

// A handler connected after the keyboard's handler counts every Alt or F10 key-up and every
// SC_KEYMENU command that reaches it. A count of zero means the keyboard handled them all first.
TEST_F(KeyboardMessageTest, AltAndF10DoNotOpenTheSystemMenu)
{
    int answers = 0;
    boost::signals2::scoped_connection after = window->ConnectMessageHandler(
        [&answers](unsigned message, unsigned wParam, unsigned, int*)
        {
            answers += message == Win::WM_SYSKEYUP || (message == Win::WM_SYSCOMMAND && wParam == Win::SC_KEYMENU);
            return BL::kNotHandled;
        });
    Send(Win::WM_SYSKEYUP, Win::VK_MENU);
    Send(Win::WM_SYSKEYUP, Win::VK_F10);
    Send(Win::WM_SYSCOMMAND, Win::SC_KEYMENU);
    EXPECT_EQ(answers, 0) << "the keyboard took them before anyone else";
    Send(Win::WM_SYSCOMMAND, Win::SC_KEYMENU + 1);
}

TEST_F(KeyboardMessageTest, AsciiModeBuffersCharactersAndLeavesOnEscape)
{
    // 0x80 marks key 0x1E down in the fake device's state, and the next Frame reads it.
    keyboardData->state[0x1E] = 0x80;
    Frame(1000);
    ASSERT_TRUE(keyboard->IsKeyDown(0x1E));
    // In ASCII input mode, characters go to a buffer that is read back in order, and the key state
    // reads as up.
    keyboard->EnterAsciiInputMode();
    EXPECT_FALSE(keyboard->IsKeyDown(0x1E)) << "typed text never fires key commands";
    Send(Win::WM_CHAR, 'a');
    // 0xE9 is above 127 and comes back from the buffer as 0xE9, not as a negative char.
    Send(Win::WM_CHAR, 0xE9);
    int passedOn = 0;
    boost::signals2::scoped_connection after = window->ConnectMessageHandler(
        [&passedOn](unsigned message, unsigned, unsigned, int*)
        {
            passedOn += message == Win::WM_CHAR;
            return BL::kNotHandled;
        });
    // Backspace is not buffered: it reaches the counting handler, and the buffer holds only 'a'
    // and 0xE9.
    Send(Win::WM_CHAR, 8);
    EXPECT_EQ(passedOn, 1) << "Backspace goes on to the next handler";
    EXPECT_EQ(keyboard->GetCurrentAsciiInputCode(), 'a');
    EXPECT_EQ(keyboard->GetCurrentAsciiInputCode(), 0xE9);
    // -1 marks an empty buffer.
    EXPECT_EQ(keyboard->GetCurrentAsciiInputCode(), -1);
    Send(Win::WM_CHAR, 'b');
    Send(Win::WM_KEYDOWN, Win::VK_ESCAPE);
    EXPECT_FALSE(keyboard->IsInAsciiInputMode());
    EXPECT_EQ(keyboard->GetCurrentAsciiInputCode(), -1) << "Escape empties the buffer";
    Frame(1020);
    // keyboardData still holds 0x80 for 0x1E, so once ASCII mode is over the read shows the key
    // down again.
    EXPECT_TRUE(keyboard->IsKeyDown(0x1E)) << "the device is read again";
}

// A character handler receives key-downs with isCharacter false and characters with isCharacter
// true, along with the data pointer given with it. While it is set, the keyboard is inactive and
// text input runs.
TEST_F(KeyboardMessageTest, AGuiCharacterHandlerSeesKeysAndCharacters)
{
    struct Seen
    {
        std::vector<std::pair<uint32_t, bool>> messages;
    } seen;
    keyboard->SetCharHandler(
        [](uint32_t code, intptr_t, bool isCharacter, void* data)
        {
            static_cast<Seen*>(data)->messages.emplace_back(code, isCharacter);
            return isCharacter;
        },
        &seen);
    EXPECT_TRUE(keyboard->IsInactive());
    EXPECT_TRUE(Win::IsTextInputActive()) << "printable characters arrive only while text input runs";
    // A key-up is not passed to the handler, and sending it returns what the default window
    // procedure gives for that message.
    EXPECT_EQ(Send(Win::WM_KEYUP, Win::VK_RETURN), Win::DefWindowProc(window->handle, Win::WM_KEYUP, 0, 0));
    Send(Win::WM_KEYDOWN, Win::VK_RETURN);
    Send(Win::WM_CHAR, 'x');
    // Only the Return key-down and the 'x' character reached the handler, in that order.
    EXPECT_EQ(seen.messages, (std::vector<std::pair<uint32_t, bool>>{{Win::VK_RETURN, false}, {'x', true}}));
    keyboard->ClearCharHandler();
    EXPECT_FALSE(keyboard->IsInactive());
    EXPECT_FALSE(Win::IsTextInputActive());
    // With the handler cleared, 'y' no longer reaches it, and the count stays at two.
    Send(Win::WM_CHAR, 'y');
    EXPECT_EQ(seen.messages.size(), 2u);
}
// While a character handler takes the keys, key commands never fire, even on a new press. Once it
// is cleared, a press fires them again.
TEST_F(KeyboardMessageTest, KeyCommandsStaySilentWhileACharacterHandlerTakesTheKeysAndFireAgainAfter)
{
    constexpr int kReturn = 0x1C;
    // The category's modifiers are shift, Alt and control, and enter is bound to Return with none
    // of them.
    IPT::CommandCategory game("game", "SHFT,ALT,CTRL");
    IPT::BinaryCommand* enter = game.CreateKeyCodeCmdPressed("enter", kReturn, "");
    uint32_t time = 1000;
    // One frame with Return down or up: whether the command fired.
    const auto frame = [&](bool down)
    {
        keyboardData->state[kReturn] = down ? 0x80 : 0;
        ZephTest::SetGameTime(time += 20);
        manager->ReadHardwareState();
        game.Update();
        const bool fired = enter->IsTriggered();
        manager->Update();
        manager->EndFrame();
        return fired;
    };
    keyboard->SetCharHandler([](uint32_t, intptr_t, bool, void*) { return true; }, nullptr);
    EXPECT_FALSE(frame(true));
    EXPECT_FALSE(frame(true));
    EXPECT_FALSE(frame(false));
    EXPECT_FALSE(frame(true)) << "a second press while text is typed";
    // An up frame before clearing ends the press made while the handler was set.
    frame(false);
    keyboard->ClearCharHandler();
    // An up frame with the handler gone gives the next down frame an up state to press from, so
    // that press fires.
    frame(false);
    EXPECT_TRUE(frame(true));
}
} // namespace

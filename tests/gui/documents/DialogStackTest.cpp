// The dialog stack and a root's input dispatch, frame by frame over fake input.
#include "DocumentFixture.h"
#include "core/SYS/MessagePump.h"
#include "display/Screen.h"
#include "gui/GUI/Frame.h"
#include "gui/GUI/LineEdit.h"
#include "gui/GUI/Root.h"
#include "input/Command.h"
#include "input/Win32DeviceManager.h"
#include "platform/window/KeyStateForTests.h"
#include "platform/window/Keys.h"
#include "support/WindowEvents.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
// A dialog whose update may pop it, recording the updates of every such dialog.
class RecordingDialog : public GUI::Dialog
{
public:
    // The journal is held by reference, so it must outlive the dialog; here it is the fixture's
    // member.
    RecordingDialog(std::vector<std::string>& journal, std::string name) : journal_(journal), name_(std::move(name)) {}

    // The name is recorded before the base root update, and the dialog closes itself only after
    // that update, still within the stack's update.
    void Update() override
    {
        journal_.push_back(name_);
        Root::Update();
        if (popSelf)
            Close();
    }

    bool popSelf = false;

private:
    std::vector<std::string>& journal_;
    std::string name_;
};

// A focusable, pressable widget of a fixed rectangle that records its signals.
class Pad : public GUI::Frame
{
public:
    // Zero stretch keeps layout from growing the pad, and the empty size updates keep the
    // rectangle each test sets.
    Pad()
    {
        EnabledColor = 0xFFFFFFFFu;
        HorizontalStretch = VerticalStretch = 0;
    }
    void UpdateWidth() override {}
    void UpdateHeight() override {}
};

class StackTest : public DocumentTest
{
protected:
    RecordingDialog* Dialog(const std::string& name)
    {
        // Each dialog is kept in the fixture's dialogs list and shares the fixture's journal.
        auto* dialog = new RecordingDialog(journal, name);
        dialogs.push_back(dialog);
        return dialog;
    }

    // Pads are appended last, so each one is the latest sibling. Plain signals are journaled as
    // "name:signal", and XY signals have "x,y" appended.
    Pad* AddPad(GUI::Root& root, const std::string& name, GUI::Rect rect)
    {
        auto* pad = new Pad;
        pad->Name = name;
        pad->Rect = rect;
        pad->Focusable = pad->Pressable = true;
        root.Container.AddChild(static_cast<unsigned>(root.Container.Children.size()), pad);
        for (const char* signal : {"clicked()", "focus_grab()", "focus_lose()"})
            pad->ConnectSignal(SYS::Symbol(signal),
                               [this, name, signal](GUI::Widget*) { journal.push_back(name + ":" + signal); });
        for (const char* signal : {"pressed()", "released()", "drag()"})
            pad->ConnectXYSignal(
                SYS::Symbol(signal), [this, name, signal](GUI::Widget*, int x, int y)
                { journal.push_back(name + ":" + signal + std::to_string(x) + "," + std::to_string(y)); });
        return pad;
    }

    std::vector<std::string> journal;
};

TEST_F(StackTest, TheTopmostModalDialogHidesTheOnesBelowUntilItIsPopped)
{
    RecordingDialog* a = Dialog("A");
    RecordingDialog* b = Dialog("B");
    RecordingDialog* c = Dialog("C");
    b->Modal = true;
    GUI::DialogStack& stack = *handler->Dialogs;
    stack.Push(a);
    stack.Push(b);
    stack.Push(c);
    // TopModalIndex is B's position in the stack. Removing A from below shifts B to 0.
    EXPECT_EQ(stack.TopModalIndex, 1);
    stack.Remove(a);
    EXPECT_EQ(stack.TopModalIndex, 0) << "B moved down to index 0";
    stack.Pop();
    stack.Pop();
    EXPECT_TRUE(stack.Empty());
    // Popping an empty stack and pushing nullptr both leave it empty without failing.
    stack.Pop();
    stack.Push(nullptr);
    EXPECT_TRUE(stack.Empty());
}

TEST_F(StackTest, ADialogPoppingItselfHandsOverWithinTheFrameAndEscapeReachesOnlyTheTop)
{
    RecordingDialog* a = Dialog("A");
    RecordingDialog* b = Dialog("B");
    int escapesA = 0, escapesB = 0;
    a->EscapeSignal.connect([&] { ++escapesA; });
    b->EscapeSignal.connect([&] { ++escapesB; });
    handler->Dialogs->Push(a);
    handler->Dialogs->Push(b);
    b->popSelf = true;
    devices->Keyboard().down[kEscape] = true;
    // B is updated first as the top dialog and pops itself. A is then updated in the same frame,
    // and it is on top when escape is tested.
    Frame();
    EXPECT_EQ(journal, (std::vector<std::string>{"B", "A"}));
    EXPECT_EQ(escapesB, 0) << "B was no longer on top when escape was tested";
    EXPECT_EQ(escapesA, 1);
}

TEST_F(StackTest, CommandsPolledAfterTheStackReadAsNotTriggeredWhileADialogIsOpen)
{
    IPT::CommandCategory game("game", "SHFT,ALT,CTRL");
    IPT::BinaryCommand* escape = game.CreateKeyCodeCmdPressed("game_escape", kEscape, "");
    handler->Dialogs->Push(Dialog("A"));
    devices->Keyboard().down[kEscape] = true;
    // The calls follow a frame's order: read hardware, update commands and the category, then the
    // dialog stack. The devices' Update and EndFrame close the frame.
    ZephTest::SetGameTime(++time);
    devices->ReadHardwareState();
    handler->Commands->Update();
    game.Update();
    handler->Dialogs->Update();
    EXPECT_FALSE(escape->IsTriggered());
    devices->Update();
    devices->EndFrame();
}

TEST_F(StackTest, TabAndShiftTabWrapOverVisibleFocusableWidgets)
{
    RecordingDialog* dialog = Dialog("A");
    AddPad(*dialog, "one", {0, 0, 10, 10});
    AddPad(*dialog, "two", {20, 0, 10, 10})->SetVisibility(false);
    AddPad(*dialog, "three", {40, 0, 10, 10});
    handler->Dialogs->Push(dialog);
    EXPECT_EQ(dialog->Focused->Name, "one");
    // The pad "two" is hidden and skipped, and "one" took the focus as the first focusable pad
    // when the dialog was pushed.
    Press({kTab});
    EXPECT_EQ(dialog->Focused->Name, "three");
    Press({kTab});
    EXPECT_EQ(dialog->Focused->Name, "one") << "Tab wraps";
    Press({kLeftShift, kTab});
    EXPECT_EQ(dialog->Focused->Name, "three") << "Shift+Tab wraps back";
}

TEST_F(StackTest, ReturnAndSpaceTogetherClickTheFocusedWidgetOnce)
{
    RecordingDialog* dialog = Dialog("A");
    AddPad(*dialog, "one", {0, 0, 10, 10});
    handler->Dialogs->Push(dialog);
    journal.clear();
    Press({kReturn, kSpace});
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "one:clicked()"), 1);
}

TEST_F(StackTest, ThePressedWidgetIsTheLaterOverlappingSiblingAndReleasingElsewhereDoesNotClick)
{
    GUI::Dialog* dialog = NewDialog();
    AddPad(*dialog, "under", {100, 100, 50, 50});
    AddPad(*dialog, "over", {120, 120, 50, 50});
    handler->Dialogs->Push(dialog);
    ZephTest::FakeMouse& mouse = devices->Mouse();
    // (130, 130) lies inside both pads. The later sibling "over" takes the focus and the press,
    // 10,10 inside it.
    mouse.x = mouse.y = 130;
    Frame();
    journal.clear();
    mouse.Switch(IPT::MouseDevice::ButtonLeft).on = true;
    Frame();
    mouse.x = 200;
    Frame();
    mouse.x = 300;
    Frame();
    mouse.Switch(IPT::MouseDevice::ButtonLeft).on = false;
    Frame();
    // Each drag reports the motion since the last position: 200 - 130 = 70, then 300 - 200 = 100.
    // The release is at 300 - 120 = 180 inside "over". It lies outside the pad, so no clicked()
    // follows.
    EXPECT_EQ(journal, (std::vector<std::string>{"under:focus_lose()", "over:focus_grab()", "over:pressed()10,10",
                                                 "over:drag()70,0", "over:drag()100,0", "over:released()180,10"}));
}
TEST_F(StackTest, APressedWidgetIsReleasedAndClickedAlsoWhenAModifierIsHeldAtTheRelease)
{
    GUI::Dialog* dialog = NewDialog();
    AddPad(*dialog, "pad", {100, 100, 50, 50});
    handler->Dialogs->Push(dialog);
    ZephTest::FakeMouse& mouse = devices->Mouse();
    mouse.x = mouse.y = 120;
    Frame();
    // For each modifier the press, the release with the modifier down, and a frame with it up run
    // in turn. (120, 120) is 20,20 inside the pad.
    for (int modifierKey : {kLeftShift, kLeftControl, kLeftAlt})
    {
        journal.clear();
        mouse.Switch(IPT::MouseDevice::ButtonLeft).on = true;
        Frame();
        devices->Keyboard().down[modifierKey] = true;
        mouse.Switch(IPT::MouseDevice::ButtonLeft).on = false;
        Frame();
        devices->Keyboard().down[modifierKey] = false;
        Frame();
        EXPECT_EQ(journal, (std::vector<std::string>{"pad:pressed()20,20", "pad:released()20,20", "pad:clicked()"}))
            << "key " << modifierKey;
    }
}

// The stack over the window's own mouse in place of the fake one: SDL events pumped as the
// main loop pumps them, read by the real devices.
class WindowMouseStackTest : public StackTest
{
protected:
    // Replaces the fake devices with devices reading the test window at a 640 x 480 screen,
    // restored in TearDown.
    void SetUp() override
    {
        StackTest::SetUp();
        savedScreen = DPY::Screen;
        DPY::Screen.width = 640;
        DPY::Screen.height = 480;
        // The handler's commands bind to the devices there are when it is made.
        GUI::WindowHandler::Release();
        devices.reset();
        windowDevices = std::make_unique<IPT::Win32DeviceManager>(window.get());
        IPT::DeviceManager::SetInstance(windowDevices.get());
        handler = &GUI::WindowHandler::Instance();
    }

    void TearDown() override
    {
        // The base teardown runs first. The device instance is unset before the window devices are
        // destroyed.
        StackTest::TearDown();
        IPT::DeviceManager::SetInstance(nullptr);
        windowDevices.reset();
        DPY::Screen = savedScreen;
    }

    DPY_Screen savedScreen;
    std::unique_ptr<IPT::Win32DeviceManager> windowDevices;
};

// Each click moves the pointer and presses and releases the button within one pump, as on a
// slow frame. A line edit takes the keys when it gets the focus and gives them back when it
// loses it, flushing an input frame each time within the frame that read the press.
TEST_F(WindowMouseStackTest, ClicksWithinOnePumpPressThenReleaseAlsoWhenTheyMoveTheTextFocus)
{
    GUI::Dialog* dialog = NewDialog();
    auto* edit = new GUI::LineEdit;
    edit->Name = "edit";
    edit->Rect = {100, 200, 200, 20};
    edit->MinWidth = edit->MaxWidth = 200;
    edit->MinHeight = edit->MaxHeight = 20;
    dialog->Container.AddChild(0, edit);
    for (const char* signal : {"pressed()", "released()"})
        edit->ConnectXYSignal(
            SYS::Symbol(signal), [this, signal](GUI::Widget*, int x, int y)
            { journal.push_back(std::string("edit:") + signal + std::to_string(x) + "," + std::to_string(y)); });
    AddPad(*dialog, "pad", {100, 100, 50, 50});
    handler->Dialogs->Push(dialog);
    ASSERT_TRUE(edit->TextMode) << "the first focusable widget took the focus and the keys";
    // Pumping first lets the frame read the queued SDL events.
    const auto pumpedFrame = [this]
    {
        SYS::PumpMessages();
        Frame();
    };
    // The motion, the press and the release are queued together, so one pump delivers a whole
    // click.
    const auto click = [this](int x, int y)
    {
        PushMouseMotion(*window->handle, x, y);
        PushMouseButton(*window->handle, true, SDL_BUTTON_LEFT, 1, x, y);
        PushMouseButton(*window->handle, false, SDL_BUTTON_LEFT, 1, x, y);
    };
    pumpedFrame();
    journal.clear();

    click(120, 130);
    pumpedFrame();
    EXPECT_FALSE(edit->TextMode);
    // (120, 130) is 20,30 inside the pad. The press moves the focus off the edit, ending its text
    // mode, and the release arrives one frame later.
    EXPECT_EQ(journal, (std::vector<std::string>{"pad:focus_grab()", "pad:pressed()20,30"}));
    pumpedFrame();
    EXPECT_EQ(journal, (std::vector<std::string>{"pad:focus_grab()", "pad:pressed()20,30", "pad:released()20,30",
                                                 "pad:clicked()"}));

    journal.clear();
    click(150, 210);
    pumpedFrame();
    pumpedFrame();
    EXPECT_TRUE(edit->TextMode);
    // (150, 210) is 50,10 inside the edit. The focus returns to it and it enters text mode again.
    EXPECT_EQ(journal, (std::vector<std::string>{"pad:focus_lose()", "edit:pressed()50,10", "edit:released()50,10"}));
}

TEST_F(StackTest, WhileALineEditTakesTextTheKeyCommandsAreSilentAndItsTabMovesTheFocus)
{
    GUI::Dialog* dialog = NewDialog();
    auto* edit = new GUI::LineEdit;
    edit->Name = "edit";
    dialog->Container.AddChild(0, edit);
    AddPad(*dialog, "pad", {0, 40, 10, 10});
    handler->Dialogs->Push(dialog);
    ASSERT_TRUE(edit->TextMode) << "the first focusable widget took the focus";
    journal.clear();
    Press({kReturn});
    Press({kSpace});
    Press({kTab});
    EXPECT_EQ(dialog->Focused, edit);
    // While the edit holds text mode, Return, Space and Tab reach no pad and leave the focus where
    // it was.
    EXPECT_EQ(journal, std::vector<std::string>());

    // The line edit's own Tab hands the focus on and leaves text mode; the keys act again.
    EXPECT_TRUE(devices->Keyboard().Deliver(9, true));
    EXPECT_FALSE(edit->TextMode);
    Press({kSpace});
    EXPECT_EQ(journal, (std::vector<std::string>{"pad:focus_grab()", "pad:clicked()"}));
    // With only two focusable widgets, Shift+Tab from the pad wraps back to the edit, which enters
    // text mode.
    Press({kLeftShift, kTab});
    ASSERT_TRUE(edit->TextMode);
    Win::SetKeyStateForTests(Win::VK_SHIFT, true);
    // The edit's Shift+Tab moves the focus back, wrapping to the pad.
    devices->Keyboard().Deliver(9, true);
    Win::ClearKeyStatesForTests();
    EXPECT_EQ(dialog->Focused->Name, "pad") << "Shift+Tab wraps back";
    EXPECT_FALSE(edit->TextMode);
}
} // namespace

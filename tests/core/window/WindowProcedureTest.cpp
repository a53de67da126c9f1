/*
 * Drives the main window's procedure with raw messages. Each suspending message raises
 * SYS::SuspensionCount and each resuming one lowers it, never below zero, while the activation
 * signal fires only on a change between active and suspended. It also checks the order in which
 * connected message handlers are asked and the combiner's answer with no handler. Further tests
 * show that a child window ignores focus but not size-move, and that closing posts a quit message.
 */
#include "MainWindowFixture.h"
#include "core/SYS/MessagePump.h"

using namespace Win;

using WindowProcedureTest = MainWindowTest;

TEST_F(WindowProcedureTest, AltTabAwayAndBack)
{
    // Activation and focus loss each add one suspension, but only the first, which leaves zero,
    // raises the activation signal with false.
    Send(WM_ACTIVATE, WA_INACTIVE);
    EXPECT_EQ(SYS::SuspensionCount, 1);
    Send(WM_KILLFOCUS);
    EXPECT_EQ(SYS::SuspensionCount, 2);
    EXPECT_EQ(activations, std::vector<bool>{false});

    // Both resuming messages are needed to reach zero. By then the signal has fired once more,
    // with true, for this window's handle.
    Send(WM_ACTIVATE, WA_CLICKACTIVE);
    EXPECT_EQ(SYS::SuspensionCount, 1);
    Send(WM_SETFOCUS);
    EXPECT_EQ(SYS::SuspensionCount, 0);
    EXPECT_EQ(activations, (std::vector<bool>{false, true}));
    EXPECT_EQ(lastActivationWindow, handle());
}

TEST_F(WindowProcedureTest, RepeatedSuspensionsStayBalanced)
{
    // Windows sends more suspensions than resumptions around a minimise.
    Send(WM_SYSCOMMAND, SC_MINIMIZE);
    Send(WM_SIZE, SIZE_MINIMIZED);
    Send(WM_ACTIVATE, WA_INACTIVE);
    Send(WM_KILLFOCUS);
    Send(WM_SIZE, SIZE_MINIMIZED);
    // Only the suspended state is checked here, not the count, after five suspending messages.
    EXPECT_TRUE(SYS::IsSuspended());

    Send(WM_SIZE, SIZE_RESTORED);
    Send(WM_ACTIVATE, WA_ACTIVE);
    Send(WM_SETFOCUS);
    // Three resuming messages are enough to return to zero after the five suspending ones above.
    EXPECT_EQ(SYS::SuspensionCount, 0);
    Send(WM_SIZE, SIZE_RESTORED);
    Send(WM_SETFOCUS);
    EXPECT_EQ(SYS::SuspensionCount, 0) << "resumptions beyond 0 are ignored";
    // The whole minimise and restore produced one deactivation and one activation, however many
    // messages each took.
    EXPECT_EQ(activations, (std::vector<bool>{false, true}));
}

TEST_F(WindowProcedureTest, SuspendingAndResumingMessages)
{
    // Each case pairs a suspending message and its wParam with the resuming message and wParam
    // that undo it.
    struct Case
    {
        uint32_t suspend;
        uint32_t suspendParam;
        uint32_t resume;
        uint32_t resumeParam;
    };
    const Case cases[] = {
        {WM_ENTERSIZEMOVE, 0, WM_EXITSIZEMOVE, 0},
        {WM_ENTERMENULOOP, 0, WM_EXITMENULOOP, 0},
        {WM_SIZE, SIZE_MINIMIZED, WM_SIZE, SIZE_MAXIMIZED},
        {WM_SIZE, SIZE_MAXHIDE, WM_SIZE, SIZE_MAXSHOW},
        {WM_SYSCOMMAND, SC_MINIMIZE | 2, WM_SYSCOMMAND, SC_MAXIMIZE},
    };
    for (const Case& c : cases)
    {
        // The record is cleared per case, so each pair must raise exactly one false followed by
        // one true.
        activations.clear();
        Send(c.suspend, c.suspendParam);
        EXPECT_EQ(SYS::SuspensionCount, 1) << c.suspend;
        Send(c.resume, c.resumeParam);
        EXPECT_EQ(SYS::SuspensionCount, 0) << c.resume;
        EXPECT_EQ(activations, (std::vector<bool>{false, true}));
    }
}

TEST_F(WindowProcedureTest, SdlFocusAndMinimiseEventsThroughThePump)
{
    // A first focus gain makes the window active before the recorded sequence, and it is then
    // cleared from the record.
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    SYS::PumpMessages();
    activations.clear();

    // Minimise and focus loss each arrive twice through the SDL queue, yet they yield a single
    // deactivation.
    PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    SYS::PumpMessages();
    EXPECT_TRUE(SYS::IsSuspended());

    PushWindowEvent(SDL_WINDOWEVENT_RESTORED);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    SYS::PumpMessages();
    EXPECT_EQ(SYS::SuspensionCount, 0);
    EXPECT_EQ(activations, (std::vector<bool>{false, true}));
}

TEST_F(WindowProcedureTest, HandlerChainConsumeRule)
{
    // Each handler records its number, then consumes only the message it was made for, writing 1
    // as the result.
    std::vector<int> asked;
    auto askedAs = [&](int number, uint32_t consumes)
    {
        return [&asked, number, consumes](unsigned message, unsigned, unsigned, int* result)
        {
            asked.push_back(number);
            if (message != consumes)
                return BL::kNotHandled;
            *result = 1;
            return BL::kHandled;
        };
    };
    // Handlers are asked in connection order. WM_NULL is never sent here, so the first and third
    // handlers never consume anything.
    boost::signals2::scoped_connection first = mainWindow->ConnectMessageHandler(askedAs(1, WM_NULL));
    boost::signals2::scoped_connection second = mainWindow->ConnectMessageHandler(askedAs(2, WM_SETCURSOR));
    boost::signals2::scoped_connection third = mainWindow->ConnectMessageHandler(askedAs(3, WM_NULL));

    // The second handler consumes WM_SETCURSOR, so Send returns its result of 1 and the third
    // handler is skipped.
    EXPECT_EQ(Send(WM_SETCURSOR, 0, MakeLong(HTCLIENT, WM_MOUSEMOVE)), 1);
    EXPECT_EQ(asked, (std::vector<int>{1, 2})) << "handlers after the consuming one are not asked";

    asked.clear();
    EXPECT_EQ(Send(WM_NCHITTEST), int(HTCLIENT)) << "unhandled: the default procedure answers";
    EXPECT_EQ(asked, (std::vector<int>{1, 2, 3}));

    asked.clear();
    Send(WM_ACTIVATE, WA_INACTIVE);
    EXPECT_TRUE(asked.empty()) << "activation is answered by the procedure itself";
}

TEST(MessageHandlerCombiner, NoHandlerMeansNotHandled)
{
    // The answer depends on a slot's return value, not just on its presence: a slot returning 5
    // still leaves the combined answer kNotHandled.
    SYS::MessageSignal signal;
    int result = 0;
    EXPECT_EQ(signal(WM_SIZE, 0, 0, &result), BL::kNotHandled);
    signal.connect([](unsigned, unsigned, unsigned, int*) { return 5; });
    EXPECT_EQ(signal(WM_SIZE, 0, 0, &result), BL::kNotHandled);
}

TEST_F(WindowProcedureTest, ChildWindowIgnoresFocus)
{
    // Creating a child window clears SYS::FollowFocus, which is why TearDown sets it back to true.
    SYS_Window child(100, 80, "Child", Win::WS_CHILD | Win::WS_CAPTION);
    ASSERT_NE(child.handle, nullptr);
    EXPECT_FALSE(SYS::FollowFocus);
    EXPECT_EQ(child.handle->Parent(), handle()) << "the first window of the class";

    int activationsSeen = 0;
    child.ConnectMessageHandler(
        [&](unsigned message, unsigned, unsigned, int*)
        {
            activationsSeen += message == WM_ACTIVATE;
            return BL::kNotHandled;
        });
    // Deactivation and focus loss on the child change no suspension. Unlike on the main window,
    // WM_ACTIVATE still reaches the child's handlers.
    SendMessage(child.handle, WM_ACTIVATE, WA_INACTIVE, 0);
    SendMessage(child.handle, WM_KILLFOCUS, 0, 0);
    EXPECT_EQ(SYS::SuspensionCount, 0);
    EXPECT_EQ(activationsSeen, 1) << "goes on to the handlers";

    // Size-move suspends even when it comes from the child.
    SendMessage(child.handle, WM_ENTERSIZEMOVE, 0, 0);
    EXPECT_EQ(SYS::SuspensionCount, 1);
    SendMessage(child.handle, WM_EXITSIZEMOVE, 0, 0);
    EXPECT_EQ(SYS::SuspensionCount, 0);
}

TEST_F(WindowProcedureTest, ClosingPostsQuit)
{
    Send(WM_CLOSE);
    Win::Message message;
    ASSERT_TRUE(Win::PeekMessage(message));
    EXPECT_EQ(message.message, WM_QUIT);
    EXPECT_EQ(message.wParam, 0u);
}

/*
 * Pushes SDL events into the queue and checks the Win32-style messages that DrainMessages and
 * PeekMessage give back. It covers window state, sizes and moves, mouse buttons and double clicks,
 * the wheel, cursor and capture, key lParam bits, text input and characters, key-state overrides
 * for tests, quit and posted messages, and destroyed windows. Each test starts from the window the
 * fixture creates, with a 320 by 200 client area.
 */
#include "WindowTestFixture.h"
#include "platform/window/Cursor.h"
#include "platform/window/KeyStateForTests.h"
#include "platform/window/Keys.h"
#include "platform/window/TextInput.h"

using namespace Win;

using MessageTranslationTest = WindowLayerTest;

TEST_F(MessageTranslationTest, WindowStateChangesAreAnnouncedOnce)
{
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    // The first gain is drained so that the test starts from a focused window.
    DrainMessages();

    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    // Repeated events that leave the state unchanged produce no messages. Losing focus gives
    // WM_ACTIVATE followed by WM_KILLFOCUS.
    auto messages = DrainMessages();
    ASSERT_EQ(Ids(messages), (std::vector<uint32_t>{WM_ACTIVATE, WM_KILLFOCUS, WM_SIZE}));
    EXPECT_EQ(LowWord(messages[0].wParam), WA_INACTIVE);
    EXPECT_EQ(messages[2].wParam, SIZE_MINIMIZED);
    EXPECT_EQ(GetFocus(), nullptr);

    PushWindowEvent(SDL_WINDOWEVENT_RESTORED);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    messages = DrainMessages();
    ASSERT_EQ(Ids(messages), (std::vector<uint32_t>{WM_SIZE, WM_ACTIVATE, WM_SETFOCUS}));
    EXPECT_EQ(messages[0].wParam, SIZE_RESTORED);
    // Restoring reports the client size as MakeLong(width, height).
    EXPECT_EQ(messages[0].lParam, MakeLong(320, 200));
    EXPECT_EQ(LowWord(messages[1].wParam), WA_ACTIVE);
    EXPECT_EQ(messages[1].window, window);
    EXPECT_EQ(GetFocus(), window);
}

TEST_F(MessageTranslationTest, SizeMoveAndCloseMessages)
{
    PushWindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 640, 480);
    PushWindowEvent(SDL_WINDOWEVENT_MAXIMIZED);
    PushWindowEvent(SDL_WINDOWEVENT_MOVED, -5, 30);
    PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    auto messages = DrainMessages();
    ASSERT_EQ(Ids(messages), (std::vector<uint32_t>{WM_SIZE, WM_SIZE, WM_MOVE, WM_CLOSE}));
    EXPECT_EQ(messages[0].wParam, SIZE_RESTORED);
    EXPECT_EQ(messages[0].lParam, MakeLong(640, 480));
    EXPECT_EQ(messages[1].wParam, SIZE_MAXIMIZED);
    // MOVED coordinates are packed as signed 16-bit values, so -5 survives.
    EXPECT_EQ(SignedLowWord(messages[2].lParam), -5);
    EXPECT_EQ(SignedHighWord(messages[2].lParam), 30);
}

TEST_F(MessageTranslationTest, DoubleClicksArriveAsWindowsDeliversThem)
{
    struct Case
    {
        uint8_t button;
        uint8_t clicks;
        bool classHasDoubleClicks;
        uint32_t expected;
        uint32_t xButton;
    };
    const Case cases[] = {
        {SDL_BUTTON_LEFT, 1, true, WM_LBUTTONDOWN, 0},      {SDL_BUTTON_LEFT, 2, true, WM_LBUTTONDBLCLK, 0},
        {SDL_BUTTON_LEFT, 3, true, WM_LBUTTONDOWN, 0},      {SDL_BUTTON_LEFT, 4, true, WM_LBUTTONDBLCLK, 0},
        {SDL_BUTTON_LEFT, 2, false, WM_LBUTTONDOWN, 0},     {SDL_BUTTON_RIGHT, 2, true, WM_RBUTTONDBLCLK, 0},
        {SDL_BUTTON_MIDDLE, 1, true, WM_MBUTTONDOWN, 0},    {SDL_BUTTON_X1, 2, true, WM_XBUTTONDBLCLK, XBUTTON1},
        {SDL_BUTTON_X2, 1, true, WM_XBUTTONDOWN, XBUTTON2},
    };
    const uint32_t classStyle = window->ClassStyle();
    for (const Case& c : cases)
    {
        // With CS_DBLCLKS removed, a second click arrives as a plain button-down. With it set,
        // even click counts give DBLCLK and odd counts give DOWN, so 3 clicks give WM_LBUTTONDOWN
        // and 4 give WM_LBUTTONDBLCLK.
        window->SetClassStyle(c.classHasDoubleClicks ? classStyle : classStyle & ~CS_DBLCLKS);
        PushButton(true, c.button, c.clicks, 7, 9);
        PushButton(false, c.button, c.clicks, 7, 9);
        const auto messages = DrainMessages();
        ASSERT_EQ(messages.size(), 2u);
        EXPECT_EQ(messages[0].message, c.expected) << int(c.button) << " clicks " << int(c.clicks);
        EXPECT_EQ(HighWord(messages[0].wParam), c.xButton);
        EXPECT_EQ(messages[0].lParam, MakeLong(7, 9));
        // The low word of wParam holds the key flags, which include the pressed button on the down
        // message and none after release. For X buttons, the high word names which one on both
        // messages.
        EXPECT_NE(LowWord(messages[0].wParam), 0u) << "the pressed button is among the key flags";
        EXPECT_EQ(LowWord(messages[1].wParam), 0u) << "released";
        EXPECT_EQ(HighWord(messages[1].wParam), c.xButton);
    }
    window->SetClassStyle(classStyle);
}

TEST_F(MessageTranslationTest, WheelNotchesAre120Each)
{
    struct Case
    {
        float notches;
        uint32_t direction;
        int expected;
    };
    const Case cases[] = {{1.0f, SDL_MOUSEWHEEL_NORMAL, 120},
                          {-2.0f, SDL_MOUSEWHEEL_NORMAL, -240},
                          {1.0f, SDL_MOUSEWHEEL_FLIPPED, -120},
                          {0.25f, SDL_MOUSEWHEEL_NORMAL, 30}};
    for (const Case& c : cases)
    {
        SDL_Event event{};
        event.type = SDL_MOUSEWHEEL;
        event.wheel.windowID = window->Id();
        // y is truncated, so 0.25 becomes 0 there. The expected 30 = 0.25 * 120 can only come from
        // preciseY. A flipped direction negates the result.
        event.wheel.y = static_cast<Sint32>(c.notches);
        event.wheel.preciseY = c.notches;
        event.wheel.direction = c.direction;
        event.wheel.mouseX = 3;
        event.wheel.mouseY = 4;
        SDL_PushEvent(&event);
        const auto messages = DrainMessages();
        ASSERT_EQ(Ids(messages), std::vector<uint32_t>{WM_MOUSEWHEEL});
        // The delta is the signed high word of wParam.
        EXPECT_EQ(SignedHighWord(messages[0].wParam), c.expected);
        const Point screen = window->ClientToScreen({3, 4});
        EXPECT_EQ(messages[0].lParam, MakeLong(screen.x, screen.y)) << "wheel positions are screen coordinates";
    }
}

TEST_F(MessageTranslationTest, MouseMovesSetTheCursorUnlessCaptured)
{
    PushMouseMotion(*window, 12, 34);
    auto messages = DrainMessages();
    ASSERT_EQ(Ids(messages), (std::vector<uint32_t>{WM_SETCURSOR, WM_MOUSEMOVE}));
    // WM_SETCURSOR comes before each move, with the hit test in the low word and the triggering
    // message in the high word.
    EXPECT_EQ(messages[0].lParam, MakeLong(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(messages[1].lParam, MakeLong(12, 34));

    SetCapture(window);
    PushMouseMotion(*window, -8, 34);
    messages = DrainMessages();
    // Released before the assertions, so a failed ASSERT cannot leave the capture held. Under
    // capture there is no WM_SETCURSOR, and points outside the client area keep their signed
    // coordinates.
    ReleaseCapture();
    ASSERT_EQ(Ids(messages), std::vector<uint32_t>{WM_MOUSEMOVE});
    EXPECT_EQ(SignedLowWord(messages[0].lParam), -8);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(MessageTranslationTest, KeysCarryVirtualKeyScanCodeAndRepeatBits)
{
    PushKey(true, SDL_SCANCODE_A, SDLK_a);
    PushKey(true, SDL_SCANCODE_A, SDLK_a, KMOD_NONE, true);
    PushKey(false, SDL_SCANCODE_A, SDLK_a);
    PushKey(true, SDL_SCANCODE_UP, SDLK_UP);
    PushKey(true, SDL_SCANCODE_F4, SDLK_F4, KMOD_LALT);
    PushKey(false, SDL_SCANCODE_F10, SDLK_F10);
    const auto messages = DrainMessages();
    ASSERT_EQ(Ids(messages),
              (std::vector<uint32_t>{WM_KEYDOWN, WM_KEYDOWN, WM_KEYUP, WM_KEYDOWN, WM_SYSKEYDOWN, WM_SYSKEYUP}));
    EXPECT_EQ(messages[0].wParam, uint32_t('A'));
    // The lParam layout follows Win32: a repeat count of 1 in the low word, the scan code in bits
    // 16 to 23, bit 24 for an extended key such as Up, bit 29 while Alt is held, bit 30 when the
    // key was already down, and bit 31 on release.
    EXPECT_EQ(messages[0].lParam, 1u | (0x1Eu << 16));
    EXPECT_EQ(messages[1].lParam, 1u | (0x1Eu << 16) | (1u << 30));
    EXPECT_EQ(messages[2].lParam, 1u | (0x1Eu << 16) | (1u << 30) | (1u << 31));
    EXPECT_EQ(messages[3].wParam, VK_UP);
    EXPECT_EQ(messages[3].lParam, 1u | (0x48u << 16) | (1u << 24));
    // Alt+F4 comes as a system key, and F10 goes up as WM_SYSKEYUP even without Alt.
    EXPECT_EQ(messages[4].wParam, VK_F1 + 3);
    EXPECT_TRUE(messages[4].lParam & (1u << 29)) << "Alt context bit";
    EXPECT_EQ(messages[5].wParam, VK_F10);
}

TEST_F(MessageTranslationTest, TextInputRunsOnlyWhileStarted)
{
    // Text input is off by default.
    EXPECT_FALSE(IsTextInputActive()) << "game keys feed no input method";
    StartTextInput();
    EXPECT_TRUE(IsTextInputActive());
    SetTextInputRect(Rect{10, 20, 12, 36});
    StopTextInput();
    EXPECT_FALSE(IsTextInputActive());
}

TEST_F(MessageTranslationTest, KeyStatesSetByTestsComeFirst)
{
    ASSERT_GE(GetKeyState(VK_SHIFT), 0) << "nothing holds Shift";
    SetKeyStateForTests(VK_SHIFT, true);
    // A down key reads negative, with the high bit set, and an up key reads zero or more. A key
    // set for tests takes precedence over SDL's state until it is cleared.
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
    EXPECT_GE(GetKeyState(VK_CONTROL), 0) << "other keys read SDL";
    SetKeyStateForTests(VK_SHIFT, false);
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
    ClearKeyStatesForTests();
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
}

TEST_F(MessageTranslationTest, CharactersFromTextAndFromControlKeys)
{
    StartTextInput();
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    event.text.windowID = window->Id();
    SDL_strlcpy(event.text.text, "a\xC3\xA9\xE2\x82\xAC", sizeof event.text.text); // a, e acute, euro sign
    SDL_PushEvent(&event);
    auto messages = DrainMessages();
    // Each code point in the UTF-8 text gives one WM_CHAR. The Latin-1 value is kept, and anything
    // beyond Latin-1 becomes '?'.
    ASSERT_EQ(Ids(messages), (std::vector<uint32_t>{WM_CHAR, WM_CHAR, WM_CHAR}));
    EXPECT_EQ(messages[0].wParam, uint32_t('a'));
    EXPECT_EQ(messages[1].wParam, 0xE9u);
    EXPECT_EQ(messages[2].wParam, uint32_t('?')) << "beyond the single-byte set";
    StopTextInput();

    struct Case
    {
        SDL_Scancode scancode;
        SDL_Keycode key;
        SDL_Keymod held;
        uint32_t character;
    };
    const Case cases[] = {
        {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE, 27}, {SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_NONE, 8},
        {SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE, 13}, {SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL, 3},
        {SDL_SCANCODE_V, SDLK_v, KMOD_RCTRL, 22},          {SDL_SCANCODE_C, SDLK_c, KMOD_NONE, 0}};
    for (const Case& c : cases)
    {
        // The modifier state is set to match the event so that translation sees Ctrl held.
        SDL_SetModState(c.held);
        PushKey(true, c.scancode, c.key, c.held);
        Message key;
        // PeekMessage removes the key message, so the drain below holds only what TranslateMessage
        // posted.
        ASSERT_TRUE(PeekMessage(key));
        // It returns true only when it posts a character. Escape, Backspace and Return give their
        // control codes, and Ctrl plus a letter gives that letter's position in the alphabet: C is
        // 3 and V is 22. A plain C without text input gives nothing.
        EXPECT_EQ(TranslateMessage(key), c.character != 0);
        messages = DrainMessages();
        if (c.character == 0)
        {
            EXPECT_TRUE(messages.empty());
            continue;
        }
        ASSERT_EQ(Ids(messages), std::vector<uint32_t>{WM_CHAR});
        EXPECT_EQ(messages[0].wParam, c.character);
    }
    SDL_SetModState(KMOD_NONE);
}

TEST_F(MessageTranslationTest, QuitAndPostedMessagesAndDestroyedWindows)
{
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    auto messages = DrainMessages();
    ASSERT_EQ(Ids(messages), std::vector<uint32_t>{WM_QUIT});

    PostQuitMessage(3);
    // PostQuitMessage's exit code arrives in wParam.
    ASSERT_TRUE(PeekMessage(messages.front()));
    EXPECT_EQ(messages.front().message, WM_QUIT);
    EXPECT_EQ(messages.front().wParam, 3u);

    Window* other = CreateWindow("LayerTest", "Other", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(FindWindow("LayerTest", "Other"), other);
    // With no title, FindWindow gives the first window of the class, the fixture's own.
    EXPECT_EQ(FindWindow("LayerTest", nullptr), window) << "the first of its class";
    PostMessage(other, WM_SIZE, 0, 0);
    PostMessage(window, WM_MOVE, 0, 0);
    DestroyWindow(other);
    messages = DrainMessages();
    // The WM_SIZE posted to the destroyed window is dropped, and only the WM_MOVE for the
    // fixture's window remains.
    ASSERT_EQ(messages.size(), 1u) << "nothing is left for a destroyed window";
    EXPECT_EQ(messages[0].window, window);
    EXPECT_EQ(FindWindow("LayerTest", "Other"), nullptr);
}

TEST(WindowLayer, UnknownClassGivesNoWindow)
{
    // A class that was never registered gives nullptr rather than a window.
    EXPECT_EQ(CreateWindow("NoSuchClass", "x", 0, 0, 0, 10, 10, nullptr), nullptr);
}

/*
 * Checks the window layer's desktop services: Latin-1 and UTF-8 conversion, clipboard text, the
 * cursor display counter, client and screen coordinates, cursor clipping, and a message box when
 * there is no display.
 */
#include "WindowTestFixture.h"
#include "platform/window/Clipboard.h"
#include "platform/window/Cursor.h"
#include "platform/window/MessageBox.h"
#include "platform/window/TextEncoding.h"

using namespace Win;

using DesktopServicesTest = WindowLayerTest;

TEST(TextEncoding, Latin1AndUtf8)
{
    EXPECT_EQ(Latin1FromUtf8("caf\xC3\xA9"), "caf\xE9");
    EXPECT_EQ(Utf8FromLatin1("caf\xE9"), "caf\xC3\xA9");
    // A character outside Latin-1 becomes '?'. A cut-off sequence at the end is dropped, and a
    // stray continuation byte is skipped.
    EXPECT_EQ(Latin1FromUtf8("\xF0\x9F\x98\x80!"), "?!") << "four-byte sequence";
    EXPECT_EQ(Latin1FromUtf8("a\xC3"), "a") << "truncated sequence";
    EXPECT_EQ(Latin1FromUtf8("\x80z"), "z") << "stray continuation byte";
}

TEST_F(DesktopServicesTest, ClipboardKeepsSingleByteText)
{
    ASSERT_TRUE(SetClipboardText("caf\xE9"));
    std::string text;
    ASSERT_TRUE(GetClipboardText(text));
    EXPECT_EQ(text, "caf\xE9");
}

TEST_F(DesktopServicesTest, CursorDisplayCounter)
{
    // Each call returns the counter after the change, starting from 0. The cursor is shown while
    // the counter is at least 0.
    EXPECT_EQ(ShowCursor(false), -1);
    EXPECT_EQ(ShowCursor(false), -2);
    EXPECT_EQ(ShowCursor(true), -1);
    EXPECT_EQ(ShowCursor(true), 0);
}

TEST_F(DesktopServicesTest, ClientAndScreenCoordinates)
{
    const Point screen = window->ClientToScreen({5, 7});
    const Point client = window->ScreenToClient(screen);
    EXPECT_EQ(client.x, 5);
    EXPECT_EQ(client.y, 7);
    const Rect rect = window->ScreenRect();
    EXPECT_EQ(rect.Width(), 320);
    EXPECT_EQ(rect.Height(), 200);
    // Clipping to the window's own client area on screen succeeds.
    EXPECT_TRUE(ClipCursor(window, &rect));
    const Rect elsewhere{rect.right + 10, rect.top, rect.right + 20, rect.bottom};
    // A rectangle that shares no part with the client area is refused. nullptr lifts the clipping.
    EXPECT_FALSE(ClipCursor(window, &elsewhere)) << "no part of the client area";
    EXPECT_TRUE(ClipCursor(window, nullptr));
}

TEST_F(DesktopServicesTest, MessageBoxWithoutDisplayWritesToStandardError)
{
    testing::internal::CaptureStderr();
    // With no display, the box writes "caption: text" and a newline to standard error, and reports
    // OK.
    EXPECT_EQ(MessageBox(nullptr, "Disk full", "Error", MB_ICONERROR), IDOK);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: Disk full\n");
}

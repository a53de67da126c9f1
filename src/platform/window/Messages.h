#pragma once

#include <cstdint>

// Message records numbered as on Windows, so that the handler chains of the
// window, input, display and GUI read them as they were designed to.
namespace Win
{
class Window;

enum MessageId : uint32_t
{
    WM_NULL = 0x0000,
    WM_DESTROY = 0x0002,
    WM_MOVE = 0x0003,
    WM_SIZE = 0x0005,
    WM_ACTIVATE = 0x0006,
    WM_SETFOCUS = 0x0007,
    WM_KILLFOCUS = 0x0008,
    WM_CLOSE = 0x0010,
    WM_QUIT = 0x0012,
    WM_ERASEBKGND = 0x0014,
    // A system setting changed; the desktop here sends no such notice.
    WM_WININICHANGE = 0x001A,
    WM_SETCURSOR = 0x0020,
    WM_CONTEXTMENU = 0x007B,
    WM_NCHITTEST = 0x0084,
    WM_KEYDOWN = 0x0100,
    WM_KEYUP = 0x0101,
    WM_CHAR = 0x0102,
    WM_SYSKEYDOWN = 0x0104,
    WM_SYSKEYUP = 0x0105,
    WM_SYSCOMMAND = 0x0112,
    WM_MOUSEMOVE = 0x0200,
    WM_LBUTTONDOWN = 0x0201,
    WM_LBUTTONUP = 0x0202,
    WM_LBUTTONDBLCLK = 0x0203,
    WM_RBUTTONDOWN = 0x0204,
    WM_RBUTTONUP = 0x0205,
    WM_RBUTTONDBLCLK = 0x0206,
    WM_MBUTTONDOWN = 0x0207,
    WM_MBUTTONUP = 0x0208,
    WM_MBUTTONDBLCLK = 0x0209,
    WM_MOUSEWHEEL = 0x020A,
    WM_XBUTTONDOWN = 0x020B,
    WM_XBUTTONUP = 0x020C,
    WM_XBUTTONDBLCLK = 0x020D,
    WM_ENTERMENULOOP = 0x0211,
    WM_EXITMENULOOP = 0x0212,
    WM_SIZING = 0x0214,
    WM_ENTERSIZEMOVE = 0x0231,
    WM_EXITSIZEMOVE = 0x0232,
};

// WM_ACTIVATE, low word of wParam.
enum : uint32_t
{
    WA_INACTIVE = 0,
    WA_ACTIVE = 1,
    WA_CLICKACTIVE = 2,
};

// WM_WININICHANGE, wParam: the setting that changed.
constexpr uint32_t SPI_SETWHEELSCROLLLINES = 0x0069;

// WM_SIZE, wParam.
enum : uint32_t
{
    SIZE_RESTORED = 0,
    SIZE_MINIMIZED = 1,
    SIZE_MAXIMIZED = 2,
    SIZE_MAXSHOW = 3,
    SIZE_MAXHIDE = 4,
};

// WM_SYSCOMMAND, wParam & 0xFFF0.
enum : uint32_t
{
    SC_MINIMIZE = 0xF020,
    SC_MAXIMIZE = 0xF030,
    SC_CLOSE = 0xF060,
    SC_KEYMENU = 0xF100,
};

// Key and button state flags in the low word of mouse messages' wParam.
enum : uint32_t
{
    MK_LBUTTON = 0x0001,
    MK_RBUTTON = 0x0002,
    MK_SHIFT = 0x0004,
    MK_CONTROL = 0x0008,
    MK_MBUTTON = 0x0010,
    MK_XBUTTON1 = 0x0020,
    MK_XBUTTON2 = 0x0040,
};

// High word of WM_XBUTTON* wParam.
enum : uint32_t
{
    XBUTTON1 = 1,
    XBUTTON2 = 2,
};

// One notch of the mouse wheel in WM_MOUSEWHEEL.
constexpr int WHEEL_DELTA = 120;

// Hit-test codes of WM_NCHITTEST and the low word of WM_SETCURSOR's lParam.
constexpr uint32_t HTCLIENT = 1;

// A queued message. Parameters are 32-bit as the handler chain carries them.
struct Message
{
    Window* window = nullptr;
    uint32_t message = WM_NULL;
    uint32_t wParam = 0;
    uint32_t lParam = 0;
    uint32_t time = 0;
};

inline uint32_t MakeLong(uint32_t low, uint32_t high)
{
    return (low & 0xFFFFu) | ((high & 0xFFFFu) << 16);
}
inline uint32_t LowWord(uint32_t value)
{
    return value & 0xFFFFu;
}
inline uint32_t HighWord(uint32_t value)
{
    return value >> 16;
}
// Coordinates and wheel deltas are signed 16-bit words.
inline int SignedLowWord(uint32_t value)
{
    return static_cast<int16_t>(value & 0xFFFFu);
}
inline int SignedHighWord(uint32_t value)
{
    return static_cast<int16_t>(value >> 16);
}
} // namespace Win

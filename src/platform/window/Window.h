#pragma once

#include "platform/window/Messages.h"

#include <SDL.h>
#include <cstdint>
#include <string>

// Top-level windows over SDL2, shaped like the Windows calls the engine makes:
// classes with a procedure and a style, per-window procedures and user data,
// show commands, client rectangles in screen coordinates.
namespace Win
{
using MessageResult = int;
using WindowProcedure = MessageResult (*)(Window* window, uint32_t message, uint32_t wParam, uint32_t lParam);
using Cursor = SDL_Cursor;

// Window styles.
enum : uint32_t
{
    WS_OVERLAPPED = 0x00000000,
    WS_POPUP = 0x80000000,
    WS_CHILD = 0x40000000,
    WS_VISIBLE = 0x10000000,
    WS_CAPTION = 0x00C00000,
    WS_SYSMENU = 0x00080000,
    WS_THICKFRAME = 0x00040000,
    WS_MINIMIZEBOX = 0x00020000,
    WS_MAXIMIZEBOX = 0x00010000,
    WS_OVERLAPPEDWINDOW = 0x00CF0000,
};

// Class styles.
enum : uint32_t
{
    CS_DBLCLKS = 0x0008,
    CS_OWNDC = 0x0020,
    CS_BYTEALIGNWINDOW = 0x2000,
};

// Show commands.
enum : int
{
    SW_HIDE = 0,
    SW_SHOWNORMAL = 1,
    SW_SHOWMINIMIZED = 2,
    SW_SHOWMAXIMIZED = 3,
    SW_SHOW = 5,
    SW_MINIMIZE = 6,
    SW_RESTORE = 9,
};

// A position or size that the system chooses.
constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000u);

struct Point
{
    int x = 0;
    int y = 0;
};

struct Rect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

struct WindowClass
{
    std::string name;
    uint32_t style = 0;
    WindowProcedure procedure = nullptr;
    Cursor* cursor = nullptr;
};

// Starts SDL's video once; false when no video driver works.
bool StartVideo();

// A surface over 32-bit ARGB pixels, row by row from the top, which it does
// not copy; null for an empty image.
SDL_Surface* CreateArgbSurface(int width, int height, const uint32_t* pixels);

// False when a class of that name exists already.
bool RegisterClass(const WindowClass& windowClass);

// Null when the class is unknown or SDL cannot make the window. Sizes are the
// client area's: the frame belongs to the desktop's window manager. The window
// is made so that an OpenGL 3.3 core context can be attached to it.
Window* CreateWindow(const char* className, const char* title, uint32_t style, int x, int y, int width, int height,
                     Window* parent);
// Sends WM_DESTROY, then closes the window.
void DestroyWindow(Window* window);
// The first window of the class (and title, unless null), in creation order.
Window* FindWindow(const char* className, const char* title);
Window* WindowFromId(uint32_t sdlWindowId);

// A message id from 0xC000 up, the same for every call with that name; 0 for an empty name.
uint32_t RegisterWindowMessage(const char* name);

MessageResult SendMessage(Window* window, uint32_t message, uint32_t wParam, uint32_t lParam);
MessageResult CallWindowProcedure(WindowProcedure procedure, Window* window, uint32_t message, uint32_t wParam,
                                  uint32_t lParam);
// What a window does with a message nobody handled.
MessageResult DefWindowProc(Window* window, uint32_t message, uint32_t wParam, uint32_t lParam);

Window* GetFocus();
// Raises the window and asks for the keyboard; returns the window that had it.
Window* SetFocus(Window* window);

class Window
{
public:
    Window(SDL_Window* sdlWindow, WindowClass* windowClass, uint32_t style, Window* parent);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    SDL_Window* Sdl() const { return sdlWindow_; }
    uint32_t Id() const { return SDL_GetWindowID(sdlWindow_); }
    const std::string& ClassName() const { return class_->name; }
    uint32_t ClassStyle() const { return class_->style; }
    // Class-wide, as on Windows: every window of the class sees the change.
    void SetClassStyle(uint32_t style) { class_->style = style; }
    Cursor* ClassCursor() const { return class_->cursor; }
    void SetClassCursor(Cursor* cursor) { class_->cursor = cursor; }
    Window* Parent() const { return parent_; }
    std::string Title() const { return SDL_GetWindowTitle(sdlWindow_); }
    void SetTitle(const char* title) { SDL_SetWindowTitle(sdlWindow_, title); }

    uint32_t Style() const { return style_; }
    // Caption and thick frame become the border and the resizable switch.
    void SetStyle(uint32_t style);

    WindowProcedure Procedure() const { return procedure_; }
    // Returns the procedure it replaces.
    WindowProcedure SetProcedure(WindowProcedure procedure);
    void* UserData() const { return userData_; }
    void SetUserData(void* data) { userData_ = data; }

    // SDL window flags (focus, minimised, maximised) as the messages last announced them.
    uint32_t AnnouncedFlags() const { return announcedFlags_; }
    void SetAnnouncedFlags(uint32_t flags) { announcedFlags_ = flags; }

    bool Show(int command);
    bool IsVisible() const { return (SDL_GetWindowFlags(sdlWindow_) & SDL_WINDOW_SHOWN) != 0; }
    // Full screen at the window's client size, or back to the desktop.
    bool SetFullscreen(bool fullscreen);
    // Pixels are 32-bit ARGB, row by row from the top.
    bool SetIcon(int width, int height, const uint32_t* pixels);

    Rect ClientRect() const;
    // The client area in screen coordinates.
    Rect ScreenRect() const;
    Point ClientToScreen(Point point) const;
    Point ScreenToClient(Point point) const;
    bool Move(int x, int y, int width, int height);

private:
    SDL_Window* sdlWindow_;
    WindowClass* class_;
    uint32_t style_;
    Window* parent_;
    WindowProcedure procedure_;
    void* userData_ = nullptr;
    uint32_t announcedFlags_;
};
} // namespace Win

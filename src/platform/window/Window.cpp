/*
 * Keeps registered window classes and live windows in process-wide tables, and creates each Window
 * over an SDL window with an OpenGL-ready visual. SDL window data links each SDL window back to
 * its Window; this is how WindowFromId, and through it the event translator, find an event's
 * target. SendMessage calls the window's own procedure, or DefWindowProc when it has none, and
 * DefWindowProc answers WM_CLOSE by destroying the window. DestroyWindow sends WM_DESTROY, drops
 * queued messages, unlists the window and deletes it.
 */
#include "platform/window/Window.h"

#include "platform/window/MessageQueue.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace Win
{
namespace
{
constexpr const char* kWindowDataKey = "Win.Window";
constexpr int kDefaultWidth = 640;
constexpr int kDefaultHeight = 480;
// The only flags a window announces; the constructor seeds them from SDL, so a window created
// focused or maximised does not announce that again.
constexpr uint32_t kAnnouncedFlagMask = SDL_WINDOW_INPUT_FOCUS | SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED;

std::map<std::string, WindowClass>& Classes()
{
    // Window keeps a pointer to its stored class, which stays valid because map nodes do not move
    // and nothing here removes a class.
    static std::map<std::string, WindowClass> classes;
    return classes;
}

// In creation order, for FindWindow.
std::vector<Window*>& Windows()
{
    static std::vector<Window*> windows;
    return windows;
}

// The display layer attaches a GL 3.3 core context to the window later; the
// visual is chosen now, when the window is made.
void RequestCoreContext()
{
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
}

uint32_t SdlFlagsOfStyle(uint32_t style)
{
    uint32_t flags = SDL_WINDOW_OPENGL;
    flags |= (style & WS_VISIBLE) ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
    if (style & WS_THICKFRAME)
        flags |= SDL_WINDOW_RESIZABLE;
    // Only popups without a full caption are borderless; an overlapped window without a caption
    // keeps its border.
    if ((style & WS_CAPTION) != WS_CAPTION && (style & WS_POPUP))
        flags |= SDL_WINDOW_BORDERLESS;
    return flags;
}
} // namespace

bool StartVideo()
{
    if (SDL_WasInit(SDL_INIT_VIDEO))
        return true;
    // Closing the last window is a WM_CLOSE for the window procedure to answer,
    // not a quit of its own.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return false;
    // SDL starts text input with the video; it runs only while text is edited (TextInput.h).
    SDL_StopTextInput();
    return true;
}

SDL_Surface* CreateArgbSurface(int width, int height, const uint32_t* pixels)
{
    if (!pixels || width <= 0 || height <= 0)
        return nullptr;
    // The pitch is width * 4 bytes; the surface points at the caller's pixels, which must outlive
    // it.
    return SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(pixels), width, height, 32, width * 4,
                                              SDL_PIXELFORMAT_ARGB8888);
}

bool RegisterClass(const WindowClass& windowClass)
{
    // A duplicate name leaves the first registration in place.
    return Classes().emplace(windowClass.name, windowClass).second;
}

Window* CreateWindow(const char* className, const char* title, uint32_t style, int x, int y, int width, int height,
                     Window* parent)
{
    auto found = Classes().find(className);
    if (found == Classes().end() || !StartVideo())
        return nullptr;
    // If either dimension is the default, both become 640 by 480; the position is handled the same
    // way.
    if (width == CW_USEDEFAULT || height == CW_USEDEFAULT)
    {
        width = kDefaultWidth;
        height = kDefaultHeight;
    }
    if (x == CW_USEDEFAULT || y == CW_USEDEFAULT)
        x = y = SDL_WINDOWPOS_UNDEFINED;

    // GL attributes must be set before SDL_CreateWindow so that the matching visual is chosen.
    RequestCoreContext();
    const uint32_t flags = SdlFlagsOfStyle(style);
    SDL_Window* sdlWindow = SDL_CreateWindow(title, x, y, std::max(width, 1), std::max(height, 1), flags);
    if (!sdlWindow)
    {
        // Without a GL-capable visual the window still serves; the display
        // layer reports the missing context when it asks for one.
        SDL_LogWarn(SDL_LOG_CATEGORY_VIDEO, "No OpenGL window: %s", SDL_GetError());
        sdlWindow = SDL_CreateWindow(title, x, y, std::max(width, 1), std::max(height, 1), flags & ~SDL_WINDOW_OPENGL);
    }
    if (!sdlWindow)
        return nullptr;
    // Allocated here and freed only by DestroyWindow.
    auto* window = new Window(sdlWindow, &found->second, style, parent);
    Windows().push_back(window);
    return window;
}

void DestroyWindow(Window* window)
{
    if (!window)
        return;
    // WM_DESTROY goes out while the window still exists, so its procedure can still read its
    // state.
    SendMessage(window, WM_DESTROY, 0, 0);
    // Dropping queued messages keeps the pump from dispatching to the deleted window.
    DiscardMessages(window);
    auto& windows = Windows();
    windows.erase(std::remove(windows.begin(), windows.end(), window), windows.end());
    delete window;
}

Window* FindWindow(const char* className, const char* title)
{
    for (Window* window : Windows())
        if (window->ClassName() == className && (!title || window->Title() == title))
            return window;
    return nullptr;
}

Window* WindowFromId(uint32_t sdlWindowId)
{
    SDL_Window* sdlWindow = SDL_GetWindowFromID(sdlWindowId);
    // Null for ids SDL does not know and for SDL windows not made by CreateWindow, which carry no
    // data under this key.
    return sdlWindow ? static_cast<Window*>(SDL_GetWindowData(sdlWindow, kWindowDataKey)) : nullptr;
}

uint32_t RegisterWindowMessage(const char* name)
{
    static std::map<std::string, uint32_t> registered;
    if (!name || !*name)
        return 0;
    const auto found = registered.find(name);
    if (found != registered.end())
        return found->second;
    // Ids are handed out in first-call order: the first name gets 0xC000 and the second 0xC001.
    const uint32_t id = 0xC000u + static_cast<uint32_t>(registered.size());
    registered.emplace(name, id);
    return id;
}

MessageResult SendMessage(Window* window, uint32_t message, uint32_t wParam, uint32_t lParam)
{
    return window ? CallWindowProcedure(window->Procedure(), window, message, wParam, lParam) : 0;
}

MessageResult CallWindowProcedure(WindowProcedure procedure, Window* window, uint32_t message, uint32_t wParam,
                                  uint32_t lParam)
{
    // A null procedure falls back to DefWindowProc, so a class registered without one still closes
    // on WM_CLOSE.
    return procedure ? procedure(window, message, wParam, lParam) : DefWindowProc(window, message, wParam, lParam);
}

MessageResult DefWindowProc(Window* window, uint32_t message, uint32_t /*wParam*/, uint32_t lParam)
{
    switch (message)
    {
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_SETCURSOR:
        // Only client-area hits set the class cursor; returning 1 tells the caller the cursor was
        // set.
        if (LowWord(lParam) == HTCLIENT && window && window->ClassCursor())
        {
            SDL_SetCursor(window->ClassCursor());
            return 1;
        }
        return 0;
    case WM_NCHITTEST:
        return HTCLIENT;
    default:
        return 0;
    }
}

Window* GetFocus()
{
    // The first window whose announced flags hold focus; this follows the messages translated so
    // far, not SDL's current state.
    for (Window* window : Windows())
        if (window->AnnouncedFlags() & SDL_WINDOW_INPUT_FOCUS)
            return window;
    return nullptr;
}

Window* SetFocus(Window* window)
{
    Window* previous = GetFocus();
    // Only raises the window; the focus event SDL sends later updates what GetFocus reports.
    if (window)
        SDL_RaiseWindow(window->Sdl());
    return previous;
}

Window::Window(SDL_Window* sdlWindow, WindowClass* windowClass, uint32_t style, Window* parent)
    : sdlWindow_(sdlWindow), class_(windowClass), style_(style), parent_(parent), procedure_(windowClass->procedure),
      announcedFlags_(SDL_GetWindowFlags(sdlWindow) & kAnnouncedFlagMask)
{
    // Stores this under the key WindowFromId reads; the destructor clears it before destroying the
    // SDL window.
    SDL_SetWindowData(sdlWindow_, kWindowDataKey, this);
}

Window::~Window()
{
    SDL_SetWindowData(sdlWindow_, kWindowDataKey, nullptr);
    SDL_DestroyWindow(sdlWindow_);
}

void Window::SetStyle(uint32_t style)
{
    style_ = style;
    SDL_SetWindowBordered(sdlWindow_, (style & WS_CAPTION) == WS_CAPTION ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowResizable(sdlWindow_, (style & WS_THICKFRAME) ? SDL_TRUE : SDL_FALSE);
}

WindowProcedure Window::SetProcedure(WindowProcedure procedure)
{
    WindowProcedure previous = procedure_;
    procedure_ = procedure;
    return previous;
}

bool Window::Show(int command)
{
    // Returns the visibility before the command.
    const bool wasVisible = IsVisible();
    switch (command)
    {
    case SW_HIDE:
        SDL_HideWindow(sdlWindow_);
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
        SDL_ShowWindow(sdlWindow_);
        SDL_MinimizeWindow(sdlWindow_);
        break;
    case SW_SHOWMAXIMIZED:
        SDL_ShowWindow(sdlWindow_);
        SDL_MaximizeWindow(sdlWindow_);
        break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
        SDL_ShowWindow(sdlWindow_);
        SDL_RestoreWindow(sdlWindow_);
        break;
    // Any other command, SW_SHOW included, only shows the window.
    default:
        SDL_ShowWindow(sdlWindow_);
        break;
    }
    return wasVisible;
}

bool Window::SetFullscreen(bool fullscreen)
{
    if (!fullscreen)
        return SDL_SetWindowFullscreen(sdlWindow_, 0) == 0;
    // Asks for the display mode closest to the window's current size; if none is found, the
    // window's mode is left as it was.
    SDL_DisplayMode wanted{};
    SDL_GetWindowSize(sdlWindow_, &wanted.w, &wanted.h);
    SDL_DisplayMode closest{};
    const int display = SDL_GetWindowDisplayIndex(sdlWindow_);
    if (display >= 0 && SDL_GetClosestDisplayMode(display, &wanted, &closest))
        SDL_SetWindowDisplayMode(sdlWindow_, &closest);
    return SDL_SetWindowFullscreen(sdlWindow_, SDL_WINDOW_FULLSCREEN) == 0;
}

bool Window::SetIcon(int width, int height, const uint32_t* pixels)
{
    SDL_Surface* surface = CreateArgbSurface(width, height, pixels);
    if (!surface)
        return false;
    SDL_SetWindowIcon(sdlWindow_, surface);
    SDL_FreeSurface(surface);
    return true;
}

Rect Window::ClientRect() const
{
    Rect rect;
    // Left and top stay 0, since client coordinates start at the window's origin.
    SDL_GetWindowSize(sdlWindow_, &rect.right, &rect.bottom);
    return rect;
}

Rect Window::ScreenRect() const
{
    const Point origin = ClientToScreen({0, 0});
    const Rect client = ClientRect();
    return {origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
}

Point Window::ClientToScreen(Point point) const
{
    int x = 0;
    int y = 0;
    // The SDL window position is taken as the client origin, matching sizes that are the client
    // area's.
    SDL_GetWindowPosition(sdlWindow_, &x, &y);
    return {point.x + x, point.y + y};
}

Point Window::ScreenToClient(Point point) const
{
    const Point origin = ClientToScreen({0, 0});
    return {point.x - origin.x, point.y - origin.y};
}

bool Window::Move(int x, int y, int width, int height)
{
    // Non-positive sizes are refused before anything moves.
    if (width <= 0 || height <= 0)
        return false;
    SDL_SetWindowPosition(sdlWindow_, x, y);
    SDL_SetWindowSize(sdlWindow_, width, height);
    return true;
}
} // namespace Win

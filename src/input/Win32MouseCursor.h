#pragma once

#include "input/MouseCursor.h"
#include "platform/window/Window.h"

#include <boost/signals2/connection.hpp>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class SYS_Window;

namespace IPT
{
struct CursorAnimation;
struct CursorImage;

// A cursor of the window system: one picture, or the pictures of an animation
// that steps on the frame signal while it is the current cursor.
class Win32MouseCursor : public MouseCursor
{
public:
    // Owns the handles; an animation gives one per frame and its steps.
    Win32MouseCursor(std::vector<Win::Cursor*> handles, SYS_Window* window);
    ~Win32MouseCursor() override;
    Win32MouseCursor(const Win32MouseCursor&) = delete;
    Win32MouseCursor& operator=(const Win32MouseCursor&) = delete;

    // Makes it the current cursor and the window class's.
    void Apply() override;

    // Null when the handle is null.
    static Win32MouseCursor* FromHandle(Win::Cursor* handle, SYS_Window* window);
    // A ".cur" or ".ani" file inside the data or home folder; ".cur" is added to
    // a name without either. Null with a report when it cannot be read.
    static Win32MouseCursor* FromFile(const std::string& fileName, SYS_Window* window);
    // A cursor the game registered under that number; null when none was.
    static Win32MouseCursor* FromResource(uint32_t id, SYS_Window* window);

    Win::Cursor* CurrentHandle() const { return handles_[step_ < sequence_.size() ? sequence_[step_] : 0]; }

private:
    void SetAnimation(const CursorAnimation& animation);
    void Step();

    std::vector<Win::Cursor*> handles_;
    SYS_Window* window_;
    std::vector<uint32_t> sequence_;
    std::vector<uint32_t> rates_;
    size_t step_ = 0;
    uint32_t stepStart_ = 0;
    boost::signals2::scoped_connection frameConnection_;
};

// The name with ".cur" added unless it ends with ".cur" or ".ani" in any case.
std::string CursorFileName(const std::string& fileName);

// The game's own cursors by number, as it registers its icons before start-up.
void RegisterCursorResource(uint16_t id, std::function<CursorImage()> drawing);
} // namespace IPT

/*
 * Builds window-system cursors from cursor files or from drawings registered by number, and
 * animates multi-frame ones. FromFile resolves the name in the data paths, reads a bounded byte
 * count, parses a .cur or .ani, and creates one handle per frame. FromResource draws a registered
 * image into a single handle. Animated cursors connect Step to the frame signal; Step advances the
 * sequence once the current frame's rate has elapsed, but only while that cursor is the one
 * showing. The destructor disconnects and destroys every handle, first detaching any handle still
 * used as the class cursor.
 */
#include "input/Win32MouseCursor.h"

#include "core/SYS/GlobalSignals.h"
#include "core/SYS/Paths.h"
#include "core/SYS/Report.h"
#include "core/SYS/Window.h"
#include "input/CursorFile.h"
#include "platform/window/Cursor.h"

#include <SDL.h>
#include <boost/regex.hpp>
#include <fstream>
#include <iterator>
#include <map>

namespace IPT
{
namespace
{
// Cursor files are a few kilobytes; a bound keeps a wrong file from filling memory.
constexpr std::streamoff kMaxCursorFile = 16 * 1024 * 1024;
// One jiffy of 1/60 s in whole milliseconds, 16; animation rates count jiffies, so a rate of 10
// lasts 160 ms.
constexpr uint32_t kJiffyMs = 1000 / 60;

std::map<uint16_t, std::function<CursorImage()>>& Resources()
{
    // A function-local static is built on first use, so registrations made before start-up find
    // the map ready.
    static std::map<uint16_t, std::function<CursorImage()>> resources;
    return resources;
}

Win::Cursor* CreateHandle(const CursorImage& image)
{
    return Win::CreateCursor(image.width, image.height, image.pixels.data(), image.hotX, image.hotY);
}

bool ReadBytes(const std::string& path, std::vector<uint8_t>& bytes)
{
    // Opening at the end makes tellg give the file size.
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file)
        return false;
    const std::streamoff size = file.tellg();
    // A failed tellg gives a negative size, which is refused along with oversized files.
    if (size < 0 || size > kMaxCursorFile)
        return false;
    bytes.resize(static_cast<size_t>(size));
    file.seekg(0);
    // A short read makes the stream fail and the function return false.
    return static_cast<bool>(file.read(reinterpret_cast<char*>(bytes.data()), size));
}
} // namespace

std::string CursorFileName(const std::string& fileName)
{
    static const boost::regex extension("\\.(cur|ani)$", boost::regex::icase);
    // Case-insensitive: "arrow" becomes "arrow.cur", while "busy.ANI" is kept as it is.
    return boost::regex_search(fileName, extension) ? fileName : fileName + ".cur";
}

void RegisterCursorResource(uint16_t id, std::function<CursorImage()> drawing)
{
    Resources()[id] = std::move(drawing);
}

Win32MouseCursor::Win32MouseCursor(std::vector<Win::Cursor*> handles, SYS_Window* window)
    : handles_(std::move(handles)), window_(window)
{
}

Win32MouseCursor::~Win32MouseCursor()
{
    frameConnection_.disconnect();
    for (Win::Cursor* handle : handles_)
    {
        // The class cursor is cleared before its handle is destroyed, so the window never keeps a
        // dead handle.
        if (window_ && window_->handle && window_->handle->ClassCursor() == handle)
            window_->handle->SetClassCursor(nullptr);
        Win::DestroyCursor(handle);
    }
}

void Win32MouseCursor::Apply()
{
    // Without a sequence, CurrentHandle gives the first handle.
    Win::Cursor* handle = CurrentHandle();
    Win::SetCursor(handle);
    if (window_ && window_->handle)
        window_->handle->SetClassCursor(handle);
}

void Win32MouseCursor::SetAnimation(const CursorAnimation& animation)
{
    sequence_ = animation.sequence;
    rates_ = animation.rates;
    stepStart_ = SDL_GetTicks();
    // Assigning a new connection to the scoped connection disconnects any earlier one.
    frameConnection_ = SYS::FrameSignal.connect([this] { Step(); });
}

void Win32MouseCursor::Step()
{
    // Only the cursor on show moves on.
    if (sequence_.empty() || SDL_GetCursor() != CurrentHandle())
        return;
    const uint32_t now = SDL_GetTicks();
    // A rate of 6 jiffies gives 96 ms; the unsigned subtraction below stays correct when the tick
    // count wraps.
    const uint32_t duration = rates_[step_] * kJiffyMs;
    if (now - stepStart_ < duration)
        return;
    stepStart_ = now;
    // After the last step the index wraps to 0.
    step_ = (step_ + 1) % sequence_.size();
    Apply();
}

Win32MouseCursor* Win32MouseCursor::FromHandle(Win::Cursor* handle, SYS_Window* window)
{
    // A failed CreateCursor gives a null handle, which comes out here as a null cursor.
    return handle ? new Win32MouseCursor({handle}, window) : nullptr;
}

Win32MouseCursor* Win32MouseCursor::FromFile(const std::string& fileName, SYS_Window* window)
{
    const std::string name = CursorFileName(fileName);
    std::string path;
    if (!SYS::ResolveDataPath(name, path))
        return nullptr;
    std::vector<uint8_t> bytes;
    if (!ReadBytes(path, bytes))
    {
        SYS::Report(SYS::Error, 0, "Cursor \"%s\": the file cannot be read", name.c_str());
        return nullptr;
    }
    static const boost::regex animated("\\.ani$", boost::regex::icase);
    if (!boost::regex_search(name, animated))
    {
        CursorImage image;
        // A single-image file makes one handle; any parse or creation failure gives null.
        return ReadCursor(bytes.data(), bytes.size(), name, image) ? FromHandle(CreateHandle(image), window) : nullptr;
    }
    CursorAnimation animation;
    if (!ReadAnimatedCursor(bytes.data(), bytes.size(), name, animation))
        return nullptr;
    std::vector<Win::Cursor*> handles;
    for (const CursorImage& frame : animation.frames)
    {
        Win::Cursor* handle = CreateHandle(frame);
        if (!handle)
        {
            // Handles made for earlier frames are destroyed, so a failed frame leaks none.
            for (Win::Cursor* made : handles)
                Win::DestroyCursor(made);
            SYS::Report(SYS::Error, 0, "Cursor \"%s\": the window system refused a frame", name.c_str());
            return nullptr;
        }
        handles.push_back(handle);
    }
    auto* cursor = new Win32MouseCursor(std::move(handles), window);
    cursor->SetAnimation(animation);
    return cursor;
}

Win32MouseCursor* Win32MouseCursor::FromResource(uint32_t id, SYS_Window* window)
{
    const auto found = Resources().find(static_cast<uint16_t>(id & 0xFFFFu));
    if (found == Resources().end())
        return nullptr;
    return FromHandle(CreateHandle(found->second()), window);
}
} // namespace IPT

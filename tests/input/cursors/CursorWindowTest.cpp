// Cursors on a real X display (the offscreen driver has none): files of the
// sample data, the system arrow, and an animation stepping on the frame signal.
#include "core/SYS/GlobalSignals.h"
#include "core/SYS/Window.h"
#include "input/CursorFile.h"
#include "input/Win32DeviceManager.h"
#include "input/Win32MouseCursor.h"
#include "support/LogCapture.h"

#include <SDL.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

namespace
{
namespace fs = std::filesystem;

// SetUp switches the working directory to the sample data, so relative cursor names resolve there.
// TearDown restores the directory, then clears the instance and destroys the manager before the
// window it was built over.
class CursorWindowTest : public testing::Test
{
protected:
    void SetUp() override
    {
        window = std::make_unique<SYS_Window>(320, 200, "Cursor test", 0);
        ASSERT_NE(window->handle, nullptr) << SDL_GetError();
        manager = std::make_unique<IPT::Win32DeviceManager>(window.get());
        IPT::DeviceManager::SetInstance(manager.get());
        previous = fs::current_path();
        fs::current_path(ZEPH_DATA);
    }
    void TearDown() override
    {
        fs::current_path(previous);
        IPT::DeviceManager::SetInstance(nullptr);
        manager.reset();
        window.reset();
    }

    // Takes ownership of the pointer that LoadCursor returns. A failed load gives an empty
    // pointer.
    std::unique_ptr<IPT::MouseCursor> Load(const std::string& name)
    {
        return std::unique_ptr<IPT::MouseCursor>(manager->GetMouse()->LoadCursor(name));
    }

    ZephTest::LogCapture capture{SYS::Error};
    std::unique_ptr<SYS_Window> window;
    std::unique_ptr<IPT::Win32DeviceManager> manager;
    fs::path previous;
};

// A name without an extension still loads. Applying a cursor makes it both SDL's current cursor
// and the window's class cursor, and this holds for the system arrow too.
TEST_F(CursorWindowTest, AppliedCursorsBecomeTheCurrentAndTheClassCursor)
{
    std::unique_ptr<IPT::MouseCursor> arrow = Load("Cursors/arrow");
    ASSERT_NE(arrow, nullptr) << "the extension is added";
    arrow->Apply();
    Win::Cursor* handle = static_cast<IPT::Win32MouseCursor*>(arrow.get())->CurrentHandle();
    EXPECT_EQ(SDL_GetCursor(), handle);
    EXPECT_EQ(window->handle->ClassCursor(), handle);

    std::unique_ptr<IPT::MouseCursor> system(manager->GetMouse()->LoadDefaultCursor());
    ASSERT_NE(system, nullptr);
    system->Apply();
    EXPECT_EQ(window->handle->ClassCursor(), static_cast<IPT::Win32MouseCursor*>(system.get())->CurrentHandle());
}

// A frame signal right after Apply does not step the animation. After a 150 ms wait, more than one
// 8/60 s step, the next signal moves to another frame, and SDL's cursor follows it.
TEST_F(CursorWindowTest, AnAnimatedCursorStepsOnTheFrameSignalWhileItShows)
{
    std::unique_ptr<IPT::MouseCursor> busy = Load("Cursors/BUSY.ANI");
    ASSERT_NE(busy, nullptr) << "the upper-case extension is kept and the name found in any case";
    auto* animated = static_cast<IPT::Win32MouseCursor*>(busy.get());
    busy->Apply();
    Win::Cursor* first = animated->CurrentHandle();
    SYS::FrameSignal();
    EXPECT_EQ(animated->CurrentHandle(), first) << "a step lasts 8/60 s";
    SDL_Delay(150);
    SYS::FrameSignal();
    EXPECT_NE(animated->CurrentHandle(), first);
    EXPECT_EQ(SDL_GetCursor(), animated->CurrentHandle());
}

// Resource 77 loads only once it is registered. 0x10000 + 77 loads it because only the low 16 bits
// are used. Destroying an applied cursor clears the class cursor.
TEST_F(CursorWindowTest, ResourceCursorsAreTheOnesTheGameRegisteredByNumber)
{
    EXPECT_EQ(manager->GetMouse()->LoadCursorResource(77), nullptr);
    IPT::RegisterCursorResource(77,
                                []
                                {
                                    IPT::CursorImage image;
                                    image.width = image.height = 2;
                                    image.pixels.assign(4, 0xFF00FF00u);
                                    return image;
                                });
    std::unique_ptr<IPT::MouseCursor> registered(manager->GetMouse()->LoadCursorResource(0x10000 + 77));
    ASSERT_NE(registered, nullptr) << "the low 16 bits name the resource";
    registered->Apply();
    EXPECT_NE(window->handle->ClassCursor(), nullptr);
    registered.reset();
    EXPECT_EQ(window->handle->ClassCursor(), nullptr) << "a destroyed cursor leaves the class";
}

// A missing file, a path leaving the data directory, and a non-cursor file named .ani each give no
// cursor and at least one error line. The capture is cleared per name.
TEST_F(CursorWindowTest, MissingOrEscapingNamesGiveNoCursorAndAReport)
{
    for (const char* name : {"Cursors/none", "../outside.cur", "Commands/GameCommands.xml.ani"})
    {
        capture.lines.clear();
        EXPECT_EQ(Load(name), nullptr) << name;
        EXPECT_FALSE(capture.lines.empty()) << name;
    }
}
} // namespace

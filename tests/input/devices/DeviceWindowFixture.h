/*
 * SetUp fixes the game time and a 320 by 200 screen before any manager exists. A test builds the
 * manager itself, then drives it with window messages through Send, queued SDL key events through
 * PushKey, and Frame. TearDown undoes this in reverse order and restores the saved screen.
 */
#pragma once

#include "core/SYS/Window.h"
#include "display/Screen.h"
#include "input/FakeDevices.h"
#include "input/Win32DeviceManager.h"
#include "platform/input/DirectInput.h"
#include "platform/window/Keys.h"
#include "support/LogCapture.h"
#include "support/OffscreenVideo.h"
#include "support/WindowEvents.h"

#include <gtest/gtest.h>
#include <memory>

// The application window on the offscreen driver and the process's device
// manager over it, on the SDL back end unless a test installs another.
class DeviceWindowTest : public testing::Test
{
protected:
    void SetUp() override
    {
        UseOffscreenVideo();
        window = std::make_unique<SYS_Window>(320, 200, "Device test", 0);
        ASSERT_NE(window->handle, nullptr) << SDL_GetError();
        ZephTest::SetGameTime(1000);
        // Display units equal to client pixels unless a test says otherwise.
        savedScreen = DPY::Screen;
        DPY::Screen.width = 320;
        DPY::Screen.height = 200;
    }

    void TearDown() override
    {
        IPT::DeviceManager::SetInstance(nullptr);
        manager.reset();
        window.reset();
        // Pending events are drained after the window is gone, so none reach the next test.
        DrainMessages();
        DPY::Screen = savedScreen;
    }

    IPT::Win32DeviceManager& BuildManager()
    {
        manager = std::make_unique<IPT::Win32DeviceManager>(window.get());
        IPT::DeviceManager::SetInstance(manager.get());
        return *manager;
    }

    int Send(uint32_t message, uint32_t wParam = 0, uint32_t lParam = 0)
    {
        return Win::SendMessage(window->handle, message, wParam, lParam);
    }

    // Runs the same read, update and end order as InputTest::Frame, with no engine step between.
    void Frame(uint32_t time)
    {
        ZephTest::SetGameTime(time);
        manager->ReadHardwareState();
        manager->Update();
        manager->EndFrame();
    }

    // The keycode comes from the scancode under the current keyboard layout.
    static void PushKey(SDL_Scancode scancode, bool down)
    {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.scancode = scancode;
        event.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
        SDL_PushEvent(&event);
    }

    ZephTest::LogCapture capture{SYS::Error | SYS::Warning};
    DPY_Screen savedScreen;
    std::unique_ptr<SYS_Window> window;
    std::unique_ptr<IPT::Win32DeviceManager> manager;
};

/*
 * Creates an application window on the offscreen video driver for each test and records each
 * activation signal it raises, as the active flag and the window handle. Tests drive the window
 * procedure directly through Send. TearDown replays the resuming messages, so a test that leaves
 * the window suspended still ends with the suspension count back at zero.
 */
#pragma once

#include "core/SYS/GlobalSignals.h"
#include "core/SYS/Window.h"
#include "platform/window/MessageQueue.h"
#include "support/OffscreenVideo.h"
#include "support/WindowEvents.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

// The application window on the offscreen driver, with the activation signal
// recorded; every suspension is undone afterwards.
class MainWindowTest : public testing::Test
{
protected:
    void SetUp() override
    {
        UseOffscreenVideo();
        mainWindow = std::make_unique<SYS_Window>(320, 200, "Main window test", 0);
        ASSERT_NE(mainWindow->handle, nullptr) << SDL_GetError();
        activation = SYS::ConnectOnActivate(
            [this](bool active, SYS::WindowHandle window)
            {
                activations.push_back(active);
                lastActivationWindow = window;
            });
        // Each test starts with no suspension in force, so any count asserted later comes only
        // from what that test sent.
        ASSERT_EQ(SYS::SuspensionCount, 0);
    }

    void TearDown() override
    {
        SYS::FollowFocus = true;
        // The resuming messages are sent whether or not the test suspended anything. Resumptions
        // past zero are ignored, so extra ones do no harm.
        for (uint32_t message : {Win::WM_EXITMENULOOP, Win::WM_EXITSIZEMOVE, Win::WM_SETFOCUS})
            Send(message);
        Send(Win::WM_ACTIVATE, Win::WA_ACTIVE);
        Send(Win::WM_SIZE, Win::SIZE_RESTORED);
        activation.disconnect();
        mainWindow.reset();
        DrainMessages();
        EXPECT_EQ(SYS::SuspensionCount, 0);
    }

    Win::Window* handle() const { return mainWindow->handle; }

    int Send(uint32_t message, uint32_t wParam = 0, uint32_t lParam = 0)
    {
        return Win::SendMessage(handle(), message, wParam, lParam);
    }

    void PushWindowEvent(SDL_WindowEventID id) { ::PushWindowEvent(*handle(), id); }

    std::unique_ptr<SYS_Window> mainWindow;
    boost::signals2::scoped_connection activation;
    std::vector<bool> activations;
    SYS::WindowHandle lastActivationWindow = nullptr;
};

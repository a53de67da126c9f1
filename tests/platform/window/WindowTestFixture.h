/*
 * Registers a window class with double clicks once per suite, after switching to the offscreen
 * video setup. Each test then gets a fresh 320 by 200 window at 10,20, with its creation messages
 * drained and no keyboard modifier held. The helpers push SDL window, mouse-button and key events
 * addressed to that window's SDL id. Ids reduces the messages a test reads back to their message
 * numbers, in order. SetUpTestSuite must run before any SetUp, because SetUp creates a window of
 * the class that SetUpTestSuite registers.
 */
#pragma once

#include "platform/window/MessageQueue.h"
#include "support/OffscreenVideo.h"
#include "support/WindowEvents.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

// One hidden window of a class with double clicks, and SDL events fed to it.
class WindowLayerTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Runs before StartVideo, so the video layer starts with the offscreen setup already in
        // place.
        UseOffscreenVideo();
        // An ASSERT in a static function only returns from this function. SDL's error text is
        // added to the failure message.
        ASSERT_TRUE(Win::StartVideo()) << SDL_GetError();
        Win::WindowClass windowClass;
        windowClass.name = "LayerTest";
        windowClass.style = Win::CS_DBLCLKS;
        // Registered once for the whole suite. Each SetUp creates its window by this class name.
        Win::RegisterClass(windowClass);
    }

    void SetUp() override
    {
        window = Win::CreateWindow("LayerTest", "Layer test", Win::WS_OVERLAPPEDWINDOW, 10, 20, 320, 200, nullptr);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        // Drains what creating the window queued, so that each test sees only the messages its own
        // pushed events produce.
        DrainMessages();
        // Clears SDL's modifier state left over from earlier tests, because PushKey puts modifiers
        // only into the event itself.
        SDL_SetModState(KMOD_NONE);
    }

    void TearDown() override
    {
        Win::DestroyWindow(window);
        // Drains what destruction queued, so that none of it reaches the next test.
        DrainMessages();
    }

    void PushWindowEvent(SDL_WindowEventID id, int data1 = 0, int data2 = 0)
    {
        ::PushWindowEvent(*window, id, data1, data2);
    }

    void PushButton(bool down, uint8_t button, uint8_t clicks, int x = 5, int y = 6)
    {
        // The default point 5,6 lies inside the window's 320 by 200 area.
        PushMouseButton(*window, down, button, clicks, x, y);
    }

    void PushKey(bool down, SDL_Scancode scancode, SDL_Keycode key, uint16_t modifiers = KMOD_NONE, bool repeat = false)
    {
        // Zero-initialised, so every field not set below, such as the timestamp, is zero.
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.windowID = window->Id();
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.repeat = repeat;
        event.key.keysym.scancode = scancode;
        event.key.keysym.sym = key;
        event.key.keysym.mod = modifiers;
        // SDL_PushEvent copies the event into SDL's queue, so the local may go out of scope
        // afterwards.
        SDL_PushEvent(&event);
    }

    // Keeps only each message's number, in arrival order, so that a test can compare a whole
    // sequence with one EXPECT_EQ.
    static std::vector<uint32_t> Ids(const std::vector<Win::Message>& messages)
    {
        std::vector<uint32_t> ids;
        for (const Win::Message& message : messages)
            ids.push_back(message.message);
        return ids;
    }

    // Null until SetUp creates the window; every push helper dereferences it.
    Win::Window* window = nullptr;
};

/*
 * Gives every GUI test the same fresh setup: an offscreen window with a recording display device,
 * the window handler singleton sized to it, a cleared quad recording, a Lua state, a capture of
 * error lines and an empty root container. SetUp builds these in dependency order and TearDown
 * takes them down in reverse. Widgets and their ties to Lua therefore go before the state that
 * holds their tables. Tests hang widgets under root with Add, watch signals into events through
 * Record and RecordXY, and drive Lua through Publish and Run.
 */
#pragma once

#include "Block.h"
#include "core/SYS/Window.h"
#include "display/Immediate2dQuad.h"
#include "display/NullDevice.h"
#include "gui/GUI/Container.h"
#include "gui/GUI/WindowHandler.h"
#include "platform/lua/LuaObject.h"
#include "platform/lua/LuaState.h"
#include "support/LogCapture.h"
#include "support/OffscreenVideo.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

// The window handler over the recording null device, a Lua state, the error
// lines of the test and a tree to build under `root`, deleted before the state.
class GuiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UseOffscreenVideo();
        window = std::make_unique<SYS_Window>(640, 480, "gui test", 0);
        // ASSERT ends SetUp here if the device cannot start, since nothing after it would have a
        // device to record on.
        ASSERT_TRUE(DPY::StartRecordingDevice(*window));
        handler = &GUI::WindowHandler::Instance();
        handler->Viewport = GUI::Rect{0, 0, 640, 480};
        quads = DPY::Immediate2dQuad::InstancePointer();
        // Drops quads left over from earlier tests, so each test sees only what it draws itself.
        quads->ClearRecording();
        lua = LuaPlus::LuaState::Create();
        errors = std::make_unique<ZephTest::LogCapture>(SYS::Error);
        root = new GUI::Container;
        root->Name = "root";
    }

    void TearDown() override
    {
        delete root;
        errors.reset();
        LuaPlus::LuaState::Destroy(lua);
        // The handler may hold more than one reference; releasing until the instance pointer is
        // null leaves no handler behind for the next test.
        while (GUI::WindowHandler::InstancePointer())
            GUI::WindowHandler::Release();
        DPY::StopRecordingDevice();
        window.reset();
    }

    template <class W = Block> W* Add(GUI::Container* parent, const std::string& name, GUI::Rect rect = {})
    {
        auto* widget = new W;
        widget->Name = name;
        widget->Rect = rect;
        // Inserting at the current child count appends, so siblings keep the order they were added
        // in.
        parent->AddChild(static_cast<unsigned>(parent->Children.size()), widget);
        return widget;
    }

    // Records each emission of the signal as "name:widget" in events.
    void Record(GUI::Widget* widget, const std::string& signal)
    {
        widget->ConnectSignal(SYS::Symbol(signal), [this, widget, signal](GUI::Widget* argument)
                              { events.push_back(widget->Name + ":" + signal + ":" + argument->Name); });
    }
    // Like Record, but for coordinate signals, noted as "name:signal:x,y".
    void RecordXY(GUI::Widget* widget, const std::string& signal)
    {
        widget->ConnectXYSignal(
            SYS::Symbol(signal), [this, widget, signal](GUI::Widget*, int x, int y)
            { events.push_back(widget->Name + ":" + signal + ":" + std::to_string(x) + "," + std::to_string(y)); });
    }

    // The error text of running code, empty on success.
    std::string Run(const std::string& code)
    {
        std::string error;
        lua->DoString(code.c_str(), &error);
        return error;
    }

    // The widget's new table as the global name.
    void Publish(GUI::Widget* widget, const std::string& name)
    {
        lua->GetGlobals().SetObject(name.c_str(), GUI::Widget::NewLuaObject(widget, lua));
    }

    std::unique_ptr<SYS_Window> window;
    GUI::WindowHandler* handler = nullptr;
    DPY::Immediate2dQuad* quads = nullptr;
    LuaPlus::LuaState* lua = nullptr;
    std::unique_ptr<ZephTest::LogCapture> errors;
    GUI::Container* root = nullptr;
    std::vector<std::string> events;
};

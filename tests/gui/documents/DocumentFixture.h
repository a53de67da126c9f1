#pragma once

#include "core/SYS/Window.h"
#include "core/XML/Platform.h"
#include "display/NullDevice.h"
#include "gui/GUI/Dialog.h"
#include "gui/GUI/DialogStack.h"
#include "gui/GUI/ParsedXML.h"
#include "gui/GUI/WindowHandler.h"
#include "input/CommandCategory.h"
#include "input/FakeDevices.h"
#include "input/KeyboardDevice.h"
#include "platform/lua/LuaState.h"
#include "support/LogCapture.h"
#include "support/OffscreenVideo.h"
#include "support/TemporaryDataFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>

// DirectInput scan codes the GUI's commands read.
constexpr int kEscape = 1;
constexpr int kTab = 15;
constexpr int kReturn = 28;
constexpr int kLeftControl = 29;
constexpr int kLeftShift = 42;
constexpr int kLeftAlt = 56;
constexpr int kSpace = 57;

// ".ui" documents in a data folder of their own, the window handler over fake input and the
// recording null device, and a Lua state the handler's roots register in. Frame runs one
// input frame with the GUI's part of the engine step in between.
class DocumentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UseOffscreenVideo();
        ASSERT_TRUE(XML::Initialize());
        window = std::make_unique<SYS_Window>(640, 480, "documents", 0);
        ASSERT_TRUE(DPY::StartRecordingDevice(*window));
        devices = std::make_unique<ZephTest::TestDeviceManager>(0);
        data = std::make_unique<ZephTest::TemporaryDataFolder>();
        handler = &GUI::WindowHandler::Instance();
        lua = LuaPlus::LuaState::Create();
        handler->LuaState = lua;
        handler->RegisterLuaTable(lua);
        errors = std::make_unique<ZephTest::LogCapture>(SYS::Error | SYS::Warning);
    }

    void TearDown() override
    {
        handler->Dialogs->PopAll();
        for (GUI::Dialog* dialog : dialogs)
            delete dialog;
        errors.reset();
        handler->LuaState = nullptr;
        GUI::WindowHandler::Release();
        LuaPlus::LuaState::Destroy(lua);
        data.reset();
        devices.reset();
        DPY::StopRecordingDevice();
        window.reset();
    }

    static void Write(const std::string& path, const std::string& text)
    {
        const std::filesystem::path file(path);
        if (file.has_parent_path())
            std::filesystem::create_directories(file.parent_path());
        std::ofstream(path) << text;
    }

    // A ".ui" document: version 5.0 around the body.
    static std::string Ui(const std::string& body, const std::string& version = "5.0")
    {
        return "<ui version='" + version + "'>" + body + "</ui>";
    }

    GUI::Dialog* NewDialog()
    {
        dialogs.push_back(new GUI::Dialog);
        return dialogs.back();
    }

    // One frame: the input read, the GUI's commands and the dialog stack, the input's end.
    void Frame()
    {
        IPT::DeviceManager* input = IPT::DeviceManager::Get();
        ZephTest::SetGameTime(++time);
        input->ReadHardwareState();
        handler->Commands->Update();
        handler->Dialogs->Update();
        input->Update();
        input->EndFrame();
    }

    // A key held for one frame, then released for one.
    void Press(std::initializer_list<int> keys)
    {
        for (int key : keys)
            devices->Keyboard().down[key] = true;
        Frame();
        for (int key : keys)
            devices->Keyboard().down[key] = false;
        Frame();
    }

    std::string Run(const std::string& code)
    {
        std::string error;
        lua->DoString(code.c_str(), &error);
        return error;
    }

    std::unique_ptr<SYS_Window> window;
    std::unique_ptr<ZephTest::TestDeviceManager> devices;
    std::unique_ptr<ZephTest::TemporaryDataFolder> data;
    GUI::WindowHandler* handler = nullptr;
    LuaPlus::LuaState* lua = nullptr;
    std::unique_ptr<ZephTest::LogCapture> errors;
    std::vector<GUI::Dialog*> dialogs;
    uint32_t time = 1000;
};

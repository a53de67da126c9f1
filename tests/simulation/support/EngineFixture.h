/*
 * Builds a whole engine per test in a fixed order: a private data folder holding copies of the
 * sample Commands and Interface folders, an offscreen window with the recording device, the GUI, a
 * 64x64 colour surface, XML, and a fake keyboard read through a Win32 device manager installed as
 * the global one. Only after all of that does Start create an Initializer and its engine, and
 * Start can be called again to restart with a configuration text. Frame moves game time on and
 * feeds key states through the device manager around each engine update. TearDown takes everything
 * down in roughly the reverse order, starting with the engine.
 */
#pragma once

#include "TestTraits.h"
#include "core/SYS/Window.h"
#include "core/XML/Platform.h"
#include "display/NullDevice.h"
#include "display/Surface.h"
#include "gui/GUI/WindowHandler.h"
#include "input/FakeDevices.h"
#include "input/Win32DeviceManager.h"
#include "platform/input/FakeInput.h"
#include "simulation/control/GlobalLua.h"
#include "support/LuaStateFixture.h"
#include "support/OffscreenVideo.h"
#include "support/TemporaryDataFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>

namespace SimTest
{
// DirectInput key codes.
constexpr int kP = 0x19, k1 = 0x02, k3 = 0x04, kLeftControl = 0x1D;

// The test traits' engine started in the sample data folder, on the recording null device, with
// the GUI and a fake keyboard; the journal holds what its start-up did.
class EngineTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A data folder of the test's own with the sample commands and interface.
        folder_ = std::make_unique<ZephTest::TemporaryDataFolder>();
        // The folders are copied to relative paths, so they land in the current directory.
        for (const char* part : {"Commands", "Interface"})
            std::filesystem::copy(std::filesystem::path(ZEPH_DATA) / part, part,
                                  std::filesystem::copy_options::recursive);
        UseOffscreenVideo();
        window_ = std::make_unique<SYS_Window>(640, 480, "simulation test", 0);
        ASSERT_TRUE(DPY::StartRecordingDevice(*window_));
        GUI::WindowHandler::Instance();
        colour_ = std::make_unique<DPY_Surface>();
        // This 64x64 surface becomes the engine's only colour target each time Start runs.
        ASSERT_TRUE(colour_->Create(0, 64, 64, 0, DPY_SurfaceApi::kTextureTarget));
        ASSERT_TRUE(XML::Initialize());
        keyboard_ = backEnd_.AddKeyboard("Keyboard");
        devices_ = std::make_unique<IPT::Win32DeviceManager>(nullptr);
        // The manager is installed globally before Start, so the engine reads input through it.
        IPT::DeviceManager::SetInstance(devices_.get());
        Start("");
    }

    // A new initializer on the configuration text, and its engine set up.
    void Start(const std::string& configuration)
    {
        // A restart destroys the old engine before its initializer, and clears the journal so it
        // records only this start-up.
        engine.reset();
        initializer.reset();
        journal.clear();
        initializer = std::make_unique<Initializer>();
        // The global Lua state is pointed at the new initializer's state, since the previous one
        // is gone.
        LSD::SetGlobalLuaState(initializer->LuaState());
        initializer->SetDefaultGamePaths();
        initializer->Settings().shadowMapSize = 256;
        GAF::SurfaceDescription colour;
        colour.surface = colour_.get();
        initializer->Settings().surfaces = {colour};
        // The configuration is written to test.cfg only when text is given, so an empty string
        // keeps the default paths and settings.
        if (!configuration.empty())
        {
            std::ofstream("test.cfg") << configuration;
            ASSERT_TRUE(initializer->Configuration().Open("test.cfg"));
        }
        // CreateGameEngine's result is cast to Engine, and the fixture takes ownership of it.
        engine.reset(static_cast<Engine*>(initializer->CreateGameEngine()));
        ASSERT_NE(engine, nullptr);
        engine->SetUp();
    }

    void TearDown() override
    {
        engine.reset();
        initializer.reset();
        LSD::SetGlobalLuaState(nullptr);
        IPT::DeviceManager::SetInstance(nullptr);
        devices_.reset();
        // Release is called until no instance remains, however many times the handler was taken.
        while (GUI::WindowHandler::InstancePointer())
            GUI::WindowHandler::Release();
        colour_.reset();
        DPY::StopRecordingDevice();
        window_.reset();
        folder_.reset();
    }

    // One frame with these keys down.
    void Frame(std::initializer_list<int> keys = {})
    {
        // Game time starts at 1000 and advances by 20 each frame.
        time_ += 20;
        ZephTest::SetGameTime(time_);
        // Every key is cleared first, so keys are held only for the frame that names them.
        std::fill(keyboard_->state.begin(), keyboard_->state.end(), 0);
        for (int key : keys)
            keyboard_->state[key] = 0x80;
        // Hardware state is read before the engine update, and the devices' update and end of
        // frame come after it, so the engine sees this frame's keys.
        devices_->ReadHardwareState();
        engine->Update();
        devices_->Update();
        devices_->EndFrame();
    }

    std::string Lua(const std::string& code) { return ZephTest::RunLua(initializer->LuaState(), code); }

    // The device calls of that name so far.
    static size_t DeviceCalls(const std::string& name)
    {
        size_t count = 0;
        // The count covers every call with that name in the recording device's log since it
        // started, not just the current frame.
        for (const GPU::Call& call : DPY_Api::InstancePointer()->Object()->Log())
            count += call.name == name;
        return count;
    }

    std::unique_ptr<Initializer> initializer;
    std::unique_ptr<Engine> engine;

private:
    std::unique_ptr<ZephTest::TemporaryDataFolder> folder_;
    std::unique_ptr<SYS_Window> window_;
    // The main render target's colour surface.
    std::unique_ptr<DPY_Surface> colour_;
    // backEnd_ is declared before installed_ so it exists when it is installed, and installed_ is
    // destroyed before it.
    DI::FakeBackEnd backEnd_;
    DI::ScopedBackEnd installed_{backEnd_};
    std::shared_ptr<DI::FakeDeviceData> keyboard_;
    std::unique_ptr<IPT::Win32DeviceManager> devices_;
    uint32_t time_ = 1000;
};
} // namespace SimTest

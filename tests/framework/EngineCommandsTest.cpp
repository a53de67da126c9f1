// The engine's commands over a fake keyboard: "COMMON" from the sample game's
// command file, the built-in "Debug" category, reloading and "GetCommands".
#include "GameFrameworkFixture.h"
#include "core/XML/Platform.h"
#include "input/Command.h"
#include "input/CommandCategory.h"
#include "input/FakeDevices.h"
#include "input/Win32DeviceManager.h"
#include "platform/input/FakeInput.h"
#include "support/LogCapture.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

namespace
{
namespace fs = std::filesystem;
using GafTest::EvalLua;
using GafTest::RunLua;

// DirectInput key codes.
constexpr int kQ = 0x10, kTab = 0x0F, kPrintScreen = 0xB7, kLeftControl = 0x1D, kF2 = 0x3C;

// The fixture runs from ZEPH_DATA so that the sample game's command file is found. A fake keyboard
// on a fake back end feeds a Win32DeviceManager, and that manager is installed as the instance
// before the engine is built.
class EngineCommandsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The path is restored in TearDown. Some tests move the working directory again to the
        // input fixtures.
        previous_ = fs::current_path();
        fs::current_path(ZEPH_DATA);
        ASSERT_TRUE(XML::Initialize());
        keyboard_ = backEnd_.AddKeyboard("Keyboard");
        devices_ = std::make_unique<IPT::Win32DeviceManager>(nullptr);
        // TearDown undoes these steps in reverse: it resets the engine, then clears the instance
        // pointer, then destroys the manager it pointed at.
        IPT::DeviceManager::SetInstance(devices_.get());
        lua_ = initializer_.LuaState();
        // The "Commands" game path names the folder the command file is read from. Tests repoint
        // it before calling ReloadCommands.
        initializer_.GamePath("Commands") = "Commands";
        engine_ = std::make_unique<GafTest::RecordingEngine>(initializer_, &menus_, journal_);
        engine_->SetUp();
    }
    void TearDown() override
    {
        engine_.reset();
        IPT::DeviceManager::SetInstance(nullptr);
        devices_.reset();
        fs::current_path(previous_);
    }

    // One frame with these keys down; the check runs after the engine's step,
    // while the frame's commands still answer.
    template <class Check> void Frame(std::initializer_list<int> keys, Check check)
    {
        // Each frame is 20 ms later than the one before, starting from 1000.
        time_ += 20;
        ZephTest::SetGameTime(time_);
        // The whole key state is cleared, so only the listed keys are down. In DirectInput key
        // state, 0x80 marks a key as pressed.
        std::fill(keyboard_->state.begin(), keyboard_->state.end(), 0);
        for (int key : keys)
            keyboard_->state[key] = 0x80;
        // The engine's step comes between reading the hardware and the devices' Update and
        // EndFrame. The check runs in that gap.
        devices_->ReadHardwareState();
        engine_->Update();
        check();
        devices_->Update();
        devices_->EndFrame();
    }
    void Frame(std::initializer_list<int> keys)
    {
        Frame(keys, [] {});
    }

    bool Triggered(IPT::CommandCategory* category, const char* name)
    {
        // at() throws if the category has no command of that name, so a misspelt name fails the
        // test instead of dereferencing nothing.
        return category->binaryCommands.at(name)->IsTriggered();
    }

    ZephTest::LogCapture capture_{SYS::Error};
    fs::path previous_;
    DI::FakeBackEnd backEnd_;
    // This is declared after backEnd_, so it installs that back end only once it exists, and it is
    // destroyed before it.
    DI::ScopedBackEnd installed_{backEnd_};
    std::shared_ptr<DI::FakeDeviceData> keyboard_;
    std::unique_ptr<IPT::Win32DeviceManager> devices_;
    GafTest::Journal journal_;
    GafTest::TestInitializer initializer_;
    LuaPlus::LuaState* lua_ = nullptr;
    GafTest::RecordingMenus menus_{journal_};
    std::unique_ptr<GafTest::RecordingEngine> engine_;
    uint32_t time_ = 1000;
};

TEST_F(EngineCommandsTest, TheCommandFileBindsTheTenCommonCommands)
{
    ASSERT_NE(engine_->commonCategory, nullptr);
    EXPECT_EQ(engine_->commonCategory->GetName(), "COMMON");
    // An unbound command is left as the shared Default command (see the missing-file test). So
    // each of the ten must be both non-null and different from Default.
    for (IPT::BinaryCommand* command :
         {engine_->checkMemory, engine_->clipMouse, engine_->displayFps, engine_->displayLogs,
          engine_->displayMouseInfos, engine_->displayProfiler, engine_->displayVersion, engine_->reloadCommands,
          engine_->reloadAllTextures, engine_->switchRunInBackground})
    {
        ASSERT_NE(command, nullptr);
        EXPECT_NE(command, &IPT::BinaryCommand::Default()) << command->GetName();
    }
    EXPECT_EQ(engine_->GetCommandManager().GetBinaryCommands().count("Quit"), 1u)
        << "the engine's own manager holds them";
    EXPECT_TRUE(capture_.lines.empty()) << capture_.lines.front();
}

TEST_F(EngineCommandsTest, CommonCommandsFireFromTheirKeysInTheEngineStep)
{
    Frame({kF2}, [this] { EXPECT_TRUE(engine_->displayFps->IsTriggered()); });
    // F2 stays down in the second frame; only the frame where it goes down triggers.
    Frame({kF2}, [this] { EXPECT_FALSE(engine_->displayFps->IsTriggered()) << "pressed, not held"; });
    Frame({kQ});
    EXPECT_FALSE(engine_->MustExit()) << "Q alone is no quit";
    // Control goes down a frame earlier, so Q is the key that becomes pressed in the last frame.
    Frame({kLeftControl});
    Frame({kLeftControl, kQ});
    EXPECT_TRUE(engine_->MustExit()) << "the Lua of \"Quit\" ran";
}

TEST_F(EngineCommandsTest, TheDebugCategoryIsBuiltInAndUpdatedEveryFrame)
{
    IPT::CommandCategory* debug = engine_->GetDebugCategory();
    ASSERT_NE(debug, nullptr);
    EXPECT_EQ(debug->GetName(), "Debug");
    Frame({kTab}, [&] { EXPECT_FALSE(Triggered(debug, "SwitchBugReport")) << "without CTRL"; });
    // An empty frame releases Tab, so that the next Tab counts as a new press.
    Frame({});
    Frame({kLeftControl, kTab}, [&] { EXPECT_TRUE(Triggered(debug, "SwitchBugReport")); });
    Frame({kLeftControl, kPrintScreen}, [&] { EXPECT_TRUE(Triggered(debug, "ScreenShot")) << "any modifier"; });
}

TEST_F(EngineCommandsTest, ReloadingReadsTheFileAgainAndKeepsTheCommandsWorking)
{
    // RunLua returns an empty string when the script ran without error.
    ASSERT_EQ(RunLua(lua_, "GameEngine:ReloadCommands()"), "");
    ASSERT_NE(engine_->commonCategory, nullptr);
    EXPECT_NE(engine_->displayFps, &IPT::BinaryCommand::Default());
    Frame({kLeftControl, kQ});
    EXPECT_TRUE(engine_->MustExit());
}

TEST_F(EngineCommandsTest, AReloadAskedForByACommonCommandWaitsForTheEndOfTheUpdate)
{
    // The ReloadingCommands file binds Ctrl+F7 to a command whose Lua reloads the commands and
    // counts each reload in the global "reloads".
    fs::current_path(ZEPH_FIXTURES "/input");
    initializer_.GamePath("Commands") = "ReloadingCommands";
    engine_->ReloadCommands();
    ASSERT_NE(engine_->reloadCommands, &IPT::BinaryCommand::Default());
    constexpr int kF7 = 0x41;
    Frame({kLeftControl, kF7});
    // A second press gives a second count. This shows the reload done during the update left a
    // working, newly bound command.
    EXPECT_EQ(EvalLua(lua_, "reloads"), "1");
    ASSERT_NE(engine_->commonCategory, nullptr);
    EXPECT_NE(engine_->reloadCommands, &IPT::BinaryCommand::Default()) << "bound again from the new reading";
    Frame({kLeftControl, kF7});
    EXPECT_EQ(EvalLua(lua_, "reloads"), "2");
}

TEST_F(EngineCommandsTest, AReloadAskedForWhileTheFileIsReadIsRefusedOnce)
{
    fs::current_path(ZEPH_FIXTURES "/input");
    initializer_.GamePath("Commands") = "ReentrantCommands";
    // The log is cleared so that the only error captured is the refusal.
    capture_.lines.clear();
    engine_->ReloadCommands();
    // "reentries" counts the script's own requests to reload while it is being read.
    EXPECT_EQ(EvalLua(lua_, "reentries"), "1");
    ASSERT_EQ(capture_.lines.size(), 1u);
    EXPECT_NE(capture_.lines[0].find("a reload asked during the reload of the commands is refused"), std::string::npos)
        << capture_.lines[0];
    Frame({kLeftControl, kQ});
    EXPECT_TRUE(engine_->MustExit()) << "the commands read are bound";
    // The next reload runs the file's script again, each asking in vain.
    engine_->ReloadCommands();
    EXPECT_EQ(EvalLua(lua_, "reentries"), "3");
}

TEST_F(EngineCommandsTest, AMissingCommandFileLeavesEveryCommandTheDefaultOne)
{
    // No such folder exists. The category is still created, but every command stays Default, so
    // Ctrl+Q no longer exits.
    initializer_.GamePath("Commands") = "NoSuchFolder";
    engine_->ReloadCommands();
    ASSERT_NE(engine_->commonCategory, nullptr);
    EXPECT_EQ(engine_->displayFps, &IPT::BinaryCommand::Default());
    EXPECT_FALSE(capture_.lines.empty()) << "the missing file is reported";
    Frame({kLeftControl, kQ});
    EXPECT_FALSE(engine_->MustExit());
}

TEST_F(EngineCommandsTest, GetCommandsGivesTheCommonCategorysLuaMethods)
{
    // Seen from Lua, GetCommands returns the COMMON category as a table carrying its methods.
    EXPECT_EQ(EvalLua(lua_, "type(GameEngine:GetCommands())"), "table");
    EXPECT_EQ(EvalLua(lua_, "GameEngine:GetCommands():GetName()"), "COMMON");
    EXPECT_EQ(EvalLua(lua_, "type(GameEngine:GetCommands().CreateKeyCmdPressed)"), "function");
}
} // namespace

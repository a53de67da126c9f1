/*
 * Tests the Lua bindings of the game framework: the Settings table against the initializer's start
 * settings, and, once an engine is set up, the global helpers, the PHY and GameEngine tables and
 * the menus. Scripts run through RunLua, which gives an empty string on success and the error text
 * otherwise, and results come back as strings through EvalLua. EngineScriptsTest adds a
 * RecordingEngine, and its journal shows which Menus overrides a Lua call reached.
 */
#include "GameFrameworkFixture.h"
#include "core/SYS/ErrorBox.h"
#include "framework/Application.h"
#include "platform/lua/LuaState.h"
#include "support/LogCapture.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>

namespace
{
using GafTest::EvalLua;
using GafTest::Journal;
using GafTest::RunLua;

class GameScriptsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        lua_ = initializer_.LuaState();
        ASSERT_NE(lua_, nullptr);
        // RegisterLuaSettings makes the Settings table that every test in this file calls.
        initializer_.RegisterLuaSettings();
    }

    GafTest::TestInitializer initializer_;
    LuaPlus::LuaState* lua_ = nullptr;
};

TEST_F(GameScriptsTest, SettingsChangeTheStartSettings)
{
    // With an explicit size, the video mode index becomes -1, and a last argument of 0 is stored
    // as a multisample count of 1.
    ASSERT_EQ(RunLua(lua_, "Settings:SetScreenParameters(false, 800, 600, 0)"), "");
    const GAF::StartSettings& settings = initializer_.Settings();
    EXPECT_FALSE(settings.fullScreen);
    EXPECT_EQ(settings.width, 800u);
    EXPECT_EQ(settings.height, 600u);
    EXPECT_EQ(settings.videoModeIndex, -1);
    EXPECT_EQ(settings.multisampleCount, 1u);
    EXPECT_EQ(EvalLua(lua_, "Settings:IsFullScreen()"), "false");

    RunLua(lua_, "Settings:SetScreenNbrMultisamples(4) Settings:SetFilteringLevel(3)");
    EXPECT_EQ(EvalLua(lua_, "Settings:GetScreenNbrMultisamples()"), "4");
    EXPECT_EQ(EvalLua(lua_, "Settings:GetFilteringLevel()"), "3");
    // Setting a filtering level does not change the supported count, which reads 0 in this
    // fixture.
    EXPECT_EQ(EvalLua(lua_, "Settings:GetNbrSupportedFilteringLevels()"), "0");

    RunLua(lua_, "Settings:SetGeneralVolume(0.5) Settings:SetMusicVolume(0.25) Settings:SetSoundVolume(0)");
    EXPECT_EQ(settings.generalVolume, 0.5f);
    EXPECT_EQ(settings.musicVolume, 0.25f);
    EXPECT_EQ(settings.soundVolume, 0.0f);
}

TEST_F(GameScriptsTest, ShadowMapSizeZeroSwitchesShadowsOffAndKeepsTheSize)
{
    RunLua(lua_, "Settings:SetShadowMapSize(1024)");
    EXPECT_TRUE(initializer_.Settings().shadowsEnabled);
    // Size 0 turns shadows off, but GetShadowMapSize still gives the last nonzero size, 1024.
    RunLua(lua_, "Settings:SetShadowMapSize(0)");
    EXPECT_FALSE(initializer_.Settings().shadowsEnabled);
    EXPECT_EQ(EvalLua(lua_, "Settings:GetShadowMapSize()"), "1024");
}

TEST_F(GameScriptsTest, VideoModeListKeepsEachLargeSizeOnceAtItsHighestDepth)
{
    initializer_.BuildVideoModeList({{800, 600, 8, 32, 60}});
    EXPECT_EQ(EvalLua(lua_, "#Settings:GetVideoModeList()"), "0") << "only sizes from 1024 x 768";
    // Trace: 800 x 600 is dropped; 1024 x 768 appears at depths 16 and 32 and keeps 32; 1280 x
    // 1024 appears at 24 and 32 and keeps 32. That leaves two entries, numbered from 1 in
    // ascending size.
    initializer_.BuildVideoModeList({{800, 600, 8, 32, 60},
                                     {1024, 768, 5, 16, 60},
                                     {1280, 1024, 8, 24, 60},
                                     {1024, 768, 8, 32, 60},
                                     {1280, 1024, 8, 32, 75}});
    ASSERT_EQ(RunLua(lua_, "modes = Settings:GetVideoModeList()"), "");
    EXPECT_EQ(EvalLua(lua_, "#modes"), "2");
    EXPECT_EQ(EvalLua(lua_, "modes[1].i .. ' ' .. modes[1].w .. 'x' .. modes[1].h .. 'x' .. modes[1].bpp"),
              "1 1024x768x32");
    EXPECT_EQ(EvalLua(lua_, "modes[2].i .. ' ' .. modes[2].w .. 'x' .. modes[2].h .. 'x' .. modes[2].bpp"),
              "2 1280x1024x32");
}

TEST_F(GameScriptsTest, WrongArgumentsRaiseBadArgument)
{
    // Each call has one argument of the wrong type or one missing: a string level, a number for
    // the full-screen flag, no multisample count, no size, and a boolean volume.
    for (const char* call : {"Settings:SetFilteringLevel('3')", "Settings:SetScreenParameters(1, 800, 600, 1)",
                             "Settings:SetScreenParameters(true, 800, 600)", "Settings:SetShadowMapSize()",
                             "Settings:SetMusicVolume(true)"})
    {
        EXPECT_NE(RunLua(lua_, call).find("bad argument"), std::string::npos) << call;
    }
    // fullScreen keeps its default of true, so the failed SetScreenParameters calls changed
    // nothing.
    EXPECT_TRUE(initializer_.Settings().fullScreen);
}

class EngineScriptsTest : public GameScriptsTest
{
protected:
    void SetUp() override
    {
        GameScriptsTest::SetUp();
        // The tests below depend on engine_.SetUp having made the GameEngine and PHY tables and
        // the global helpers.
        engine_.SetUp();
    }

    // Declared before menus_ and engine_, so the journal is built before the recorders that
    // reference it and destroyed after them.
    Journal journal_;
    GafTest::RecordingMenus menus_{journal_};
    GafTest::RecordingEngine engine_{initializer_, &menus_, journal_};
};

TEST_F(EngineScriptsTest, GlobalsCheckTheirArguments)
{
    EXPECT_EQ(EvalLua(lua_, "__release"), "true");
    EXPECT_EQ(EvalLua(lua_, "gettext('Loading...')"), "Loading...");
    // print accepts a string and returns nothing, but raises bad argument for a number, just as
    // gettext does with no argument.
    EXPECT_EQ(RunLua(lua_, "print('discarded')"), "");
    EXPECT_NE(RunLua(lua_, "print(3)").find("bad argument"), std::string::npos);
    EXPECT_NE(RunLua(lua_, "gettext()").find("bad argument"), std::string::npos);
    EXPECT_EQ(RunLua(lua_, "gccollect()"), "");
}

TEST_F(EngineScriptsTest, TheEngineRegistersThePhysicsTable)
{
    EXPECT_EQ(EvalLua(lua_, "type(PHY.Compute)"), "function");
    EXPECT_EQ(RunLua(lua_, "PHY:SetSolverActive(true) PHY:CollideWorld() PHY:Compute() PHY:ClearAllCollisions()"), "");
    EXPECT_NE(RunLua(lua_, "PHY:SetGravity('down')").find("bad argument"), std::string::npos);
}

TEST_F(EngineScriptsTest, DumpStringGivesLuaTextWithWindowsLineEnds)
{
    // A nil value dumps to an empty string.
    EXPECT_EQ(EvalLua(lua_, "dumpString(nil, 'nothing')"), "");
    ASSERT_EQ(RunLua(lua_, "text = dumpString({b = 1, a = 'x'}, 'settings')"), "");
    const std::string text = EvalLua(lua_, "text");
    EXPECT_NE(text.find("settings"), std::string::npos);
    // The first a comes before the first b, which is how the test sees the keys written in sorted
    // order.
    EXPECT_LT(text.find("a"), text.find("b"));
    EXPECT_NE(text.find("\r\n"), std::string::npos);
    // The Lua pattern looks for a newline with no carriage return before it; nil means every line
    // ends in CRLF.
    EXPECT_EQ(EvalLua(lua_, "text:find('[^\\r]\\n')"), "nil");
    EXPECT_NE(text.back(), '\n');
    EXPECT_NE(RunLua(lua_, "dumpString({}, 3)").find("bad argument"), std::string::npos);

    // A dump past its bound is cut there and reported.
    ZephTest::LogCapture capture(SYS::Error);
    // 50000 strings of 100 bytes make 5000000 bytes before any quoting, which is past the
    // 4194304-byte bound in the log line. So the text lands between 4000000 and 4400000, and
    // exactly one Error line is logged.
    ASSERT_EQ(RunLua(lua_, "big = {} for i = 1, 50000 do big[i] = string.rep('x', 100) end "
                           "text = dumpString(big, 'big')"),
              "");
    EXPECT_EQ(EvalLua(lua_, "#text > 4000000 and #text < 4400000"), "true");
    ASSERT_EQ(capture.lines.size(), 1u);
    EXPECT_NE(capture.lines[0].find("dumpString: the dump of 'big' passed 4194304 bytes and was cut there"),
              std::string::npos)
        << capture.lines[0];
}

TEST_F(EngineScriptsTest, EffectPassLimitIsTruncatedAndNeverGoesBelowZero)
{
    // 2.7 is truncated to 2; decreasing from 0 stays at 0, and increasing from there gives 1.
    RunLua(lua_, "GameEngine:SetNbrMaxFxPasses(2.7)");
    EXPECT_EQ(GAF::MaxEffectPasses(), 2u);
    RunLua(lua_, "GameEngine:SetNbrMaxFxPasses(0) GameEngine:DecreaseNbrMaxFxPasses()");
    EXPECT_EQ(GAF::MaxEffectPasses(), 0u);
    RunLua(lua_, "GameEngine:IncreaseNbrMaxFxPasses()");
    EXPECT_EQ(GAF::MaxEffectPasses(), 1u);
    EXPECT_NE(RunLua(lua_, "GameEngine:SetNbrMaxFxPasses('2')").find("bad argument"), std::string::npos);
    // MaxEffectPasses is a free function, so the limit outlives the fixture; the test leaves it at
    // 0.
    RunLua(lua_, "GameEngine:SetNbrMaxFxPasses(0)");
}

TEST_F(EngineScriptsTest, EngineTableReachesTheEngine)
{
    EXPECT_EQ(EvalLua(lua_, "GameEngine:IsInPause()"), "false");
    EXPECT_EQ(EvalLua(lua_, "GameEngine:GetBugReport()"), "nil");
    EXPECT_EQ(EvalLua(lua_, "GameEngine:GetMusicSource()"), "nil");
    EXPECT_EQ(EvalLua(lua_, "GameEngine:GetCurrentTime()"), "0");
    EXPECT_EQ(EvalLua(lua_, "type(GameEngine:GetAccurateTime())"), "number");
    EXPECT_NE(RunLua(lua_, "GameEngine:TakeScreenshot(1)").find("bad argument"), std::string::npos);
    EXPECT_FALSE(engine_.MustExit());
    // SetMustExit from Lua sets the flag that the engine's MustExit reports.
    ASSERT_EQ(RunLua(lua_, "GameEngine:SetMustExit()"), "");
    EXPECT_TRUE(engine_.MustExit());
}

TEST_F(EngineScriptsTest, ScreenshotWithoutADisplayWritesNoFileButKeepsTheName)
{
    ASSERT_EQ(RunLua(lua_, "GameEngine:TakeScreenshot('shot.png')"), "");
    EXPECT_EQ(engine_.LastScreenshotName(), "shot.png");
    // No file appears in the working folder, yet the requested name is still remembered.
    EXPECT_FALSE(std::ifstream("shot.png").good());
}

TEST_F(EngineScriptsTest, UnreachableScreenshotFolderGivesNoNameAndABoxOnlyWhenBoxesAreEnabled)
{
    // A folder above the working folder, which GenerateScreenshotFilename cannot use, so it
    // returns an empty name.
    initializer_.Settings().screenshotFolder = "../outside";
    // Without a display the box goes to standard error, where the test reads it.
    const std::string savedDriver = std::getenv("SDL_VIDEODRIVER") ? std::getenv("SDL_VIDEODRIVER") : "";
    // The earlier value of the variable is saved above and restored at the end, so other tests
    // keep their own setting.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    for (const bool enabled : {false, true})
    {
        // The switch decides whether the error text reaches standard error; it is process-wide, so
        // it is set back to false after the loop.
        SYS::Switches.messageBoxesEnabled = enabled;
        testing::internal::CaptureStderr();
        EXPECT_EQ(EvalLua(lua_, "GameEngine:GenerateScreenshotFilename()"), "");
        ASSERT_EQ(RunLua(lua_, "GameEngine:TakeScreenshot('')"), "");
        const std::string shown = testing::internal::GetCapturedStderr();
        // The message is expected exactly when boxes are enabled, and never otherwise.
        EXPECT_EQ(shown.find("Screenshot Error: Could not access screenshot directory:\n../outside\n") !=
                      std::string::npos,
                  enabled);
    }
    EXPECT_EQ(engine_.LastScreenshotName(), "");
    SYS::Switches.messageBoxesEnabled = false;
    if (savedDriver.empty())
        unsetenv("SDL_VIDEODRIVER");
    else
        setenv("SDL_VIDEODRIVER", savedDriver.c_str(), 1);
}

TEST_F(EngineScriptsTest, MenuMethodsReachTheDerivedMenus)
{
    // The test makes the global Menus table itself and lets the menus register their methods into
    // it.
    menus_.RegisterLuaMethods(initializer_.LuaState()->GetGlobals().CreateTable("Menus"));
    EXPECT_EQ(EvalLua(lua_, "Menus:PushMenu('Options')"), "true");
    RunLua(lua_, "Menus:ToggleMenu('Exit') Menus:SetMenu('Main') Menus:PopMenu()");
    // Each Lua call reached the matching RecordingMenus override, in order.
    EXPECT_EQ(journal_, (Journal{"Menus.Push Options", "Menus.Toggle Exit", "Menus.Set Main", "Menus.Pop"}));
    EXPECT_NE(RunLua(lua_, "Menus:PushMenu(3)").find("bad argument"), std::string::npos);
    // The bad argument is raised before any override runs, so no fifth entry is added.
    EXPECT_EQ(journal_.size(), 4u);
}
} // namespace

/*
 * Tests how the initializer builds its start settings from layers: built-in defaults, the zeph.cfg
 * configuration, the load-profile.lua profile, the configuration's CommandLine text and the real
 * command line. It also covers what the initializer derives from these: the home folder, render
 * surfaces, texture reduction, language, XML transforms and shadow options. StartSettingsTest
 * drives the layers directly through Layer. ConfigurationTest runs each test in a fresh temporary
 * folder made current, so the initializer reads the files Write puts there. Failures are checked
 * through the captured Error log, standard error or both.
 */
#include "GameFrameworkFixture.h"
#include "core/SYS/Paths.h"
#include "core/SYS/SystemStartup.h"
#include "core/XML/Platform.h"
#include "display/TextureHandler.h"
#include "framework/CommandLineOptions.h"
#include "platform/lua/LuaState.h"
#include "support/LogCapture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <libintl.h>
#include <optional>
#include <utility>
#include <vector>

namespace
{
using GafTest::RunLua;

class StartSettingsTest : public testing::Test
{
protected:
    // Registers the Settings table so the profile text given to Layer can call it.
    void SetUp() override { initializer_.RegisterLuaSettings(); }

    // The layers after the configuration: the profile, the configuration's
    // "CommandLine" text, then the real command line.
    const GAF::StartSettings& Layer(const std::string& profile, const std::string& configured, const std::string& real)
    {
        // The profile runs first, so any option parsed after it can override it.
        EXPECT_EQ(RunLua(initializer_.LuaState(), profile), "");
        GAF::CommandLineOptions& options = initializer_.CommandLine();
        // The configured text gets a quoted program name in front, matching the real command line,
        // whose first word is also the program name.
        if (!configured.empty())
            options.ParseString("\"zeph\" " + configured);
        // The configured text is parsed before the real line, yet the test below shows its --width
        // 800 beating the real --width 1280; both go into one options object, applied once.
        options.ParseString(real);
        initializer_.ApplyOptions(options.Variables());
        return initializer_.Settings();
    }

    GafTest::TestInitializer initializer_;
};

TEST_F(StartSettingsTest, DefaultsStandWhenNothingIsGiven)
{
    // An empty profile with no options leaves full screen, width 0 and video mode index 0.
    const GAF::StartSettings& settings = Layer("", "", "zeph");
    EXPECT_TRUE(settings.fullScreen);
    EXPECT_EQ(settings.width, 0u);
    EXPECT_EQ(settings.videoModeIndex, 0);
    EXPECT_EQ(settings.multisampleCount, 1u);
    EXPECT_EQ(settings.maxClockStep, 66u);
    EXPECT_EQ(settings.logMask, 30u);
    EXPECT_EQ(settings.effectPoolSize, 1000u);
    EXPECT_TRUE(settings.musicOn);
    EXPECT_FALSE(settings.preloading);
    EXPECT_EQ(settings.fileList, "filelist.xml");
}

TEST_F(StartSettingsTest, ConfiguredCommandLineWinsOverTheRealOneAndBothOverTheProfile)
{
    // Trace: width is the configured 800; height appears only on the real line, giving 1024; an
    // explicit size sets the mode index to -1; --msaa 0 gives a count of 1, replacing the
    // profile's 2; --nomusic turns music off.
    const GAF::StartSettings& settings =
        Layer("Settings:SetScreenParameters(true, 640, 480, 2)", "--width 800 --window --nomusic",
              "zeph --width 1280 --height 1024 --fullscreen --msaa 0 --lang C");
    EXPECT_EQ(settings.width, 800u);
    EXPECT_EQ(settings.height, 1024u);
    EXPECT_EQ(settings.videoModeIndex, -1);
    EXPECT_TRUE(settings.fullScreen); // "fullscreen" applies after "window"
    EXPECT_FALSE(settings.musicOn);
    EXPECT_EQ(settings.multisampleCount, 1u);
    EXPECT_EQ(settings.language, "C");
}

TEST_F(StartSettingsTest, ProfileStandsWhereNoCommandLineSaysOtherwise)
{
    // With only the profile given, its false, 640 and 4 all stand.
    const GAF::StartSettings& settings = Layer("Settings:SetScreenParameters(false, 640, 480, 4)", "", "zeph");
    EXPECT_FALSE(settings.fullScreen);
    EXPECT_EQ(settings.width, 640u);
    EXPECT_EQ(settings.multisampleCount, 4u);
}

TEST_F(StartSettingsTest, PreloadingFollowsTheGameDefaultUnlessAnOptionSaysOtherwise)
{
    initializer_.Settings().preloadingByDefault = true;
    EXPECT_TRUE(Layer("", "", "zeph").preloading);
    // With both flags present the result is false, so --nopreloading wins over --forcepreloading.
    EXPECT_FALSE(Layer("", "", "zeph --nopreloading --forcepreloading").preloading);
}

TEST_F(StartSettingsTest, ABadCommandLineIsIgnoredWholeAndTheOtherStillApplies)
{
    // The configured line fails on abc, so its --nosound is dropped as well and sound stays on,
    // while the real line still gives height 720 and no shaders.
    const GAF::StartSettings& settings = Layer("", "--width abc --nosound", "zeph --height 720 --noshaders");
    EXPECT_EQ(settings.width, 0u);
    EXPECT_TRUE(settings.soundOn);
    EXPECT_EQ(settings.height, 720u);
    EXPECT_TRUE(settings.noShaders);
}
} // namespace

namespace
{
// A data folder of its own, made current for the test.
class ConfigurationTest : public testing::Test
{
protected:
    void SetUp() override
    {
        SYS::Initialize();
        // mkdtemp replaces the XXXXXX in place, so pattern then holds the new folder's name.
        char pattern[] = "/tmp/zeph-config-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        previous_ = std::filesystem::current_path();
        // Reading files by bare name relies on this folder being current; TearDown goes back to
        // the previous folder before removing this one.
        std::filesystem::current_path(folder_);
        initializer_.RegisterLuaSettings();
    }
    void TearDown() override
    {
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(folder_);
    }
    // Opening the stream truncates, so a second Write replaces the file, and the temporary stream
    // closes at the end of the statement, before anything reads it.
    void Write(const std::string& name, const std::string& text) { std::ofstream(folder_ / name) << text; }

    std::filesystem::path folder_;
    std::filesystem::path previous_;
    GafTest::TestInitializer initializer_;
};

TEST_F(ConfigurationTest, LayersTheConfigurationTheProfileAndTheConfiguredCommandLine)
{
    Write("zeph.cfg", "[General]\r\nTitle = Demo\r\nScreenShotPrefix = shot\r\n"
                      "CommandLine = \"--width 800 --nomusic\"\r\n"
                      "[GamePaths]\r\nLevels = \"Data\\\\Levels\"\r\nModels = Meshes\r\n");
    Write("load-profile.lua", "Settings:SetScreenParameters(false, 640, 480, 1)\nSettings:SetShadowMapSize(0)\n");
    initializer_.SetDefaultGamePaths();
    // The calls run in start-up order: default paths, the configuration, the profile, then the
    // command line, whose configured CommandLine comes from the file just read.
    ASSERT_TRUE(initializer_.ReadConfiguration());
    initializer_.RunProfileScript();
    initializer_.ParseCommandLine();

    const GAF::StartSettings& settings = initializer_.Settings();
    EXPECT_EQ(settings.title, "Demo");
    EXPECT_EQ(settings.titleBar, "Demo");
    EXPECT_EQ(settings.screenshotPrefix, "shot");
    // Only the prefix is configured, so the screenshot folder keeps its default.
    EXPECT_EQ(settings.screenshotFolder, "C:/Zephscreenshots");
    // The backslash separator written in the file comes back as a forward slash.
    EXPECT_EQ(initializer_.GamePath("Levels"), "Data/Levels");
    EXPECT_EQ(initializer_.GamePath("Models"), "Meshes");
    // Scripts is not configured and keeps the default from SetDefaultGamePaths, while ExternalRoot
    // stays empty.
    EXPECT_EQ(initializer_.GamePath("Scripts"), "Scripts");
    EXPECT_EQ(initializer_.GamePath("ExternalRoot"), "");
    // The configured command line's 800 beats the profile's 640, and height 480 comes from the
    // profile. The profile's false keeps a window, and its shadow size 0 turns shadows off.
    EXPECT_EQ(settings.width, 800u);
    EXPECT_EQ(settings.height, 480u);
    EXPECT_FALSE(settings.fullScreen);
    EXPECT_FALSE(settings.musicOn);
    EXPECT_FALSE(settings.shadowsEnabled);
}

TEST_F(ConfigurationTest, WithoutAConfigurationTheDefaultsStand)
{
    // A configuration without a General section is still read, and the title and screenshot prefix
    // keep their defaults.
    Write("zeph.cfg", "[Other]\r\nKey = 1\r\n");
    ASSERT_TRUE(initializer_.ReadConfiguration());
    EXPECT_EQ(initializer_.Settings().title, "Zeph");
    EXPECT_EQ(initializer_.Settings().screenshotPrefix, "screen");
}

TEST_F(ConfigurationTest, ProfileScriptErrorsAreReportedAndStartUpGoesOn)
{
    Write("zeph.cfg", "[General]\r\n");
    Write("load-profile.lua", "Settings:SetShadowMapSize('big')\n");
    ASSERT_TRUE(initializer_.ReadConfiguration());
    initializer_.RunProfileScript();
    // The profile's failing call leaves shadows on, and start-up goes on.
    EXPECT_TRUE(initializer_.Settings().shadowsEnabled);
}

TEST_F(ConfigurationTest, HomeDirectoryIsTheUserFolderJoinedWithTheTitle)
{
    Write("zeph.cfg", "[General]\r\nTitle = ZephConfigTest\r\n");
    ASSERT_TRUE(initializer_.ReadConfiguration());
    // This creates the folder in the real user data folder, which is why the test removes it
    // afterwards.
    initializer_.SetUpHomeDirectory();
    const std::string& home = initializer_.Settings().userPath;
    EXPECT_EQ(home, (std::filesystem::path(SYS::GetUserDataFolder()) / "ZephConfigTest").string());
    EXPECT_TRUE(std::filesystem::is_directory(home));
    std::filesystem::remove(home);
}

// The text logged at Error level and written to standard error, gathered around a step.
struct StartupOutput
{
    std::string standardError;
    std::vector<std::string> log;
};

template <class Step> StartupOutput Capture(Step step)
{
    ZephTest::LogCapture capture(SYS::Error);
    // Standard error capture starts inside the log capture and ends in the return, so both cover
    // exactly the step.
    testing::internal::CaptureStderr();
    step();
    return {testing::internal::GetCapturedStderr(), capture.lines};
}

// True when any captured Error line contains text.
bool Logged(const StartupOutput& output, const std::string& text)
{
    for (const std::string& line : output.log)
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

TEST_F(ConfigurationTest, UnreadableConfigurationsAreShownWithTheLineWhereParsingStopped)
{
    struct Case
    {
        const char* configuration;
        const char* shown;
    };
    const Case cases[] = {
        {"[Gener", "Configuration file zeph.cfg cannot be read. Parsing stopped at line 1.\n"},
        {"[General]\r\nTitle = x\r\n]\r\n", "Configuration file zeph.cfg cannot be read. Parsing stopped at line 3.\n"},
        {nullptr, "Configuration file zeph.cfg cannot be read.\n"},
    };
    for (const Case& c : cases)
    {
        // remove_all clears either the file or the folder left by the previous case.
        std::filesystem::remove_all(folder_ / "zeph.cfg");
        if (c.configuration)
            Write("zeph.cfg", c.configuration);
        else
            std::filesystem::create_directory(folder_ / "zeph.cfg");
        bool read = true;
        // read starts as true, so the expectation shows that ReadConfiguration itself returned
        // false.
        const StartupOutput output = Capture([&] { read = initializer_.ReadConfiguration(); });
        EXPECT_FALSE(read) << c.shown;
        // Standard error must hold exactly the message, and the log must contain it too.
        EXPECT_EQ(output.standardError, c.shown);
        EXPECT_TRUE(Logged(output, c.shown)) << c.shown;
    }
}

TEST_F(ConfigurationTest, FailingProfilesAndConfiguredCommandLinesAreShownAndStartUpGoesOn)
{
    Write("zeph.cfg", "[General]\r\nCommandLine = \"--width abc\"\r\n");
    Write("load-profile.lua", "error('profile broke')\n");
    ASSERT_TRUE(initializer_.ReadConfiguration());
    const StartupOutput profile = Capture([&] { initializer_.RunProfileScript(); });
    // Standard error carries the profile's error text inside the parentheses of the report.
    EXPECT_NE(profile.standardError.find("Error running LUA script ("), std::string::npos) << profile.standardError;
    EXPECT_NE(profile.standardError.find("profile broke)"), std::string::npos) << profile.standardError;
    EXPECT_TRUE(Logged(profile, "profile broke"));

    const StartupOutput commandLine = Capture([&] { initializer_.ParseCommandLine(); });
    EXPECT_NE(commandLine.standardError.find("Command line \"--width abc\" of the configuration is ignored ("),
              std::string::npos)
        << commandLine.standardError;
    EXPECT_TRUE(Logged(commandLine, "--width abc"));
    // The configured line was ignored, so width keeps its default of 0.
    EXPECT_EQ(initializer_.Settings().width, 0u);
}

// The user folder in a place of the test's own, through XDG_DATA_HOME or HOME.
class HomeFolderTest : public ConfigurationTest
{
protected:
    void SetUp() override
    {
        // The environment is saved after the base fixture has made and entered its folder;
        // TearDown restores it before the base removes that folder.
        ConfigurationTest::SetUp();
        Keep("XDG_DATA_HOME");
        Keep("HOME");
    }
    void TearDown() override
    {
        for (const auto& [name, value] : kept_)
            value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
        ConfigurationTest::TearDown();
    }
    void Keep(const std::string& name)
    {
        const char* value = std::getenv(name.c_str());
        // nullopt records that the variable did not exist.
        kept_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> kept_;
};

TEST_F(HomeFolderTest, TheTitleNamesOneFolderInsideTheUserFolder)
{
    const std::filesystem::path data = folder_ / "xdg";
    // With XDG_DATA_HOME set, the user folder is data/Zeph, and each title becomes one folder
    // inside it.
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    struct Case
    {
        const char* title;
        const char* folder;
    };
    // Slashes, backslashes and the dots in these titles become underscores, so ../Escape gives
    // ___Escape; a title without them, such as My Game, stays as it is.
    const Case cases[] = {
        {"../Escape", "___Escape"}, {"a/b\\\\c", "a_b_c"}, {"..", "__"}, {".hidden", "_hidden"}, {"My Game", "My Game"},
    };
    for (const Case& c : cases)
    {
        Write("zeph.cfg", std::string("[General]\r\nTitle = \"") + c.title + "\"\r\n");
        ASSERT_TRUE(initializer_.ReadConfiguration()) << c.title;
        initializer_.SetUpHomeDirectory();
        EXPECT_EQ(initializer_.Settings().userPath, (data / "Zeph" / c.folder).string()) << c.title;
        EXPECT_TRUE(std::filesystem::is_directory(data / "Zeph" / c.folder)) << c.title;
    }
    // Nothing was made beside the user folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(data), {}), 1);
}

TEST_F(HomeFolderTest, AHomeThatIsNotAFolderGivesTheReportAndNothingInTheDataFolder)
{
    // Without XDG_DATA_HOME the user folder comes from HOME, which here is a file, so no home
    // folder can be found.
    unsetenv("XDG_DATA_HOME");
    Write("home-file", "not a folder");
    setenv("HOME", (folder_ / "home-file").c_str(), 1);
    Write("zeph.cfg", "[General]\r\nTitle = Zeph\r\n");
    ASSERT_TRUE(initializer_.ReadConfiguration());
    ZephTest::LogCapture capture(SYS::Error);
    initializer_.SetUpHomeDirectory();
    // userPath stays empty, and exactly one Error line is logged.
    EXPECT_EQ(initializer_.Settings().userPath, "");
    ASSERT_EQ(capture.lines.size(), 1u);
    EXPECT_NE(capture.lines[0].find("Could not find home directory"), std::string::npos) << capture.lines[0];
    // No folder named C: is made in the working folder.
    EXPECT_FALSE(std::filesystem::exists(folder_ / "C:"));
}
} // namespace

namespace
{
TEST_F(ConfigurationTest, SurfacesFollowTheShadowSizeAndShareDepthOnlyWithoutMultisampling)
{
    Write("zeph.cfg", "[SURFACES/SURFACE0]\r\nname = shadows\r\nwidth = 512\r\nheight = 512\r\n"
                      "[SURFACES/SURFACE1]\r\nname = glow\r\nwidth = 2048\r\nheight = 1536\r\nshare_depth = 1\r\n"
                      "[SURFACES/SURFACE3]\r\nname = unread\r\n");
    ASSERT_TRUE(initializer_.ReadConfiguration());
    GAF::StartSettings& settings = initializer_.Settings();
    settings.width = 1024;
    settings.height = 768;
    initializer_.ReadSurfaces(true);
    ASSERT_EQ(settings.surfaces.size(), 4u);
    EXPECT_EQ(settings.surfaces[0].type, 1);
    EXPECT_EQ(settings.surfaces[1].type, 2);
    EXPECT_TRUE(settings.shadowsEnabled);
    // A shadows surface of 512 turns shadows on at that size.
    EXPECT_EQ(settings.shadowMapSize, 512u);
    ASSERT_NE(GAF::FindSurfaceDescription(initializer_, "glow"), nullptr);
    EXPECT_TRUE(GAF::FindSurfaceDescription(initializer_, "glow")->shareDepth);
    EXPECT_EQ(GAF::FindSurfaceDescription(initializer_, "unread"), nullptr);
    // The main depth surface grows to the largest surface that shares it.
    EXPECT_EQ(settings.surfaces[1].width, 2048u);
    EXPECT_EQ(settings.surfaces[1].height, 1536u);

    // With multisampling, glow shares no depth and entry 1 stays at width 0, while the shadows
    // surface takes shadowMapSize 256, not the file's 512.
    GafTest::TestInitializer multisampled;
    multisampled.Settings().multisampleCount = 4;
    multisampled.Settings().shadowMapSize = 256;
    // This reads the zeph.cfg still lying in the current folder.
    ASSERT_TRUE(multisampled.ReadConfiguration());
    multisampled.ReadSurfaces(true);
    EXPECT_FALSE(GAF::FindSurfaceDescription(multisampled, "glow")->shareDepth);
    EXPECT_EQ(multisampled.Settings().surfaces[1].width, 0u);
    EXPECT_EQ(GAF::FindSurfaceDescription(multisampled, "shadows")->width, 256u);

    GafTest::TestInitializer noShaders;
    ASSERT_TRUE(noShaders.ReadConfiguration());
    // Passing false gives only the two leading surfaces.
    noShaders.ReadSurfaces(false);
    EXPECT_EQ(noShaders.Settings().surfaces.size(), 2u);
}

// A negative size of the file reads as billions: each size past the largest texture is refused once, by
// name, and the default (none) stays.
TEST_F(ConfigurationTest, SurfaceSizesBeyondTheLargestTextureAreRefused)
{
    // -1 read as unsigned is 4294967295, and 2147483648 is one past the 2147483647 limit named in
    // the message.
    Write("zeph.cfg", "[SURFACES/SURFACE0]\r\nname = glow\r\nwidth = -1\r\nheight = 2147483648\r\n"
                      "[SURFACES/SURFACE1]\r\nname = shadows\r\nwidth = -1\r\nheight = -1\r\n"
                      "[SURFACES/SURFACE2]\r\nname = fine\r\nwidth = 64\r\nheight = 32\r\n");
    ASSERT_TRUE(initializer_.ReadConfiguration());
    ZephTest::LogCapture capture(SYS::Error);
    initializer_.ReadSurfaces(true);
    const GAF::SurfaceDescription* glow = GAF::FindSurfaceDescription(initializer_, "glow");
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(glow->width, 0u);
    EXPECT_EQ(glow->height, 0u);
    // Both shadow sizes are refused, so shadows end up off.
    EXPECT_FALSE(initializer_.Settings().shadowsEnabled);
    EXPECT_EQ(GAF::FindSurfaceDescription(initializer_, "fine")->width, 64u);
    // Four lines: width and height for glow, then for shadows.
    ASSERT_EQ(capture.lines.size(), 4u);
    EXPECT_NE(capture.lines[0].find("Surface 'glow' width 4294967295 is outside 1 .. 2147483647"), std::string::npos)
        << capture.lines[0];
    EXPECT_NE(capture.lines[1].find("Surface 'glow' height"), std::string::npos) << capture.lines[1];

    capture.lines.clear();
    // CheckedSurfaceSize gives 0 for an out-of-range size and logs one line; it returns 1024
    // unchanged without logging.
    EXPECT_EQ(GAF::GameInitializer::CheckedSurfaceSize("Screen width", uint32_t(-1)), 0u);
    EXPECT_EQ(GAF::GameInitializer::CheckedSurfaceSize("Screen width", 1024), 1024u);
    EXPECT_EQ(capture.lines.size(), 1u);
}

TEST_F(ConfigurationTest, TextureReductionComesFromTheTexturesSection)
{
    DPY::TextureHandler& handler = DPY::TextureHandler::Instance();
    struct Case
    {
        const char* configuration;
        uint32_t reduction;
    };
    // A missing key or a negative ReduceSize gives 0; only a file with no Textures section keeps
    // the previous count.
    const Case cases[] = {
        {"[Textures]\r\nReduceSize = 2\r\n", 2},
        {"[Textures]\r\nOther = 1\r\n", 0},
        {"[Textures]\r\nReduceSize = -3\r\n", 0},
        {"[General]\r\n", 5},
    };
    for (const Case& c : cases)
    {
        // The count is reset to 5 before each case, so the last case can show it left untouched.
        handler.reductionCount = 5;
        Write("zeph.cfg", c.configuration);
        ASSERT_TRUE(initializer_.ReadConfiguration());
        initializer_.ReadTextureOptions();
        EXPECT_EQ(handler.reductionCount, c.reduction) << c.configuration;
    }
    // The handler is a single shared instance, so it is released to leave no state for later
    // tests.
    DPY::TextureHandler::Release();
}

TEST_F(ConfigurationTest, LanguageCBindsNoTextDomainAndAnUnknownLocaleIsDropped)
{
    // A known domain is set first, so the check below shows that language C leaves it untouched
    // and keeps the classic locale.
    textdomain("messages");
    initializer_.Settings().language = "C";
    initializer_.StartLanguage();
    EXPECT_STREQ(textdomain(nullptr), "messages");
    EXPECT_EQ(initializer_.Locale(), std::locale::classic());

    // An unknown locale clears the language and binds the Game text domain.
    initializer_.Settings().language = "xx_NOWHERE.UTF-8";
    initializer_.StartLanguage();
    EXPECT_EQ(initializer_.Settings().language, "");
    EXPECT_STREQ(textdomain(nullptr), "Game");
}
} // namespace

namespace
{
TEST_F(ConfigurationTest, XmlFunctionsTransformFilesInsideTheDataFolderOnly)
{
    ASSERT_TRUE(XML::Initialize());
    GafTest::Journal journal;
    GafTest::RecordingMenus menus(journal);
    GafTest::RecordingEngine engine(initializer_, &menus, journal);
    // SetUp provides the GameEngine XML functions called below; the files are written in the
    // current folder.
    engine.SetUp();
    Write("upper.xsl", "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                       "<xsl:template match=\"/\"><out>[<xsl:value-of select=\"/in\"/>]</out></xsl:template>"
                       "</xsl:stylesheet>");
    Write("in.xml", "<in>text</in>");
    LuaPlus::LuaState* lua = initializer_.LuaState();
    // The stylesheet wraps the in element's text in brackets.
    EXPECT_EQ(GafTest::EvalLua(lua, "GameEngine:InterpretXMLWithExternalStyleSheet('in.xml', 'upper.xsl')"), "[text]");
    EXPECT_EQ(GafTest::EvalLua(lua, "GameEngine:InterpretXML('in.xml')"), "text");
    EXPECT_EQ(GafTest::EvalLua(lua, "GameEngine:InterpretXMLStringWithExternalStyleSheet('<in>s</in>', 'upper.xsl')"),
              "[s]");
    // A missing file, an absolute path and a path going up all give nil.
    EXPECT_EQ(GafTest::EvalLua(lua, "GameEngine:InterpretXML('missing.xml')"), "nil");
    EXPECT_EQ(GafTest::EvalLua(lua, "GameEngine:InterpretXML('/etc/hostname')"), "nil");
    EXPECT_EQ(GafTest::EvalLua(lua, "GameEngine:InterpretXML('../in.xml')"), "nil");

    // A symbolic link inside the data folder leads nowhere outside it.
    const std::filesystem::path outside = folder_.string() + "-outside";
    std::filesystem::create_directory(outside);
    std::ofstream(outside / "outside.xml") << "<in>outside</in>";
    // The link sits inside the folder but points outside it, and reading through it must still
    // give nil.
    std::filesystem::create_directory_symlink(outside, folder_ / "linkout");
    EXPECT_EQ(GafTest::EvalLua(lua, "GameEngine:InterpretXML('linkout/outside.xml')"), "nil");
    EXPECT_EQ(GafTest::EvalLua(lua, "GameEngine:InterpretXMLWithExternalStyleSheet('linkout/outside.xml', "
                                    "'upper.xsl')"),
              "nil");
    // The outside folder lies beside the temporary folder, so TearDown would not remove it.
    std::filesystem::remove_all(outside);
}
} // namespace

namespace
{
TEST_F(ConfigurationTest, ShadowOptionsComeFromTheirSectionOrStayAsTheyWere)
{
    GafTest::Journal journal;
    GafTest::RecordingMenus menus(journal);
    GafTest::RecordingEngine engine(initializer_, &menus, journal);
    Write("zeph.cfg", "[General]\r\n");
    ASSERT_TRUE(initializer_.ReadConfiguration());
    engine.ReadShadowOptions(initializer_.Configuration());
    // Without a Shadows section, the expected values are sampler stage 5 and no PCF.
    EXPECT_EQ(engine.GetShadowOptions().samplerStage, 5);
    EXPECT_FALSE(engine.GetShadowOptions().pcf);

    // Values written with an f suffix still read as the floats 0.5 and 0.25.
    Write("zeph.cfg", "[Shadows]\r\nPCF = true\r\nStage = 7\r\nSlopeBias = 0.5f\r\nConstantBias = 0.25f\r\n");
    ASSERT_TRUE(initializer_.ReadConfiguration());
    engine.ReadShadowOptions(initializer_.Configuration());
    EXPECT_TRUE(engine.GetShadowOptions().pcf);
    EXPECT_EQ(engine.GetShadowOptions().samplerStage, 7);
    EXPECT_EQ(engine.GetShadowOptions().slopeBias, 0.5f);
    EXPECT_EQ(engine.GetShadowOptions().constantBias, 0.25f);
}
} // namespace

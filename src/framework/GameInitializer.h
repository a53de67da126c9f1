#pragma once

#include "display/Api.h"
#include "platform/lua/LuaObject.h"

#include <boost/program_options.hpp>
#include <cstdint>
#include <locale>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct lua_State;
class DPY_Surface;
class SYS_Option;
class SYS_Window;

namespace MDL
{
class ModelManager;
}

namespace SND
{
class SoundManager;
}

namespace GAF
{
class CommandLineOptions;
class GameEngine;

// One render surface to create at start-up. Entries 0 and 1 of the list are always
// the main colour surface (type 1) and the main depth surface (type 2).
struct SurfaceDescription
{
    std::string name;
    DPY_Surface* surface = nullptr;
    int32_t type = 4;
    int32_t format = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    bool shareDepth = false;
};

// A full-screen display mode as the display enumerates it.
using DisplayMode = DPY::VideoModeEntry;

// Every start-up setting with its default, layered in this order: these defaults,
// "zeph.cfg", "load-profile.lua" through the table "Settings", the configuration's
// "CommandLine" text, then the real command line.
struct StartSettings
{
    int32_t iconResource = 0;
    std::string userPath;
    std::string title;
    std::string titleBar;
    uint32_t maxClockStep = 66;
    uint32_t frameRate = 0;
    // "--frames": the main loop runs this many frames, then prints their cost and
    // ends; 0 runs until the engine asks to exit.
    uint32_t framesToRun = 0;
    uint32_t logMask = 30;
    uint32_t effectDefinitionCapacity = 0;
    uint32_t effectPoolSize = 1000;
    std::vector<SurfaceDescription> surfaces;
    uint32_t largestSharedDepthWidth = 0;
    uint32_t largestSharedDepthHeight = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t multisampleCount = 1;
    int32_t videoModeIndex = 0;
    uint32_t filteringLevel = 0;
    uint32_t shadowMapSize = 0;
    bool fullScreen = true;
    bool resizableWindow = false;
    bool hiddenWindow = false;
    bool noShaders = false;
    bool optimizeMeshShader = false;
    bool saveOptimization = false;
    bool loadOptimization = false;
    bool shadowsEnabled = true;
    std::string language;
    bool musicOn = true;
    bool soundOn = true;
    bool preloadSounds = false;
    float generalVolume = 1.0f;
    float musicVolume = 1.0f;
    float soundVolume = 1.0f;
    std::map<std::string, std::string> gamePaths;
    std::string soundDevice;
    std::string screenshotFolder;
    std::string screenshotPrefix;
    std::string fileList = "filelist.xml";
    bool preloadingByDefault = false;
    bool preloading = false;
    std::vector<DisplayMode> videoModes;
    std::vector<uint64_t> filteringLevels;
};

// Describes and performs the start of the application: holds the settings, reads
// them from the configuration, the profile script and the command line, owns the
// global Lua state with its table "Settings", and starts the modules in a fixed order.
class GameInitializer
{
public:
    GameInitializer();
    virtual ~GameInitializer();
    GameInitializer(const GameInitializer&) = delete;
    GameInitializer& operator=(const GameInitializer&) = delete;

    virtual GameEngine* CreateGameEngine() = 0;
    virtual void ParseCommandLine();
    virtual void ApplyCommandLineOptions() {}
    virtual bool InitializeGame() { return true; }
    virtual void ExtraHook() {}
    virtual void AfterConfiguration() {}
    virtual std::string GetModelsTexturesPath() { return {}; }
    virtual void SetDefaultGamePaths();
    virtual void RegisterLuaSettings();
    virtual bool ReadConfiguration();

    // The start-up sequence; false as soon as a step fails.
    bool Initialize();

    void SetUpHomeDirectory();
    // The section "GamePaths" of the configuration over the paths set so far.
    void ReadGamePaths();
    void RunProfileScript();
    void StartLanguage();
    // The options given on both command lines: the first parse wins.
    void ApplyOptions(const boost::program_options::variables_map& options);
    // Keeps each size of at least 1024 x 768 once, at its highest depth, 32-bit sizes first.
    void BuildVideoModeList(const std::vector<DisplayMode>& enumerated);
    void ReadSurfaces(bool shadersOn);
    // The size, or 0 (the default) with a report when it is larger than the
    // display's largest texture.
    static uint32_t CheckedSurfaceSize(const std::string& what, uint32_t size);
    // "ReduceSize" of the section "Textures", when there is one, is the textures' size reduction.
    void ReadTextureOptions();
    void FitDepthSurface(uint32_t width, uint32_t height);
    // A surface for every description but the back-buffer kind (3), which is listed only.
    void CreateSurfaces();
    void SetWindowTitleSuffix(const std::string& text);
    // The icon of the icon resource number, when the program has one.
    void SetWindowIcon();

    // A GamePaths entry; an absent key reads as empty (and is added).
    std::string& GamePath(const std::string& key) { return settings_.gamePaths[key]; }

    StartSettings& Settings() { return settings_; }
    const StartSettings& Settings() const { return settings_; }
    LuaPlus::LuaState* LuaState() const { return lua_; }
    SYS_Option& Configuration() { return *configuration_; }
    CommandLineOptions& CommandLine() { return *commandLine_; }
    const std::locale& Locale() const { return locale_; }
    SYS_Window* DisplayWindow() const { return displayWindow_; }

    // The options this initializer declares on the command line.
    static void DeclareOptions(boost::program_options::options_description& description);

    // The functions of the Lua table "Settings".
    int GetVideoModeList(lua_State* lua);
    void SetScreenParameters(bool fullScreen, unsigned width, unsigned height, unsigned multisampleCount);
    bool IsFullScreen() { return settings_.fullScreen; }
    void SetFilteringLevel(unsigned level) { settings_.filteringLevel = level; }
    unsigned GetFilteringLevel() { return settings_.filteringLevel; }
    unsigned GetNbrSupportedFilteringLevels() { return static_cast<unsigned>(settings_.filteringLevels.size()); }
    unsigned GetScreenNbrMultisamples() { return settings_.multisampleCount; }
    void SetScreenNbrMultisamples(unsigned count);
    unsigned GetShadowMapSize() { return settings_.shadowMapSize; }
    // 0 switches shadows off and keeps the size; any other size switches them on.
    void SetShadowMapSize(unsigned size);
    std::string GetUserPath() { return settings_.userPath; }
    void SetGeneralVolume(float volume) { settings_.generalVolume = volume; }
    void SetMusicVolume(float volume) { settings_.musicVolume = volume; }
    void SetSoundVolume(float volume) { settings_.soundVolume = volume; }

private:
    bool StartPlatform();
    bool StartDisplay();
    bool StartEffects();
    bool StartModels();
    bool StartSound();
    // Two references of the GUI window handler, given back at shut-down; then the 3D model
    // widgets' factories.
    void StartGui();
    void StartPreloading();
    // The input step: the process's device manager for the display window.
    void CreateInputDevices();
    void Shutdown();

    std::unique_ptr<CommandLineOptions> commandLine_;
    std::unique_ptr<SYS_Option> configuration_;
    StartSettings settings_;
    SYS_Window* displayWindow_ = nullptr;
    std::locale locale_ = std::locale::classic();
    LuaPlus::LuaState* lua_ = nullptr;
    LuaPlus::LuaObject settingsTable_;
    // The sound step's reference to the sound manager, given back at shut-down.
    SND::SoundManager* sound_ = nullptr;
    MDL::ModelManager* models_ = nullptr;
    bool guiStarted_ = false;
};

// A multisample count below 2 means no multisampling: 1.
uint32_t AtLeastOneSample(uint32_t count);

// The first surface description of that name, or null.
SurfaceDescription* FindSurfaceDescription(GameInitializer& initializer, const std::string& name);
} // namespace GAF

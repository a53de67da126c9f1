/*
 * Brings the game up step by step and tears it down again. The constructor declares the
 * command-line options, creates the global Lua state and lists the video modes. Initialize then
 * fills settings_ from built-in defaults, the configuration file, the profile script and the
 * command lines. After that it starts language, display, effects, models, input, sound, GUI and
 * physics in that order, and returns false at the first step that fails. Later steps read what
 * earlier ones left in settings_ and displayWindow_, so that order matters. Shutdown releases only
 * what was acquired, and the destructor runs it before the Lua state is destroyed.
 */
#include "framework/GameInitializer.h"

#include "PHY/PhysicManager.h"
#include "core/LUA/Binding.h"
#include "core/LUA/GlobalState.h"
#include "core/SYS/Clock.h"
#include "core/SYS/ErrorBox.h"
#include "core/SYS/File.h"
#include "core/SYS/MemFileSystem.h"
#include "core/SYS/Option.h"
#include "core/SYS/OptionFormat.h"
#include "core/SYS/OptionHandle.h"
#include "core/SYS/Paths.h"
#include "core/SYS/Report.h"
#include "core/SYS/SystemStartup.h"
#include "core/SYS/Window.h"
#include "core/XML/Platform.h"
#include "display/Api.h"
#include "display/DevilDecoder.h"
#include "display/Driver.h"
#include "display/Immediate2dQuad.h"
#include "display/ShaderConstants.h"
#include "display/ShaderDefHandler.h"
#include "display/ShaderHandler.h"
#include "display/Startup.h"
#include "display/Surface.h"
#include "display/TextureHandler.h"
#include "effects/EffectDefinitionHandler.h"
#include "effects/EffectHandler.h"
#include "effects/ModelEffectService.h"
#include "framework/Application.h"
#include "framework/CommandLineOptions.h"
#include "framework/FrameGate.h"
#include "framework/IconResource.h"
#include "gui/GUI/WindowHandler.h"
#include "gui/XUI/ModelDisplay.h"
#include "input/DeviceManager.h"
#include "model/EffectService.h"
#include "model/ModelManager.h"
#include "platform/lua/LuaState.h"
#include "sound/SoundEmitterGroup.h"
#include "sound/SoundManager.h"

#include <algorithm>
#include <boost/format.hpp>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <libintl.h>
#include <memory>
#include <system_error>

namespace GAF
{
namespace
{
namespace fs = std::filesystem;
namespace po = boost::program_options;

// The folder of the running program.
std::string ProgramFolder()
{
    // Reads the Linux /proc link to the running executable; any error, for example on a system
    // without procfs, gives an empty folder.
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string() : program.parent_path().string();
}

// The process's own command line, as one text.
std::string ProcessCommandLine()
{
    // The kernel stores the arguments separated by NUL characters, the program name first, so each
    // getline reads one argument.
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    std::string text;
    std::string word;
    while (std::getline(file, word, '\0'))
    {
        // Quoted by the Windows rules, so that the words split back as they came.
        std::string quoted = "\"";
        size_t backslashes = 0;
        for (char c : word)
        {
            if (c == '\\')
            {
                ++backslashes;
                continue;
            }
            // Backslashes are held back until the next character shows what they precede. Before a
            // quote they are doubled and one more escapes the quote, so a"b becomes "a\"b".
            // Elsewhere they are kept as they are.
            quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
            backslashes = 0;
            quoted += c;
        }
        quoted.append(backslashes * 2, '\\');
        quoted += '"';
        text += (text.empty() ? "" : " ") + quoted;
    }
    return text;
}

// Start-up failures a user has to see even when the log goes nowhere: reported
// and written to standard error.
void ShowStartupError(const std::string& text)
{
    SYS::ReportMessage(text, SYS::Error, 0);
    std::fprintf(stderr, "%s\n", text.c_str());
}

// " Parsing stopped at line N." for an option file that reads but does not
// parse; empty otherwise.
std::string WhereParsingStopped(const std::string& path)
{
    // Opens the file again through the current file system and parses it only to learn the line
    // number. With no file system or no readable file there is nothing to add.
    const std::unique_ptr<SYS_File> file(
        SYS::CurrentFileSystem ? SYS_FileSystem::OpenFile(*SYS::CurrentFileSystem, path, SYS_File::kRead) : nullptr);
    if (!file)
        return {};
    std::string text(file->GetSize(), '\0');
    text.resize(file->Read(text.data(), static_cast<uint32_t>(text.size())));
    SYS::OptionSections sections;
    std::string lastValue;
    size_t line = 0;
    // A successful parse means the open failed for some other reason, so no line is named.
    if (SYS::ParseOptionText(text.data(), text.data() + text.size(), sections, lastValue, &line))
        return {};
    return " Parsing stopped at line " + std::to_string(line) + ".";
}

// The title as the name of one folder: separators and leading dots replaced,
// so that it never leaves the user folder or names it.
std::string FolderName(const std::string& title)
{
    // An empty title becomes "_". Separators become '_' and so do leading dots only. "../x"
    // becomes "___x", while "a.b" stays as it is.
    std::string name = title.empty() ? "_" : title;
    std::replace(name.begin(), name.end(), '/', '_');
    std::replace(name.begin(), name.end(), '\\', '_');
    for (char& c : name)
    {
        if (c != '.')
            break;
        c = '_';
    }
    return name;
}

// The user's default locale; the classic one when the environment names none we know.
std::locale UserLocale()
{
    try
    {
        // std::locale("") throws runtime_error when the environment names a locale the library
        // does not know.
        return std::locale("");
    }
    catch (const std::runtime_error&)
    {
        return std::locale::classic();
    }
}
} // namespace

GameInitializer::GameInitializer()
    : commandLine_(std::make_unique<CommandLineOptions>()), configuration_(std::make_unique<SYS_Option>())
{
    // The options are declared here so that ParseCommandLine can use them later. The mode list
    // comes from the display API before Initialize has run.
    DeclareOptions(commandLine_->Description());
    LUA::CreateLuaState(lua_);
    BuildVideoModeList(DPY_Api::EnumerateDisplayModes());
}

GameInitializer::~GameInitializer()
{
    // Shutdown runs while the Lua state still exists.
    Shutdown();
    LUA::LiveObjects::Remove(this);
    // The settings table is released before the state it belongs to is destroyed.
    settingsTable_ = LuaPlus::LuaObject();
    LUA::DestroyLuaState(lua_);
}

void GameInitializer::CreateInputDevices()
{
    Application.deviceManager = IPT::DeviceManager::CreateInstance(displayWindow_);
}

void GameInitializer::StartGui()
{
    GUI::WindowHandler& gui = GUI::WindowHandler::Instance();
    GUI::WindowHandler::Instance();
    guiStarted_ = true;
    XUI::RegisterModelDisplayFactory(gui);
    XUI::RegisterModelViewerFactory(gui);
}

void GameInitializer::Shutdown()
{
    // Shutdown can run more than once, from a caller and then from the destructor. The flags and
    // pointers are cleared so that a second run skips what was already released.
    ExtraHook();
    if (guiStarted_)
    {
        GUI::WindowHandler::Release();
        GUI::WindowHandler::Release();
    }
    guiStarted_ = false;
    // The effect service is uninstalled only when it is the one StartEffects installed.
    if (MDL::GetEffectService() == &VFX::ModelEffectService::Get())
        MDL::SetEffectService(nullptr);
    VFX_EffectHandler::Shutdown(VFX_EffectHandler::InstancePointer());
    // The global device manager is cleared only when it is this application's, and the object is
    // deleted in either case.
    if (Application.deviceManager == IPT::DeviceManager::Get())
        IPT::DeviceManager::SetInstance(nullptr);
    delete Application.deviceManager;
    Application.deviceManager = nullptr;
    if (sound_)
        SND::SoundManager::Release();
    sound_ = nullptr;
    if (models_)
        MDL::ModelManager::Release();
    models_ = nullptr;
}

void GameInitializer::DeclareOptions(po::options_description& description)
{
    // Options with a type take a value; the others are plain flags whose presence ApplyOptions
    // tests with count.
    description.add_options()                                       //
        ("width", po::value<unsigned>(), "screen width")            //
        ("height", po::value<unsigned>(), "screen height")          //
        ("lang", po::value<std::string>(), "force language")        //
        ("fullscreen", "switch to fullscreen mode")                 //
        ("window", "switch to windowed mode")                       //
        ("noshaders", "force low graphics")                         //
        ("nomusic", "disable music")                                //
        ("nosound", "disable sound")                                //
        ("preloadsounds", "enable sounds preloading")               //
        ("nopreloading", "disable file preloading")                 //
        ("forcepreloading", "force file preloading")                //
        ("msaa", po::value<unsigned>(), "multisample antialiasing") //
        ("optimizemeshshader", "optimize mesh shader")              //
        ("saveoptimization", "save mesh shader optimization")       //
        ("loadoptimization", "load mesh shader optimization")       //
        ("frames", po::value<unsigned>(), "run this many frames, print their cost and exit");
}

bool GameInitializer::Initialize()
{
    // Without the global Lua state neither the settings table nor the profile can work.
    if (!lua_)
        return false;
    // Defaults come first so that the [GamePaths] section read by ReadConfiguration can override
    // them.
    SetDefaultGamePaths();
    if (!StartPlatform() || !ReadConfiguration())
        return false;
    // The home folder is named from the title, so it must follow ReadConfiguration.
    SetUpHomeDirectory();
    AfterConfiguration();
    RunProfileScript();
    // Command-line options are applied after the configuration and the profile script, so the
    // settings fields they set end with the command-line values.
    ParseCommandLine();
    StartPreloading();
    StartLanguage();
    // XML, display and effects can each fail. A false return leaves what was already started to
    // Shutdown.
    if (!XML::Initialize() || !StartDisplay() || !StartEffects())
        return false;
    StartModels();
    // The input devices are created for displayWindow_, which StartDisplay set.
    CreateInputDevices();
    StartSound();
    StartGui();
    SYS::Singleton<PHY::PhysicManager>::Instance().Initialize();
    if (!InitializeGame())
        return false;
    // The icon needs the window made by StartDisplay.
    SetWindowIcon();
    return true;
}

void GameInitializer::SetDefaultGamePaths()
{
    static const char* const kDefaults[][2] = {
        {"Commands", "Commands"},
        {"Scripts", "Scripts"},
        {"Sounds", "Sounds"},
        {"Music", "Music"},
        {"Models", "Models"},
        {"ModelsTextures", "Models/Textures"},
        {"Effects", "Effects"},
        {"EffectsModels", "Models/Effects"},
        {"EffectsMaps", "Effects/Src/Texture"},
    };
    for (const auto& entry : kDefaults)
        settings_.gamePaths[entry[0]] = entry[1];
}

bool GameInitializer::StartPlatform()
{
    if (!SYS::Initialize())
    {
        SYS::ShowErrorBoxWhenEnabled("Application could not initialized", settings_.title);
        return false;
    }
    SYS::GameClock.maximumStep = settings_.maxClockStep;
    // Uses the defaults, because the configuration has not been read yet. The period is 1000 /
    // frameRate with integer division: 60 gives 16, and 0 gives 0 rather than a division by zero.
    SYS::MainFrameGate.SetPeriod(settings_.frameRate != 0 ? 1000 / settings_.frameRate : 0);
    SYS::Log& log = SYS::Log::Instance();
    log.SetFlags(287);
    log.ConnectDefaultOutput();
    log.SetLevelMask(settings_.logMask);
    return true;
}

bool GameInitializer::ReadConfiguration()
{
    const char* const kFile = "zeph.cfg";
    // The file is looked for in the current folder first, then in the program's own folder. The
    // current directory is changed to that folder, so every later relative path resolves there.
    if (!SYS::FileExists(kFile))
    {
        const std::string folder = ProgramFolder();
        if (!folder.empty())
            SYS::SetCurrentDirectory(folder.c_str());
        if (!SYS::FileExists(kFile))
        {
            // The one start-up failure that a user can mend: always said.
            SYS::ShowErrorBox("Please launch Application from its directory", "Cannot find data");
            return false;
        }
    }
    if (!configuration_->Open(kFile))
    {
        const std::string text = (boost::format("Configuration file %1% cannot be read.") % kFile).str();
        ShowStartupError(text + WhereParsingStopped(kFile));
        SYS::ShowErrorBoxWhenEnabled(text, "Invalid configuration file");
        return false;
    }
    // Defaults are set only once the file has opened. TitleBar falls back to the Title that was
    // just read, not to the built-in bar text.
    settings_.titleBar = "Zeph";
    settings_.title = settings_.titleBar;
    settings_.screenshotFolder = "C:/Zephscreenshots";
    settings_.screenshotPrefix = "screen";
    if (configuration_->SetSection("General"))
    {
        settings_.title = configuration_->GetString("Title", settings_.title);
        settings_.titleBar = configuration_->GetString("TitleBar", settings_.title);
        settings_.screenshotFolder = configuration_->GetString("ScreenShotDir", settings_.screenshotFolder);
        settings_.screenshotPrefix = configuration_->GetString("ScreenShotPrefix", settings_.screenshotPrefix);
        settings_.soundDevice = configuration_->GetString("SoundDevice", settings_.soundDevice);
    }
    // Runs after [General], since the path overrides live in their own section.
    ReadGamePaths();
    return true;
}

void GameInitializer::ReadGamePaths()
{
    if (!configuration_->SetSection("GamePaths"))
        return;
    SYS::OptionNameSignal keys;
    // Each key in [GamePaths] overrides or adds one entry, with backslashes turned into slashes,
    // so Models\Textures becomes Models/Textures. Keys that are not defaults, such as
    // ExternalRoot, are added the same way.
    keys.connect(
        [this](const std::string& key)
        {
            std::string path = configuration_->GetString(key, "");
            std::replace(path.begin(), path.end(), '\\', '/');
            settings_.gamePaths[key] = fs::path(path).generic_string();
        });
    configuration_->GetHandle()->EnumerateKeys(keys);
}

void GameInitializer::SetUpHomeDirectory()
{
    const std::string userFolder = SYS::GetUserDataFolder();
    // Without a real user folder the fallback is relative: the home folder
    // would be made inside the data folder.
    std::error_code folderError;
    // Both tests are needed: a relative or missing user folder would place the home folder inside
    // the data folder.
    if (!fs::path(userFolder).is_absolute() || !fs::is_directory(userFolder, folderError))
    {
        SYS::Report(SYS::Error, 0, "Could not find home directory");
        settings_.userPath.clear();
        return;
    }
    const fs::path home = fs::path(userFolder) / FolderName(settings_.title);
    std::error_code error;
    // The error from creating the folder is ignored; the result is judged by the checks below. An
    // existing plain file with that name fails the directory check.
    fs::create_directories(home, error);
    settings_.userPath = home.string();
    if (!fs::exists(home, error))
    {
        SYS::Report(SYS::Error, 0, "Home directory '%s' does not exist", settings_.userPath.c_str());
        // An empty userPath marks "no home folder" for GetUserPath and for any later reader.
        settings_.userPath.clear();
    }
    else if (!fs::is_directory(home, error))
    {
        SYS::Report(SYS::Error, 0, "Home directory '%s' is in fact not a directory", settings_.userPath.c_str());
        settings_.userPath.clear();
    }
}

void GameInitializer::RunProfileScript()
{
    const char* const kProfile = "load-profile.lua";
    // The profile script is optional. When it fails to run the failure is shown, but start-up
    // continues.
    if (!SYS::FileExists(kProfile))
        return;
    std::string error;
    if (lua_->DoFile(kProfile, &error) != 0)
        ShowStartupError("Error running LUA script (" + error + ")");
}

void GameInitializer::ParseCommandLine()
{
    if (configuration_->SetSection("General"))
    {
        // The CommandLine value is parsed as if it followed a quoted program name, like a real
        // command line. A parse error discards only this value.
        const std::string extra = configuration_->GetString("CommandLine", "");
        std::string error;
        if (!extra.empty() && !commandLine_->ParseString("\"zeph\" " + extra, &error))
            ShowStartupError("Command line \"" + extra + "\" of the configuration is ignored (" + error + ")");
    }
    // The process's own arguments are parsed after the configured ones.
    commandLine_->ParseString(ProcessCommandLine());
    ApplyOptions(commandLine_->Variables());
    ApplyCommandLineOptions();
}

void GameInitializer::ApplyOptions(const po::variables_map& options)
{
    if (options.count("width"))
    {
        settings_.width = options["width"].as<unsigned>();
        // An explicit size turns off the video-mode choice, so StartDisplay keeps this width or
        // height.
        settings_.videoModeIndex = -1;
    }
    if (options.count("height"))
    {
        settings_.height = options["height"].as<unsigned>();
        settings_.videoModeIndex = -1;
    }
    if (options.count("lang"))
        settings_.language = options["lang"].as<std::string>();
    if (options.count("window"))
        settings_.fullScreen = false;
    // Tested after "window", so fullscreen wins when both are given.
    if (options.count("fullscreen"))
        settings_.fullScreen = true;
    if (options.count("noshaders"))
        settings_.noShaders = true;
    if (options.count("nomusic"))
        settings_.musicOn = false;
    if (options.count("nosound"))
        settings_.soundOn = false;
    if (options.count("preloadsounds"))
        settings_.preloadSounds = true;
    // Preloading is reset from its default on every call. "nopreloading" is tested first and so
    // wins over "forcepreloading".
    settings_.preloading = settings_.preloadingByDefault;
    if (options.count("nopreloading"))
        settings_.preloading = false;
    else if (options.count("forcepreloading"))
        settings_.preloading = true;
    if (options.count("msaa"))
        settings_.multisampleCount = AtLeastOneSample(options["msaa"].as<unsigned>());
    if (options.count("optimizemeshshader"))
        settings_.optimizeMeshShader = true;
    if (options.count("saveoptimization"))
        settings_.saveOptimization = true;
    if (options.count("loadoptimization"))
        settings_.loadOptimization = true;
    if (options.count("frames"))
        settings_.framesToRun = options["frames"].as<unsigned>();
}

void GameInitializer::StartPreloading()
{
    std::error_code error;
    if (!settings_.preloading || !fs::exists(settings_.fileList, error) || fs::is_directory(settings_.fileList, error))
        return;
    SYS_MemFileSystem* memory = SYS::CurrentFileSystem ? SYS::CurrentFileSystem->GetMemFileSystem() : nullptr;
    if (!memory)
        return;
    memory->LoadPreloadList(settings_.fileList);
    memory->StartLoading();
}

void GameInitializer::StartLanguage()
{
    // "C" skips everything, including the text domain binding.
    if (settings_.language == "C")
        return;
    try
    {
        locale_ = std::locale(settings_.language.c_str());
    }
    catch (const std::runtime_error&)
    {
        // An unknown language falls back to the user's locale and is cleared, so LANG is left
        // alone.
        locale_ = UserLocale();
        settings_.language.clear();
    }
    if (!settings_.language.empty())
    {
        if (setenv("LANG", settings_.language.c_str(), 1) != 0)
            SYS::Report(SYS::Debug, 0, "putenv failed for LANG");
        // setlocale with "" picks up the LANG just set. The five categories are then reset to "C",
        // which leaves LC_MESSAGES, the one gettext reads, following the language.
        std::setlocale(LC_ALL, "");
        // Numbers, dates and character classes stay as the data files write them.
        for (int category : {LC_MONETARY, LC_TIME, LC_COLLATE, LC_CTYPE, LC_NUMERIC})
            std::setlocale(category, "C");
    }
    bindtextdomain("Game", "Localization");
    // Catalogues and interface texts are UTF-8 whatever the character-type locale.
    bind_textdomain_codeset("Game", "UTF-8");
    textdomain("Game");
}

void GameInitializer::BuildVideoModeList(const std::vector<DisplayMode>& enumerated)
{
    settings_.videoModes.clear();
    // The 32-bit pass comes first, so each size is kept once, at the deepest of these three
    // depths. A 1280x1024 mode offered at 32 and 16 bits is listed only at 32. Modes smaller than
    // 1024x768, or with other depths, are never listed.
    for (uint8_t bits : {32, 24, 16})
    {
        for (const DisplayMode& mode : enumerated)
        {
            if (mode.width < 1024 || mode.height < 768 || mode.bitsPerPixel != bits)
                continue;
            bool listed = false;
            for (const DisplayMode& kept : settings_.videoModes)
                listed = listed || (kept.width == mode.width && kept.height == mode.height &&
                                    kept.bitsPerPixel >= mode.bitsPerPixel);
            if (!listed)
                settings_.videoModes.push_back(mode);
        }
    }
}

bool GameInitializer::StartDisplay()
{
    DPY::StartDevil();
    if (!DPY_Api::InitDirect3D())
    {
        SYS::ShowErrorBoxWhenEnabled("Display initialization failed", settings_.title);
        return false;
    }
    DPY_Screen& screen = DPY::Screen;
    screen.windowed = !settings_.fullScreen;
    screen.fullScreenVerticalSync = false;
    screen.useModeList = true;
    screen.fixedSizeWindow = !settings_.resizableWindow;
    screen.hiddenWindow = settings_.hiddenWindow;
    screen.multisampleType = static_cast<uint16_t>(settings_.multisampleCount);
    screen.depthBits = 32;
    screen.title = settings_.titleBar;
    // Sizes are checked before ReadSurfaces copies them into the two main surfaces.
    settings_.width = CheckedSurfaceSize("Screen width", settings_.width);
    settings_.height = CheckedSurfaceSize("Screen height", settings_.height);
    ReadSurfaces(!settings_.noShaders);
    // An index in range replaces the size after the surfaces were sized. Surface 0 is corrected
    // below from the size actually opened. An index of -1, or one past the list, keeps the checked
    // size.
    if (settings_.videoModeIndex >= 0 && static_cast<size_t>(settings_.videoModeIndex) < settings_.videoModes.size())
    {
        settings_.width = settings_.videoModes[settings_.videoModeIndex].width;
        settings_.height = settings_.videoModes[settings_.videoModeIndex].height;
    }
    screen.width = static_cast<int32_t>(settings_.width);
    screen.height = static_cast<int32_t>(settings_.height);
    if (!DPY::InitializeDisplay())
    {
        SYS::ShowErrorBoxWhenEnabled("Display memory failed", settings_.title);
        return false;
    }
    // The main surfaces take the size really opened: a request of zeros has become the default size.
    if (!settings_.surfaces.empty())
    {
        settings_.surfaces[0].width = static_cast<uint32_t>(screen.width);
        settings_.surfaces[0].height = static_cast<uint32_t>(screen.height);
        FitDepthSurface(settings_.surfaces[0].width, settings_.surfaces[0].height);
    }
    DPY::CreateDisplayHandlers();
    ReadTextureOptions();
    DPY::Immediate2dQuad::Instance();
    if (settings_.noShaders)
        DPY_Api::InstancePointer()->SetPixelShaderLevel(0);
    displayWindow_ = screen.window;
    if (!displayWindow_)
    {
        SYS::ShowErrorBoxWhenEnabled("No display window", settings_.title);
        return false;
    }
    CreateSurfaces();
    return true;
}

void GameInitializer::ReadTextureOptions()
{
    DPY::TextureHandler* handler = DPY::TextureHandler::InstancePointer();
    if (!handler || !configuration_->SetSection("Textures"))
        return;
    // A negative count would read as billions of halvings.
    handler->reductionCount = static_cast<uint32_t>(std::max(configuration_->GetInt("ReduceSize", 0), 0));
}

void GameInitializer::CreateSurfaces()
{
    for (SurfaceDescription& description : settings_.surfaces)
    {
        // Type 3 entries and entries that already have a surface are skipped, so a second call
        // never replaces a surface. A failed Create is only a warning and keeps the pointer.
        if (description.type == 3 || description.surface)
            continue;
        description.surface = new DPY_Surface;
        if (!description.surface->Create(-1, description.width, description.height, description.format,
                                         description.type))
            SYS::Report(SYS::Warning, 0, "Unable to create the surface '%s' (%ux%u)", description.name.c_str(),
                        description.width, description.height);
    }
}

uint32_t GameInitializer::CheckedSurfaceSize(const std::string& what, uint32_t size)
{
    // Sizes come from files and scripts: a negative width reads as billions.
    const DPY_Api* api = DPY_Api::InstancePointer();
    // With no API, or one reporting 0, the bound is INT32_MAX. The limit exists because
    // uint32_t(-1) is 4294967295, which is then refused and turned into 0, the value later treated
    // as the default size.
    const uint32_t largest = api && api->LargestTextureSize() ? api->LargestTextureSize() : uint32_t(INT32_MAX);
    if (size <= largest)
        return size;
    SYS::Report(SYS::Error, 0, "%s %u is outside 1 .. %u; the default is kept", what.c_str(), size, largest);
    return 0;
}

void GameInitializer::ReadSurfaces(bool shadersOn)
{
    // Entry 0 (type 1) and entry 1 (type 2) always come first. Entry 1 is the surface
    // FitDepthSurface grows, and configured surfaces follow from index 2.
    settings_.surfaces.resize(2);
    settings_.surfaces[0].type = 1;
    settings_.surfaces[0].width = settings_.width;
    settings_.surfaces[0].height = settings_.height;
    settings_.surfaces[1].type = 2;
    settings_.surfaces[1].width = settings_.width;
    settings_.surfaces[1].height = settings_.height;
    if (shadersOn)
    {
        // The configured surfaces are read only with shaders on; otherwise only the two main
        // entries exist.
        for (unsigned index = 0; configuration_->SetIndexedSection("SURFACES/SURFACE", index); ++index)
        {
            SurfaceDescription surface;
            surface.name = configuration_->GetString("name", "");
            const std::string what = "Surface '" + surface.name + "'";
            surface.width = CheckedSurfaceSize(what + " width", uint32_t(configuration_->GetInt("width", 0)));
            surface.height = CheckedSurfaceSize(what + " height", uint32_t(configuration_->GetInt("height", 0)));
            if (surface.name == "shadows")
            {
                // A preset shadow map size overrides the configured one and leaves shadowsEnabled
                // as it was. Otherwise a configured width turns shadows on and sets the size, and
                // a width of 0 turns them off.
                if (settings_.shadowMapSize != 0)
                    surface.width = surface.height = CheckedSurfaceSize("Shadow map size", settings_.shadowMapSize);
                else if (surface.width != 0)
                {
                    settings_.shadowsEnabled = true;
                    settings_.shadowMapSize = surface.width;
                }
                else
                    settings_.shadowsEnabled = false;
            }
            // Depth sharing is allowed only without multisampling. The largest shared width and
            // height are tracked separately: 2048x1024 and 1024x2048 give 2048x2048.
            surface.shareDepth = configuration_->GetBool("share_depth", false) && settings_.multisampleCount <= 1;
            if (surface.shareDepth)
            {
                settings_.largestSharedDepthWidth = std::max(settings_.largestSharedDepthWidth, surface.width);
                settings_.largestSharedDepthHeight = std::max(settings_.largestSharedDepthHeight, surface.height);
            }
            surface.type = DPY_Surface::TypeFromString(configuration_->GetString("type", ""));
            surface.format = DPY_Surface::FormatFromString(configuration_->GetString("format", ""));
            settings_.surfaces.push_back(surface);
        }
    }
    // The depth surface grows to cover every sharing surface. With a 1280x720 screen and a
    // 2048x2048 shared surface it becomes 2048x2048.
    FitDepthSurface(settings_.largestSharedDepthWidth, settings_.largestSharedDepthHeight);
}

void GameInitializer::FitDepthSurface(uint32_t width, uint32_t height)
{
    // Entry 1 must exist; the size only grows, never shrinks.
    SurfaceDescription& depth = settings_.surfaces[1];
    depth.width = std::max(depth.width, width);
    depth.height = std::max(depth.height, height);
}

bool GameInitializer::StartEffects()
{
    if (!VFX::Initialize())
        return SYS::Fail(SYS::Error, 1, "Effects initialization failed");
    VFX::EffectDefinitionHandler& definitions = *VFX::EffectDefinitionHandler::InstancePointer();
    definitions.Init(settings_.effectDefinitionCapacity);
    VFX_EffectHandler::Initialize(settings_.effectPoolSize);
    // Folders under the external root are searched first.
    const std::string externalRoot = GamePath("ExternalRoot");
    const auto addFolders = [&](const std::string& root)
    {
        definitions.AddEffectsDirectory(root + GamePath("Effects"));
        definitions.AddMapsDirectory(root + GamePath("EffectsMaps"));
        definitions.AddModelsDirectory(root + GamePath("EffectsModels"));
    };
    if (!externalRoot.empty())
        addFolders(externalRoot + "/");
    addFolders(std::string());
    // Installed last, so Shutdown's identity check sees this service only after the effects have
    // started.
    MDL::SetEffectService(&VFX::ModelEffectService::Get());
    return true;
}

bool GameInitializer::StartModels()
{
    if (!models_)
        models_ = &MDL::ModelManager::Instance();
    models_->OptimizeMeshShader = settings_.optimizeMeshShader;
    models_->SaveOptimization = settings_.saveOptimization;
    models_->LoadOptimization = settings_.loadOptimization;
    const std::string& models = settings_.gamePaths["Models"];
    const std::string& externalRoot = settings_.gamePaths["ExternalRoot"];
    // With an external root, the indexer takes that root's Models folder. The configured Models
    // folder is then only searched, not indexed.
    if (externalRoot.empty())
        models_->AddIndexer(models);
    else
    {
        models_->AddIndexer((std::filesystem::path(externalRoot) / "Models").string());
        models_->AddSearchPath(models);
    }
    return true;
}

bool GameInitializer::StartSound()
{
    if (!sound_)
        sound_ = &SND::SoundManager::Instance();
    // A device that cannot be opened leaves the game silent, not stopped.
    sound_->Init(settings_.soundDevice);
    sound_->SetListenerGain(settings_.generalVolume);
    sound_->SetMusicVolume(settings_.musicVolume);
    sound_->SetSoundVolume(settings_.soundVolume);
    const std::string& externalRoot = settings_.gamePaths["ExternalRoot"];
    // Both entries go to the front, "." last, so the search order is ".", then the external root,
    // then any earlier roots.
    if (!externalRoot.empty())
        sound_->searchRoots.push_front(externalRoot);
    sound_->searchRoots.push_front(".");
    return true;
}

void GameInitializer::SetWindowIcon()
{
    // Does nothing before StartDisplay or when the window has no native handle; an icon that fails
    // to load is skipped too.
    if (!displayWindow_ || !displayWindow_->handle)
        return;
    // A window has one icon here, which the desktop scales to its small size: the large one.
    constexpr int kIconSize = 32;
    const std::vector<uint32_t> icon = LoadIconResource(settings_.iconResource, kIconSize);
    if (!icon.empty())
        displayWindow_->handle->SetIcon(kIconSize, kIconSize, icon.data());
}

void GameInitializer::SetWindowTitleSuffix(const std::string& text)
{
    // Sets "<titleBar> - <text>". Before StartDisplay there is no window and the call does
    // nothing.
    if (displayWindow_)
        displayWindow_->handle->SetTitle((settings_.titleBar + " - " + text).c_str());
}

SurfaceDescription* FindSurfaceDescription(GameInitializer& initializer, const std::string& name)
{
    // Returns the first surface with that name, or nullptr. The two main entries get no name from
    // ReadSurfaces.
    for (SurfaceDescription& surface : initializer.Settings().surfaces)
        if (surface.name == name)
            return &surface;
    return nullptr;
}
} // namespace GAF

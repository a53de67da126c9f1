// The engine's services for scripts: screenshots, sounds and music, the pause, the
// Lua table "GameEngine" and the framework's Lua globals.
#include "core/LUA/Binding.h"
#include "core/LUA/LuaStateOutFileString.h"
#include "core/LUA/ScriptFiles.h"
#include "core/SYS/Clock.h"
#include "core/SYS/Date.h"
#include "core/SYS/Paths.h"
#include "core/SYS/Report.h"
#include "core/XML/Dom.h"
#include "core/XML/Interpret.h"
#include "core/XML/Platform.h"
#include "display/RenderTarget.h"
#include "display/Surface.h"
#include "framework/GameEngine.h"
#include "framework/GameInitializer.h"
#include "gui/GUI/Translate.h"
#include "input/CommandCategory.h"
#include "platform/lua/LuaState.h"
#include "sound/SoundEmitter.h"
#include "sound/SoundEmitterGroup.h"
#include "sound/SoundManager.h"

#include <cstdio>
#include <filesystem>
#include <gc/gc.h>
#include <system_error>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>

namespace GAF
{
namespace
{
namespace fs = std::filesystem;

// What "dumpString" may return: a script's data is far smaller.
constexpr size_t kMaximumDumpBytes = size_t(4) << 20;

// The display's limit on effect passes; 0 means no limit.
uint32_t maxEffectPasses = 0;

// Succeeds whenever the folder is a directory afterwards. A folder that already existed counts as
// success, and the creation error is not examined.
bool CreateFolder(const fs::path& folder)
{
    std::error_code error;
    fs::create_directories(folder, error);
    return fs::is_directory(folder, error);
}

// Stands in for script functions that do nothing here, so scripts calling "SwitchRenderAxis",
// "UpdateMemoryInfos" or "ResetMemoryInfos" keep running.
void Nothing() {}

// Scripts show what they ask for in the interface, which draws Latin-1.
std::string GetText(const std::string& text)
{
    return GUI::Translate(text);
}

// Script output is discarded.
void Print(const std::string&) {}

void CollectGarbage()
{
    // Backs the Lua global "gccollect". It runs a full collection of the Boehm collector's heap,
    // not of the Lua state's own objects.
    GC_gcollect();
}

int InterpretXmlWithExternalStyleSheet(lua_State* lua)
{
    // The document name is argument 2 and the style sheet name argument 3, both passed through
    // ScriptFile. The count of values pushed is returned to Lua.
    const std::string xml = LUA::ScriptFile(LUA::GetCheckedArgument<std::string>(lua, 2));
    return LUA::PushInterpretedFile(lua, xml, LUA::ScriptFile(LUA::GetCheckedArgument<std::string>(lua, 3)));
}

int InterpretXml(lua_State* lua)
{
    const std::string xml = LUA::ScriptFile(LUA::GetCheckedArgument<std::string>(lua, 2));
    // When ScriptFile gives an empty name nothing is interpreted, and a null document goes to
    // PushDocumentText.
    return LUA::PushDocumentText(lua, xml.empty() ? nullptr : XML::Interpret(xml));
}

int InterpretXmlStringWithExternalStyleSheet(lua_State* lua)
{
    // Argument 2 is the XML text itself; only the style sheet in argument 3 is a file name.
    const std::string text = LUA::GetCheckedArgument<std::string>(lua, 2);
    return LUA::PushInterpretedString(lua, text, LUA::ScriptFile(LUA::GetCheckedArgument<std::string>(lua, 3)));
}

// The value as Lua text under the name, with Windows line ends and no line feed at the end.
int DumpString(lua_State* lua)
{
    // Argument 1 is the value and argument 2 the name it is dumped under. The name is read before
    // the nil test, so it is required even for a nil value.
    const std::string name = LUA::GetCheckedArgument<std::string>(lua, 2);
    // A nil value gives an empty string instead of an assignment of nil.
    if (lua_isnil(lua, 1))
    {
        lua_pushstring(lua, "");
        return 1;
    }
    LuaPlus::LuaState* state = LuaPlus::LuaState::CastState(lua);
    LUA::LuaStateOutFileString output;
    // Keys are written alphabetically with no depth limit, and output stops at kMaximumDumpBytes
    // (4194304 bytes). A false return means the text was cut. The cut is reported, and the partial
    // text is still returned.
    if (!state->DumpObject(output, name.c_str(), LuaPlus::LuaObject(state, 1), LuaPlus::LuaState::DUMP_ALPHABETICAL, 0,
                           LuaPlus::LuaState::kNoMaximumDepth, kMaximumDumpBytes))
        SYS::Report(SYS::Error, 0, "dumpString: the dump of '%s' passed %zu bytes and was cut there", name.c_str(),
                    kMaximumDumpBytes);
    std::string text;
    // Every '\n' becomes "\r\n", so "a\nb" gives "a\r\nb".
    for (char c : output.GetText())
        text += c == '\n' ? std::string("\r\n") : std::string(1, c);
    // Only line-feed characters are removed from the end.
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    lua_pushlstring(lua, text.data(), text.size());
    return 1;
}
} // namespace

uint32_t MaxEffectPasses()
{
    // A single file-level value shared by every GameEngine, not kept per instance.
    return maxEffectPasses;
}

std::string FormatScreenshotFilename(const std::string& folder, const std::string& prefix, const SYS::Date& date)
{
    char stamp[32];
    // The year is taken modulo 100 and each field is zero-padded to two digits; month 3 prints
    // "03". The fields run year, month, day, then '_', hour, minute, then '_', seconds and ".png".
    std::snprintf(stamp, sizeof stamp, "%02d%02d%02d_%02d%02d_%02d.png", date.year % 100, date.month, date.day,
                  date.hour, date.minute, date.second);
    // The prefix and the stamp are joined with no separator: prefix "screen" gives
    // "<folder>/screen" followed directly by the stamp.
    return (fs::path(folder) / prefix).string() + stamp;
}

void GameEngine::RegisterLuaTable()
{
    using T = GameEngine;
    // The table is made in the initializer's global Lua state. Scripts call GetCurrentTime, which
    // maps to AccumulatedTime. The three XML entries are raw Lua functions that read their own
    // arguments from index 2.
    const LuaPlus::LuaObject table = initializer_.LuaState()->GetGlobals().CreateTable("GameEngine");
    LUA::PublishObject<T>(table, this);
    LUA::RegisterFunction(table, "GetAccurateTime", SYS::GetAccurateTime);
    LUA::RegisterMethod<T>(table, "GetDeltaTime", &T::GetDeltaTime);
    LUA::RegisterMethod<T>(table, "GetDeltaTimeR32", &T::GetDeltaTimeR32);
    LUA::RegisterMethod<T>(table, "GetCurrentTime", &T::AccumulatedTime);
    LUA::RegisterMethod<T>(table, "GenerateScreenshotFilename", &T::GenerateScreenshotFilename);
    LUA::RegisterMethod<T>(table, "TakeScreenshot", &T::TakeScreenshot);
    LUA::RegisterMethod<T>(table, "GetUserPath", &T::GetUserPath);
    LUA::RegisterMethod<T>(table, "ReloadCommands", &T::ReloadCommands);
    LUA::RegisterMethod<T>(table, "ReloadSounds", &T::ReloadSounds);
    LUA::RegisterMethod<T>(table, "PlaySound", &T::PlaySound);
    LUA::RegisterMethod<T>(table, "PlayMusic", &T::PlayMusic);
    LUA::RegisterMethod<T>(table, "StopMusic", &T::StopMusic);
    LUA::RegisterMethod<T>(table, "GetMusicSource", &T::GetMusicSource);
    LUA::RegisterFunction(table, "SwitchRenderAxis", Nothing);
    LUA::RegisterMethod<T>(table, "AddMessage", &T::AddMessage);
    LUA::RegisterMethod<T>(table, "IsInPause", &T::IsInPause);
    LUA::RegisterMethod<T>(table, "SwitchPause", &T::SwitchPause);
    LUA::RegisterMethod<T>(table, "Pause", &T::Pause);
    LUA::RegisterMethod<T>(table, "Unpause", &T::Unpause);
    LUA::RegisterMethod<T>(table, "SetMustExit", &T::SetMustExit);
    LUA::RegisterMethod<T>(table, "SetNbrMaxFxPasses", &T::SetNbrMaxFxPasses);
    LUA::RegisterMethod<T>(table, "IncreaseNbrMaxFxPasses", &T::IncreaseNbrMaxFxPasses);
    LUA::RegisterMethod<T>(table, "DecreaseNbrMaxFxPasses", &T::DecreaseNbrMaxFxPasses);
    LUA::RegisterMethod<T>(table, "ClearShadowMap", &T::ClearShadowMap);
    table.Register("InterpretXMLWithExternalStyleSheet", InterpretXmlWithExternalStyleSheet);
    table.Register("InterpretXML", InterpretXml);
    table.Register("InterpretXMLStringWithExternalStyleSheet", InterpretXmlStringWithExternalStyleSheet);
    LUA::RegisterMethod<T>(table, "GetCommands", &T::GetCommands);
    LUA::RegisterMethod<T>(table, "GetBugReport", &T::GetBugReport);
    LUA::RegisterMethod<T>(table, "SetWindowTitleSuffix", &T::SetWindowTitleSuffix);
    LUA::RegisterFunction(table, "UpdateMemoryInfos", Nothing);
    LUA::RegisterFunction(table, "ResetMemoryInfos", Nothing);
    // Runs after every entry above is in place.
    RegisterLua(table);
}

void GameEngine::RegisterLuaGlobals(const LuaPlus::LuaObject& globals)
{
    LUA::RegisterFunction(globals, "gettext", GetText);
    // Script output goes nowhere. "__release" is set true for scripts to test.
    LUA::RegisterFunction(globals, "print", Print);
    globals.Register("dumpString", DumpString);
    LUA::RegisterFunction(globals, "gccollect", CollectGarbage);
    globals.SetBoolean("__release", true);
}

std::string GameEngine::GetUserPath()
{
    // Empty when SetUpHomeDirectory could not prepare the home folder.
    return initializer_.Settings().userPath;
}

void GameEngine::SetNbrMaxFxPasses(int count)
{
    // The int is converted to unsigned, so -1 becomes 4294967295.
    maxEffectPasses = static_cast<uint32_t>(count);
}

void GameEngine::IncreaseNbrMaxFxPasses()
{
    ++maxEffectPasses;
}

void GameEngine::DecreaseNbrMaxFxPasses()
{
    // Stops at zero instead of wrapping. From 1, a decrease gives 0, the no-limit value.
    if (maxEffectPasses != 0)
        --maxEffectPasses;
}

int GameEngine::AddMessage(lua_State* lua)
{
    // The text in argument 2 is read and dropped; no values are returned to Lua.
    LUA::GetCheckedArgument<std::string>(lua, 2);
    return 0;
}

int GameEngine::GetMusicSource(lua_State* lua)
{
    return SND::SoundEmitter::PushLuaTable(lua, musicEmitter_);
}

// The input commands are not bound until the input subsystem exists.
int GameEngine::GetCommands(lua_State* lua)
{
    if (!commonCategory)
    {
        lua_pushnil(lua);
        return 1;
    }
    LuaPlus::LuaObject table;
    // A new table on every call, made in the initializer's state and pushed onto the calling
    // state.
    table.AssignNewTable(initializer_.LuaState());
    commonCategory->RegisterLuaMethods(table);
    table.Push(lua);
    return 1;
}

void GameEngine::SetWindowTitleSuffix(const std::string& text)
{
    initializer_.SetWindowTitleSuffix(text);
}

std::string GameEngine::GetScreenshotDirectory()
{
    const StartSettings& settings = initializer_.Settings();
    std::string folder;
    // The configured folder and its title subfolder are both created. Any failure shows an error
    // box and returns an empty string, which callers read as "no screenshot".
    if (!SYS::ResolveDataPath(settings.screenshotFolder, folder) || !CreateFolder(folder) ||
        !CreateFolder(fs::path(folder) / settings.title))
    {
        XML::ShowError("Screenshot Error", "Could not access screenshot directory:\n" + settings.screenshotFolder);
        return {};
    }
    return (fs::path(folder) / settings.title).string();
}

std::string GameEngine::GenerateScreenshotFilename()
{
    const std::string folder = GetScreenshotDirectory();
    // No directory, no name: an empty result.
    if (folder.empty())
        return {};
    return FormatScreenshotFilename(folder, initializer_.Settings().screenshotPrefix, SYS::Date());
}

void GameEngine::TakeScreenshot(const std::string& fileName)
{
    // An empty name asks for a generated one. The call recurses once with that name, or does
    // nothing when no directory could be made.
    if (fileName.empty())
    {
        const std::string generated = GenerateScreenshotFilename();
        if (!generated.empty())
            TakeScreenshot(generated);
        return;
    }
    std::string path;
    DPY_Surface* surface = renderTarget_->ColorSurface();
    // An unresolvable name is neither saved nor reported. A missing color surface or a failed save
    // is reported.
    if (SYS::ResolveDataPath(fileName, path) && (!surface || !surface->Api()->SaveToFile(path)))
        SYS::Report(SYS::Error, 0, "Cannot save the screenshot '%s'", path.c_str());
    // Recorded whatever became of the save.
    lastScreenshotName_ = fileName;
}

void GameEngine::LoadSoundConfiguration()
{
    SND::SoundManager* sound = SND::SoundManager::InstancePointer();
    if (!sound)
        return;
    StartSettings& settings = initializer_.Settings();
    sound->Reset();
    sound->SetPreloading(settings.preloadSounds);
    const std::string soundFile = (fs::path(settings.gamePaths["Sounds"]) / "Sounds.xml").string();
    const std::string musicFile = (fs::path(settings.gamePaths["Music"]) / "Musics.xml").string();
    const std::string& externalRoot = settings.gamePaths["ExternalRoot"];
    // Lists under the external root load before the game's own, each as Sounds.xml or Musics.xml
    // under its configured folder.
    if (!externalRoot.empty())
    {
        sound->LoadSoundFile((fs::path(externalRoot) / soundFile).string());
        sound->LoadSoundFile((fs::path(externalRoot) / musicFile).string());
    }
    sound->LoadSoundFile(soundFile);
    sound->LoadSoundFile(musicFile);
}

void GameEngine::ReloadSounds()
{
    std::string music;
    if (musicEmitter_)
    {
        if (musicEmitter_->IsPlayable())
            musicEmitter_->Stop();
        // The music's name is kept so the same music restarts once the reload has made a new
        // emitter.
        music = musicEmitter_->GetSoundName();
    }
    // The reload destroys every emitter, this one too.
    musicEmitter_ = nullptr;
    LoadSoundConfiguration();
    // With no earlier music the name is empty. PlayMusic then still creates and starts a fresh
    // emitter without setting a buffer.
    PlayMusic(music);
}

void GameEngine::PlayMusic(const std::string& name)
{
    SND::SoundManager* sound = SND::SoundManager::InstancePointer();
    if (!sound)
        return;
    if (!musicEmitter_)
        musicEmitter_ = sound->GetEmitterManager().GetOrCreateGroup(musicSourceName_)->GetEmitter(true);
    if (!musicEmitter_)
        return;
    if (musicEmitter_->IsPlayable())
        musicEmitter_->Stop();
    // An empty name replays the buffer the emitter already holds. Other names go through
    // GetOrFallback.
    if (!name.empty())
        musicEmitter_->SetBuffer(sound->GetOrFallback(name));
    musicEmitter_->Play();
}

void GameEngine::StopMusic()
{
    if (musicEmitter_ && musicEmitter_->IsPlayable())
        musicEmitter_->Stop();
}

void GameEngine::PlaySound(const std::string& name)
{
    // Plays on the group named soundSourceName_. Without a sound manager nothing happens.
    if (SND::SoundManager* sound = SND::SoundManager::InstancePointer())
        sound->PlaySoundOnGroup(name, soundSourceName_);
}
} // namespace GAF

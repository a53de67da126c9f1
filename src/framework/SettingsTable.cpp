// The Lua table "Settings": the profile script changes start-up settings through it.
#include "core/LUA/Binding.h"
#include "framework/GameInitializer.h"
#include "platform/lua/LuaState.h"

namespace GAF
{
uint32_t AtLeastOneSample(uint32_t count)
{
    // Counts 0 and 1 both give 1; 4 stays 4.
    return count > 1 ? count : 1;
}

int GameInitializer::GetVideoModeList(lua_State* lua)
{
    LuaPlus::LuaObject list;
    // The table is built on the initializer's own state and pushed on the caller's stack as the
    // one return value.
    list.AssignNewTable(lua_);
    for (size_t i = 0; i < settings_.videoModes.size(); ++i)
    {
        const DisplayMode& mode = settings_.videoModes[i];
        // Entries are keyed from 1, as Lua arrays are, and repeat that key in "i": the third mode
        // is list[3] with i = 3.
        LuaPlus::LuaObject entry = list.CreateTable(static_cast<int>(i + 1));
        entry.SetNumber("i", static_cast<double>(i + 1));
        entry.SetNumber("w", mode.width);
        entry.SetNumber("h", mode.height);
        entry.SetNumber("bpp", mode.bitsPerPixel);
    }
    list.Push(lua);
    return 1;
}

void GameInitializer::SetScreenParameters(bool fullScreen, unsigned width, unsigned height, unsigned multisampleCount)
{
    settings_.fullScreen = fullScreen;
    settings_.width = width;
    settings_.height = height;
    // Set to -1 instead of a list index, since the screen size now comes from these arguments.
    settings_.videoModeIndex = -1;
    settings_.multisampleCount = AtLeastOneSample(multisampleCount);
}

void GameInitializer::SetScreenNbrMultisamples(unsigned count)
{
    settings_.multisampleCount = AtLeastOneSample(count);
}

void GameInitializer::SetShadowMapSize(unsigned size)
{
    // For example, 0 switches shadows off and leaves the size unchanged; 2048 switches them on
    // with size 2048.
    settings_.shadowsEnabled = size != 0;
    if (size != 0)
        settings_.shadowMapSize = size;
}

void GameInitializer::RegisterLuaSettings()
{
    using T = GameInitializer;
    // Without a Lua state nothing is registered, and settingsTable_ stays empty.
    if (!lua_)
        return;
    // Kept in settingsTable_, so the global table "Settings" is held for as long as the
    // initializer lives.
    settingsTable_ = lua_->GetGlobals().CreateTable("Settings");
    const LuaPlus::LuaObject& table = settingsTable_;
    // The object is published into the table before the methods are registered, so each method
    // called from a script acts on this initializer.
    LUA::PublishObject<T>(table, this);
    LUA::RegisterMethod<T>(table, "GetVideoModeList", &T::GetVideoModeList);
    LUA::RegisterMethod<T>(table, "SetScreenParameters", &T::SetScreenParameters);
    LUA::RegisterMethod<T>(table, "IsFullScreen", &T::IsFullScreen);
    LUA::RegisterMethod<T>(table, "SetFilteringLevel", &T::SetFilteringLevel);
    LUA::RegisterMethod<T>(table, "GetFilteringLevel", &T::GetFilteringLevel);
    LUA::RegisterMethod<T>(table, "GetNbrSupportedFilteringLevels", &T::GetNbrSupportedFilteringLevels);
    LUA::RegisterMethod<T>(table, "GetScreenNbrMultisamples", &T::GetScreenNbrMultisamples);
    LUA::RegisterMethod<T>(table, "SetScreenNbrMultisamples", &T::SetScreenNbrMultisamples);
    LUA::RegisterMethod<T>(table, "GetShadowMapSize", &T::GetShadowMapSize);
    LUA::RegisterMethod<T>(table, "SetShadowMapSize", &T::SetShadowMapSize);
    LUA::RegisterMethod<T>(table, "GetUserPath", &T::GetUserPath);
    LUA::RegisterMethod<T>(table, "SetGeneralVolume", &T::SetGeneralVolume);
    LUA::RegisterMethod<T>(table, "SetMusicVolume", &T::SetMusicVolume);
    LUA::RegisterMethod<T>(table, "SetSoundVolume", &T::SetSoundVolume);
}
} // namespace GAF

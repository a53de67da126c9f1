// The Lua table "SND": scripts switch, mix and play sounds through it.
#include "core/LUA/Binding.h"
#include "sound/SoundEmitter.h"
#include "sound/SoundEmitterGroup.h"
#include "sound/SoundManager.h"

#include <AL/al.h>

namespace SND
{
namespace
{
// A field of the table argument, or the default when it has another Lua type.
std::string StringField(const LuaPlus::LuaObject& table, const char* key)
{
    const LuaPlus::LuaObject field = table[key];
    // A field that is missing or not a string reads as empty.
    return field.IsString() ? std::string(field.GetString(), field.StrLen()) : std::string();
}

bool BooleanField(const LuaPlus::LuaObject& table, const char* key)
{
    const LuaPlus::LuaObject field = table[key];
    // Anything but a Lua boolean, including a missing field, reads as false.
    return field.IsBoolean() && field.GetBoolean();
}
} // namespace

void SoundManager::EnableMusic(bool on)
{
    // Music is stopped before the flag changes; turning music on starts nothing by itself.
    if (!on)
        emitterManager_.StopMusics();
    musicOn = on;
}

void SoundManager::EnableSound(bool on)
{
    // Only non-music groups are stopped, so music keeps playing when sound is switched off.
    if (!on)
        emitterManager_.CallOnSoundGroups(&SoundEmitterGroup::StopAll);
    soundOn = on;
}

void SoundManager::SetListenerGain(float gain)
{
    alListenerf(AL_GAIN, gain);
}

float SoundManager::GetListenerGain() const
{
    // Starts at zero so a value is returned even if OpenAL writes none.
    ALfloat gain = 0.0f;
    alGetListenerf(AL_GAIN, &gain);
    return gain;
}

void SoundManager::SetMusicVolume(float volume)
{
    musicVolume = volume;
    // Stored for later use as well as pushed to every music group, whose SetVolume also sets each
    // of its emitters' volumes.
    emitterManager_.SetOnMusicGroups(&SoundEmitterGroup::SetVolume, volume);
}

void SoundManager::SetSoundVolume(float volume)
{
    soundVolume = volume;
    // Non-music groups only; the value is also the starting volume of every group the emitter
    // manager creates later.
    emitterManager_.SetOnSoundGroups(&SoundEmitterGroup::SetVolume, volume);
}

void SoundManager::StopAllMusics()
{
    emitterManager_.StopMusics();
}

void SoundManager::StopAllSounds()
{
    emitterManager_.CallOnSoundGroups(&SoundEmitterGroup::StopAll);
}

int SoundManager::LuaGetEmitter(lua_State* state)
{
    // The group name is the second Lua argument; a value that is not a string raises a Lua error,
    // and a new name creates the group.
    const std::string name = luaL_checkstring(state, 2);
    // No stealing here, so a full group whose emitters are all busy yields no emitter.
    return SoundEmitter::PushLuaTable(state, emitterManager_.GetOrCreateGroup(name)->GetEmitter(false));
}

int SoundManager::LuaCreateSoundBuffer(lua_State* state)
{
    // A non-table second argument is a Lua argument error.
    if (lua_type(state, 2) != LUA_TTABLE)
        return luaL_argerror(state, 2, "bad argument");
    const LuaPlus::LuaObject table(LuaPlus::LuaState::CastState(state), 2);
    const std::string name = StringField(table, "name");
    // A missing or empty name does nothing; missing root or path become empty strings, and missing
    // loop or stream flags are false.
    if (!name.empty())
        CreateSoundBuffer(name, StringField(table, "root"), StringField(table, "path"), BooleanField(table, "loop"),
                          BooleanField(table, "stream"));
    // Returns no values to Lua, even when the description was refused.
    return 0;
}

void SoundManager::RegisterLuaTable(LuaPlus::LuaState* state)
{
    using T = SoundManager;
    // Creates the global table "SND" that scripts call into.
    const LuaPlus::LuaObject table = state->GetGlobals().CreateTable("SND");
    LUA::PublishObject<T>(table, this);
    LUA::RegisterMethod<T>(table, "EnableMusic", &T::EnableMusic);
    LUA::RegisterMethod<T>(table, "EnableSound", &T::EnableSound);
    LUA::RegisterMethod<T>(table, "EnableSoundLoading", &T::EnableSoundLoading);
    // Lua names differ from the members here: EnableSoundPreload maps to SetPreloading, and
    // SetVolume and GetVolume to the listener gain.
    LUA::RegisterMethod<T>(table, "EnableSoundPreload", &T::SetPreloading);
    LUA::RegisterMethod<T>(table, "SetVolume", &T::SetListenerGain);
    LUA::RegisterMethod<T>(table, "SetMusicVolume", &T::SetMusicVolume);
    LUA::RegisterMethod<T>(table, "SetSoundVolume", &T::SetSoundVolume);
    LUA::RegisterMethod<T>(table, "GetVolume", &T::GetListenerGain);
    LUA::RegisterMethod<T>(table, "GetMusicVolume", &T::GetMusicVolume);
    LUA::RegisterMethod<T>(table, "GetSoundVolume", &T::GetSoundVolume);
    LUA::RegisterMethod<T>(table, "GetEmitter", &T::LuaGetEmitter);
    LUA::RegisterMethod<T>(table, "StopAll", &T::StopAll);
    LUA::RegisterMethod<T>(table, "StopAllMusics", &T::StopAllMusics);
    LUA::RegisterMethod<T>(table, "StopAllSounds", &T::StopAllSounds);
    LUA::RegisterMethod<T>(table, "CreateSoundBuffer", &T::LuaCreateSoundBuffer);
    LUA::RegisterMethod<T>(table, "ReleaseSoundBuffer", &T::ReleaseSoundBuffer);
    LUA::RegisterMethod<T>(table, "IsMusicEnable", &T::IsMusicEnable);
    LUA::RegisterMethod<T>(table, "IsSoundEnable", &T::IsSoundEnable);
}
} // namespace SND

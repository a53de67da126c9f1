/*
 * Gives every buffer default playback by driving the emitter's OpenAL source directly, and exposes
 * the buffer to Lua scripts as a table of three query methods. The destructor takes the buffer off
 * the live-object list, so tables made by PushLuaTable stop resolving to it.
 */
#include "sound/SoundBuffer.h"

#include "core/LUA/Binding.h"
#include "sound/SoundBufferProperties.h"
#include "sound/SoundEmitter.h"

#include <AL/al.h>

namespace SND
{
SoundBuffer_ABC::~SoundBuffer_ABC()
{
    LUA::LiveObjects::Remove(this);
}

void SoundBuffer_ABC::Play(SoundEmitter& emitter)
{
    // The base acts on the source alone, so it plays only what is already bound or queued on the
    // emitter's source.
    alSourcePlay(emitter.GetSource());
}

void SoundBuffer_ABC::Stop(SoundEmitter& emitter)
{
    alSourceStop(emitter.GetSource());
}

void SoundBuffer_ABC::Pause(SoundEmitter& emitter)
{
    alSourcePause(emitter.GetSource());
}

void SoundBuffer_ABC::Rewind(SoundEmitter& emitter)
{
    alSourceRewind(emitter.GetSource());
}

std::string SoundBuffer_ABC::GetName() const
{
    return description_ ? description_->GetName() : std::string();
}

void SoundBuffer_ABC::PushLuaTable(lua_State* state)
{
    using T = SoundBuffer_ABC;
    LuaPlus::LuaObject table;
    table.AssignNewTable(LuaPlus::LuaState::CastState(state));
    // The object is published first; the three methods registered below are then called on the
    // object stored under "__object".
    LUA::PublishObject<T>(table, this);
    LUA::RegisterMethod<T>(table, "GetName", &T::GetName);
    LUA::RegisterMethod<T>(table, "GetLength", &T::GetLength);
    LUA::RegisterMethod<T>(table, "GetNumChannels", &T::GetNumChannels);
    table.Push(state);
}
} // namespace SND

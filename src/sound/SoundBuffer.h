#pragma once

#include <string>

struct lua_State;
namespace LuaPlus
{
class LuaObject;
}

namespace SND
{
class SoundEmitter;
class SoundBufferProperties;

// Something an emitter can play. One buffer may be bound to several emitters:
// every operation names the emitter it acts for.
class SoundBuffer_ABC
{
public:
    // The description is not owned; it gives the buffer its name and file.
    explicit SoundBuffer_ABC(SoundBufferProperties* description) : description_(description) {}
    // A script table still holding the buffer raises an error from now on.
    virtual ~SoundBuffer_ABC();
    SoundBuffer_ABC(const SoundBuffer_ABC&) = delete;
    SoundBuffer_ABC& operator=(const SoundBuffer_ABC&) = delete;

    virtual bool IsLoaded() const = 0;
    virtual bool IsEmpty() const = 0;
    virtual void Attach(SoundEmitter&) {}
    virtual void Detach(SoundEmitter&) {}
    virtual void Play(SoundEmitter& emitter);
    virtual void Stop(SoundEmitter& emitter);
    virtual void Pause(SoundEmitter& emitter);
    virtual void Rewind(SoundEmitter& emitter);
    virtual void Load() {}
    // The description's name; empty without description.
    virtual std::string GetName() const;
    virtual float GetLength() const { return 0.0f; }
    virtual float GetPlayTime(const SoundEmitter&) const { return 0.0f; }
    virtual void SetPlayTime(SoundEmitter&, float) {}
    virtual int GetNumChannels() const { return 1; }

    // A new table of the running script with "__object" and "GetName",
    // "GetLength" and "GetNumChannels", pushed on its stack.
    void PushLuaTable(lua_State* state);

    SoundBufferProperties* GetDescription() const { return description_; }

    // Multiplies the gain of every emitter the buffer is bound to.
    float gain = 1.0f;
    bool loop = false;

private:
    SoundBufferProperties* description_;
};
} // namespace SND

#pragma once

#include "sound/SoundBuffer.h"

namespace SND
{
// A buffer that the streaming thread keeps up to date for every emitter it
// plays on: streamed files and playlists.
class ManagedBuffer : public SoundBuffer_ABC
{
public:
    using SoundBuffer_ABC::SoundBuffer_ABC;

    // One step of the work for that emitter; runs on the streaming thread under
    // the stream manager's lock.
    virtual void Update(SoundEmitter& emitter) = 0;

protected:
    // Through the sound manager's stream manager; nothing without a sound manager.
    void Register(SoundEmitter& emitter);
    void Unregister(SoundEmitter& emitter);
};
} // namespace SND

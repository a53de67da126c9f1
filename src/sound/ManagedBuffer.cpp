/*
 * Passes this buffer with one emitter to the stream manager, which then runs Update for that pair
 * on the streaming thread until the same pair is unregistered.
 */
#include "sound/ManagedBuffer.h"

#include "sound/SoundManager.h"

namespace SND
{
void ManagedBuffer::Register(SoundEmitter& emitter)
{
    if (SoundManager* manager = SoundManager::InstancePointer())
        manager->GetStreamManager().Register(this, &emitter);
}

void ManagedBuffer::Unregister(SoundEmitter& emitter)
{
    if (SoundManager* manager = SoundManager::InstancePointer())
        manager->GetStreamManager().Unregister(this, &emitter);
}
} // namespace SND

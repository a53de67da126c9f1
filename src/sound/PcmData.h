#pragma once

#include "core/SYS/MemFile.h"

#include <AL/al.h>
#include <string>

namespace SND
{
// Decoded samples as alBufferData takes them: whole frames, OpenAL's channel order.
struct PcmData
{
    ALenum format = 0;
    ALsizei frequency = 0;
    SYS::ByteVector samples;
};

// The OpenAL format of interleaved PCM: mono, stereo, and the AL_EXT_MCFORMATS
// layouts of 4, 6, 7 and 8 channels; 0 for any other layout or sample size.
ALenum GetPcmFormat(int channels, int bitsPerSample);

// Reorders interleaved 16-bit frames from Vorbis's channel order into OpenAL's
// (the same for mono, stereo and quad; centre and LFE move for 5.1, 6.1 and 7.1).
void ReorderVorbisChannels(int16_t* frames, size_t frameCount, int channels);

// The file opened through the current file system, or null.
SYS_File* OpenSoundFile(const std::string& path);
} // namespace SND

/*
 * Maps interleaved PCM layouts to OpenAL format constants, reorders Vorbis multichannel frames
 * into OpenAL's order, and opens sound files through the current file system. GetPcmFormat and the
 * reorder tables go together: of the layouts given a format, only 6, 7 and 8 channels are
 * reordered.
 */
#include "sound/PcmData.h"

#include <AL/alext.h>
#include <array>
#include <cstring>

namespace SND
{
namespace
{
// Per OpenAL channel, the Vorbis channel it takes its sample from.
constexpr std::array<int, 6> kFrom51 = {0, 2, 1, 5, 3, 4};
constexpr std::array<int, 7> kFrom61 = {0, 2, 1, 6, 5, 3, 4};
constexpr std::array<int, 8> kFrom71 = {0, 2, 1, 7, 5, 6, 3, 4};

// Each frame is copied aside first, because writing in place would overwrite samples that later
// channels still read; for 5.1, OpenAL channel 1 takes Vorbis channel 2 and channel 3 takes Vorbis
// channel 5.
template <size_t N> void Reorder(int16_t* frames, size_t frameCount, const std::array<int, N>& from)
{
    int16_t frame[N];
    for (size_t i = 0; i < frameCount; ++i, frames += N)
    {
        std::memcpy(frame, frames, sizeof frame);
        for (size_t channel = 0; channel < N; ++channel)
            frames[channel] = frame[from[channel]];
    }
}
} // namespace

ALenum GetPcmFormat(int channels, int bitsPerSample)
{
    // Only 8 and 16 bits are accepted; any other size returns 0 before the channel count is looked
    // at.
    const bool wide = bitsPerSample == 16;
    if (!wide && bitsPerSample != 8)
        return 0;
    switch (channels)
    {
    case 1:
        return wide ? AL_FORMAT_MONO16 : AL_FORMAT_MONO8;
    case 2:
        return wide ? AL_FORMAT_STEREO16 : AL_FORMAT_STEREO8;
    case 4:
        return wide ? AL_FORMAT_QUAD16 : AL_FORMAT_QUAD8;
    case 6:
        return wide ? AL_FORMAT_51CHN16 : AL_FORMAT_51CHN8;
    case 7:
        return wide ? AL_FORMAT_61CHN16 : AL_FORMAT_61CHN8;
    case 8:
        return wide ? AL_FORMAT_71CHN16 : AL_FORMAT_71CHN8;
    // Three and five channels have no format here, so callers that check for 0 refuse such files.
    default:
        return 0;
    }
}

void ReorderVorbisChannels(int16_t* frames, size_t frameCount, int channels)
{
    switch (channels)
    {
    case 6:
        Reorder(frames, frameCount, kFrom51);
        break;
    case 7:
        Reorder(frames, frameCount, kFrom61);
        break;
    case 8:
        Reorder(frames, frameCount, kFrom71);
        break;
    // Mono, stereo, quad and any other count are left as they are.
    default:
        break;
    }
}

SYS_File* OpenSoundFile(const std::string& path)
{
    // Returns null without opening when no file system is installed or the path is empty; the
    // caller takes ownership of the file.
    if (!SYS::CurrentFileSystem || path.empty())
        return nullptr;
    return SYS_FileSystem::OpenFile(*SYS::CurrentFileSystem, path, SYS_File::kRead);
}
} // namespace SND

#include "core/SYS/Report.h"
#include "sound/SoundDecoders.h"
#include "sound/VorbisCallbacks.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <memory>
#include <vorbis/vorbisfile.h>

namespace SND
{
namespace
{
constexpr int kChunkSize = 32768;
// What the stream's own length may reserve at once; a lying length costs no more.
constexpr ogg_int64_t kMaximumReservation = 64 << 20;

// Appends the decoded samples; stops at the end, at an error, or where the
// stream's channel layout changes.
void DecodeSamples(OggVorbis_File& vorbis, int channels, PcmData& pcm)
{
    const size_t frameBytes = size_t(channels) * 2;
    // Decoded in place behind the samples kept so far; the array's storage is
    // aligned for 16-bit samples and grows a chunk at a time, not a read at a time.
    size_t used = pcm.samples.size();
    for (;;)
    {
        if (used + kChunkSize > size_t(INT_MAX))
            break;
        if (pcm.samples.size() < used + kChunkSize)
            pcm.samples.resize(used + kChunkSize);
        char* chunk = reinterpret_cast<char*>(pcm.samples.data() + used);
        int section = 0;
        const long read = ov_read(&vorbis, chunk, kChunkSize, 0, 2, 1, &section);
        const vorbis_info* info = read > 0 ? ov_info(&vorbis, section) : nullptr;
        if (!info || info->channels != channels)
            break;
        const size_t whole = size_t(read) - size_t(read) % frameBytes;
        ReorderVorbisChannels(reinterpret_cast<int16_t*>(chunk), whole / frameBytes, channels);
        used += whole;
    }
    pcm.samples.resize(used);
}
} // namespace

bool DecodeOggFile(const std::string& path, PcmData& pcm)
{
    pcm = PcmData();
    const std::unique_ptr<SYS_File> file(OpenSoundFile(path));
    return file && DecodeOgg(*file, path, pcm);
}

bool DecodeOgg(SYS_File& file, const std::string& path, PcmData& pcm)
{
    pcm = PcmData();
    OggVorbis_File vorbis;
    if (ov_open_callbacks(&file, &vorbis, nullptr, 0, GetFileCallbacks()) != 0)
        return false;
    const vorbis_info* info = ov_info(&vorbis, -1);
    const int channels = info ? info->channels : 0;
    const ALenum format = GetPcmFormat(channels, 16);
    if (format == 0 || info->rate <= 0 || info->rate > INT_MAX)
    {
        ov_clear(&vorbis);
        return SYS::Fail(SYS::Error, 0, "SND Error loading file %s.", path.c_str());
    }
    pcm.format = format;
    pcm.frequency = static_cast<ALsizei>(info->rate);
    // One allocation instead of a growing array's many.
    const ogg_int64_t frames = ov_pcm_total(&vorbis, -1);
    if (frames > 0)
        pcm.samples.reserve(size_t(std::min(frames, kMaximumReservation / (2 * channels)) * 2 * channels));
    DecodeSamples(vorbis, channels, pcm);
    ov_clear(&vorbis);
    return true;
}
} // namespace SND

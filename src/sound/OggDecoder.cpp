#include "core/SYS/Report.h"
#include "sound/SoundDecoders.h"
#include "sound/VorbisCallbacks.h"

#include <climits>
#include <cstdio>
#include <memory>
#include <vorbis/vorbisfile.h>

namespace SND
{
namespace
{
constexpr int kChunkSize = 32768;

// Appends the decoded samples; stops at the end, at an error, or where the
// stream's channel layout changes. False when the samples would pass the limit.
bool DecodeSamples(OggVorbis_File& vorbis, int channels, size_t limit, PcmData& pcm)
{
    const size_t frameBytes = size_t(channels) * 2;
    // Decoded in place behind the samples kept so far; the array's storage is
    // aligned for 16-bit samples and grows a chunk at a time, not a read at a time.
    size_t used = pcm.samples.size();
    for (;;)
    {
        if (pcm.samples.size() < used + kChunkSize)
            pcm.samples.resize(used + kChunkSize);
        char* chunk = reinterpret_cast<char*>(pcm.samples.data() + used);
        int section = 0;
        const long read = ov_read(&vorbis, chunk, kChunkSize, 0, 2, 1, &section);
        const vorbis_info* info = read > 0 ? ov_info(&vorbis, section) : nullptr;
        if (!info || info->channels != channels)
            break;
        const size_t whole = size_t(read) - size_t(read) % frameBytes;
        if (used + whole > limit)
            return false;
        ReorderVorbisChannels(reinterpret_cast<int16_t*>(chunk), whole / frameBytes, channels);
        used += whole;
    }
    pcm.samples.resize(used);
    return true;
}
} // namespace

bool RefuseTooLarge(const std::string& path, unsigned long long bytes, size_t limit)
{
    return SYS::Fail(SYS::Error, 0,
                     "SND Error loading file %s: %llu bytes of samples or more, over the %zu of a whole-file sound; "
                     "stream it instead.",
                     path.c_str(), bytes, limit);
}

bool DecodeOggFile(const std::string& path, PcmData& pcm, size_t limit)
{
    pcm = PcmData();
    const std::unique_ptr<SYS_File> file(OpenSoundFile(path));
    return file && DecodeOgg(*file, path, pcm, limit);
}

bool DecodeOgg(SYS_File& file, const std::string& path, PcmData& pcm, size_t limit)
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
    // The stream's own length, from its last page, refuses a bomb before any
    // decoding; a length that lies is caught while decoding.
    const ogg_int64_t frames = ov_pcm_total(&vorbis, -1);
    const unsigned long long bytes = frames > 0 ? static_cast<unsigned long long>(frames) * 2 * channels : 0;
    if (bytes > limit)
    {
        ov_clear(&vorbis);
        return RefuseTooLarge(path, bytes, limit);
    }
    pcm.format = format;
    pcm.frequency = static_cast<ALsizei>(info->rate);
    // One allocation instead of a growing array's many.
    pcm.samples.reserve(size_t(bytes));
    const bool decoded = DecodeSamples(vorbis, channels, limit, pcm);
    ov_clear(&vorbis);
    if (decoded)
        return true;
    const size_t reached = pcm.samples.size();
    pcm = PcmData();
    return RefuseTooLarge(path, reached, limit);
}
} // namespace SND

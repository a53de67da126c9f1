/*
 * Decodes an Ogg Vorbis file a piece at a time for a stream. Open binds the file to the vorbisfile
 * handle through the file callbacks, checks the channel layout and rate, records the length and
 * seeks to the start. Read then fills caller buffers with whole 16-bit frames in OpenAL's channel
 * order and records the new position. pcmPosition_ and pcmTotal_ count frames and are -1 while
 * closed or unknown. An error, a run of holes, or a chained section with another layout or rate
 * moves the position to the total, so the stream reports its end instead of retrying.
 */
#include "sound/OggStream.h"

#include "core/SYS/File.h"
#include "sound/PcmData.h"
#include "sound/VorbisCallbacks.h"

#include <algorithm>
#include <climits>

namespace SND
{
OggStream::~OggStream()
{
    CloseFile();
}

bool OggStream::IsAtEnd() const
{
    // Also true while closed or when the length is unknown (-1), so Read returns 0 in those cases.
    return pcmPosition_ < 0 || pcmTotal_ < 0 || pcmPosition_ >= pcmTotal_;
}

bool OggStream::IsEmpty() const
{
    return pcmTotal_ <= 0;
}

int OggStream::GetNumChannels() const
{
    // Reports one channel rather than zero while closed.
    return info_ ? info_->channels : 1;
}

float OggStream::GetLength() const
{
    // A stream of unknown length reports 0 seconds; 441000 frames at 44100 Hz give 10 seconds.
    if (!info_ || info_->rate <= 0 || pcmTotal_ < 0)
        return 0.0f;
    return static_cast<float>(pcmTotal_) / static_cast<float>(info_->rate);
}

void OggStream::Open(std::unique_ptr<SYS_File> file)
{
    // Any previous file is released first, so a failed open leaves the stream closed.
    CloseFile();
    if (!file || ov_open_callbacks(file.get(), &vorbis_, nullptr, 0, GetFileCallbacks()) != 0)
        return;
    // The file is kept only once vorbisfile has accepted it, and it must outlive vorbis_, which
    // reads through it via the callbacks.
    file_ = std::move(file);
    // open_ marks that vorbis_ holds state ov_clear must release, even when the checks below then
    // reject the file.
    open_ = true;
    const vorbis_info* info = ov_info(&vorbis_, -1);
    // Only layouts OpenAL plays, at a rate it takes.
    if (!info || GetPcmFormat(info->channels, 16) == 0 || info->rate <= 0 || info->rate > INT_MAX)
    {
        CloseFile();
        return;
    }
    info_ = info;
    // An unreadable total is stored as -1, which IsAtEnd treats as ended.
    pcmTotal_ = ov_pcm_total(&vorbis_, -1);
    if (pcmTotal_ < 0)
        pcmTotal_ = -1;
    // Starts the stream at time zero through the base class's seek.
    Seek(0.0f);
}

uint32_t OggStream::Read(void* destination, uint32_t size)
{
    if (!open_ || !destination || IsAtEnd())
        return 0;
    const int channels = info_->channels;
    const uint32_t frameBytes = uint32_t(channels) * 2;
    char* bytes = static_cast<char*>(destination);
    uint32_t count = 0;
    bool ended = false;
    int holes = 0;
    // Loops while a whole frame still fits: for stereo (4-byte frames) and a size of 4098, reading
    // stops with 2 bytes unused.
    while (size - count >= frameBytes)
    {
        int section = 0;
        // ov_read takes an int length, so the request is clamped; the arguments ask for
        // little-endian, signed, 16-bit words.
        const long read = ov_read(&vorbis_, bytes + count, static_cast<int>(std::min<uint32_t>(size - count, INT_MAX)),
                                  0, 2, 1, &section);
        // A hole is a gap in the data that decoding steps over; a run of them is an error.
        if (read == OV_HOLE && ++holes < 64)
            continue;
        const vorbis_info* info = read > 0 ? ov_info(&vorbis_, section) : nullptr;
        if (!info || info->channels != channels || info->rate != info_->rate)
        {
            // With read 0 after some data, ended stays false and the position comes from
            // ov_pcm_tell; an error, a new layout, or nothing read at all ends the stream.
            ended = read != 0 || count == 0;
            break;
        }
        // Only whole frames are counted; the next read writes over any partial frame's bytes.
        const uint32_t whole = uint32_t(read) - uint32_t(read) % frameBytes;
        ReorderVorbisChannels(reinterpret_cast<int16_t*>(bytes + count), whole / frameBytes, channels);
        count += whole;
    }
    // A stream that cannot go on (an error, another layout) ends where it stands.
    pcmPosition_ = ended ? pcmTotal_ : ov_pcm_tell(&vorbis_);
    return count;
}

void OggStream::SeekTo(float seconds)
{
    if (!open_)
        return;
    // A time at or past the end, or a failed seek, leaves the stream at its end instead of an
    // unknown position.
    if (seconds >= GetLength() || ov_time_seek(&vorbis_, seconds) != 0)
        pcmPosition_ = pcmTotal_;
    else
        pcmPosition_ = ov_pcm_tell(&vorbis_);
}

void OggStream::CloseFile()
{
    // ov_clear runs only when ov_open_callbacks succeeded.
    if (open_)
        ov_clear(&vorbis_);
    open_ = false;
    info_ = nullptr;
    file_.reset();
    pcmPosition_ = pcmTotal_ = -1;
}

double OggStream::GetReadTime() const
{
    if (!info_ || pcmPosition_ < 0)
        return 0.0;
    // Frames over the rate: at 22050 Hz, frame 44100 reads as 2.0 seconds.
    return double(pcmPosition_) / double(info_->rate);
}

StreamParameters::Layout OggStream::GetLayout() const
{
    if (!info_)
        return Layout();
    // Format, rate, and the bytes of one frame at 2 bytes per channel, e.g. 12 for 5.1.
    return {GetPcmFormat(info_->channels, 16), static_cast<ALsizei>(info_->rate), uint32_t(info_->channels) * 2};
}
} // namespace SND

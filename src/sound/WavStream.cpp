/*
 * Streams a PCM WAVE file in whole frames through RiffWaveReader. reader_ is set only once the
 * header is read and its channels and sample size map to an OpenAL format. Without it the stream
 * reports empty, one channel, zero length and at its end, and it reads nothing.
 */
#include "sound/WavStream.h"

#include "core/SYS/File.h"
#include "sound/PcmData.h"

#include <cmath>

namespace SND
{
WavStream::~WavStream()
{
    // Called here because the base destructor cannot reach this override.
    CloseFile();
}

bool WavStream::IsAtEnd() const
{
    return GetRemaining() == 0;
}

bool WavStream::IsEmpty() const
{
    return !reader_ || reader_->GetDataSize() == 0;
}

int WavStream::GetNumChannels() const
{
    return reader_ ? reader_->GetFormat().channels : 1;
}

float WavStream::GetLength() const
{
    if (!reader_)
        return 0.0f;
    // Data bytes over bytes per second: 176400 bytes at 88200 B/s is 2 s.
    return static_cast<float>(reader_->GetDataSize()) / static_cast<float>(reader_->GetFormat().byteRate);
}

void WavStream::Open(std::unique_ptr<SYS_File> file)
{
    // Closed first so that a failed open leaves the stream empty and at its end.
    CloseFile();
    if (!file)
        return;
    // The reader is built on *file, and moving the unique_ptr into file_ leaves that object where
    // it is.
    auto reader = std::make_unique<RiffWaveReader>(*file);
    const WaveFormat& format = reader->GetFormat();
    if (!reader->ReadHeader() || GetPcmFormat(format.channels, format.bitsPerSample) == 0)
        return;
    file_ = std::move(file);
    reader_ = std::move(reader);
    Seek(0.0f);
}

uint32_t WavStream::Read(void* destination, uint32_t size)
{
    if (!reader_ || !destination)
        return 0;
    const uint32_t blockAlign = reader_->GetFormat().blockAlign;
    // Rounded down to whole frames and capped at the rest, so 0x20000 bytes with 6-byte frames
    // asks for 131070.
    const uint32_t wanted = std::min(size - size % blockAlign, GetRemaining());
    const uint32_t read = reader_->ReadSamples(destination, wanted);
    // A file cut short ends the stream where it stands.
    if (read < wanted)
        reader_->SetReadPosition(reader_->GetDataSize());
    return read - read % blockAlign;
}

uint32_t WavStream::GetRemaining() const
{
    return reader_ ? reader_->GetDataSize() - reader_->GetReadPosition() : 0;
}

void WavStream::SeekTo(float seconds)
{
    if (!reader_)
        return;
    const WaveFormat& format = reader_->GetFormat();
    // Seconds become bytes, then are clamped to the data and floored to a frame: 0.00003 s at
    // 88200 B/s with 4-byte frames rounds to 3 bytes and lands on 0.
    const double bytes = std::round(double(seconds) * double(format.byteRate));
    const double inside = std::min(bytes, double(reader_->GetDataSize()));
    const uint32_t skip = static_cast<uint32_t>(inside);
    reader_->SetReadPosition(skip - skip % format.blockAlign);
}

void WavStream::CloseFile()
{
    reader_.reset();
    file_.reset();
}

double WavStream::GetReadTime() const
{
    if (!reader_)
        return 0.0;
    return double(reader_->GetReadPosition()) / double(reader_->GetFormat().byteRate);
}

StreamParameters::Layout WavStream::GetLayout() const
{
    if (!reader_)
        return Layout();
    const WaveFormat& format = reader_->GetFormat();
    return {GetPcmFormat(format.channels, format.bitsPerSample), static_cast<ALsizei>(format.sampleRate),
            format.blockAlign};
}
} // namespace SND

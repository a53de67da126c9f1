#pragma once

#include <cstdint>

class SYS_File;

namespace SND
{
// The PCM layout of a WAVE file; block alignment and byte rate are computed,
// never taken from the file.
struct WaveFormat
{
    uint16_t channels = 0;
    uint16_t bitsPerSample = 0;
    uint16_t blockAlign = 0;
    uint32_t sampleRate = 0;
    uint32_t byteRate = 0;
};

// Reads RIFF WAVE files through the file layer without trusting any size in
// them: every chunk is checked against its parent and the file, and the
// samples are cut to the file and to whole frames.
class RiffWaveReader
{
public:
    explicit RiffWaveReader(SYS_File& file) : file_(file) {}

    // Walks the chunks up to the first "data" chunk after a valid "fmt ":
    // PCM, 8 or 16 bits, 1 to 8 channels, a rate above 0. False otherwise.
    bool ReadHeader();

    const WaveFormat& GetFormat() const { return format_; }
    // Bytes of whole frames in the data chunk that lie inside the file.
    uint32_t GetDataSize() const { return dataSize_; }

    uint32_t GetReadPosition() const { return readPosition_; }
    // Moves the read position inside the samples (cut to their end).
    void SetReadPosition(uint32_t position) { readPosition_ = position < dataSize_ ? position : dataSize_; }

    // Copies up to size bytes of samples from the read position on; the count copied.
    uint32_t ReadSamples(void* buffer, uint32_t size);

private:
    bool ReadFormatChunk(uint32_t chunkSize);

    SYS_File& file_;
    WaveFormat format_;
    uint32_t dataStart_ = 0;
    uint32_t dataSize_ = 0;
    uint32_t readPosition_ = 0;
};
} // namespace SND

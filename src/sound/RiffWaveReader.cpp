/*
 * Parses the header of a RIFF WAVE file and then reads raw sample bytes from its data chunk.
 * ReadHeader must succeed before ReadSamples: it resets the format and positions, walks the chunks
 * after the 12-byte RIFF header, takes the first fmt chunk and stops at the data chunk, which must
 * come after it. ReadSamples reads from dataStart_ plus readPosition_ and never past dataSize_,
 * which is trimmed to whole frames. Only uncompressed PCM of 8 or 16 bits and 1 to 8 channels is
 * accepted.
 */
#include "sound/RiffWaveReader.h"

#include "core/SYS/File.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace SND
{
namespace
{
constexpr uint16_t kFormatPcm = 1;
constexpr uint32_t kChunkHeaderSize = 8;
constexpr uint32_t kMinimumFormatSize = 16;

// memcpy reads from any alignment without breaking aliasing rules.
uint16_t ReadU16(const uint8_t* bytes)
{
    uint16_t value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

uint32_t ReadU32(const uint8_t* bytes)
{
    uint32_t value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

// Compares exactly four bytes, so id needs no terminator after them.
bool IsId(const uint8_t* bytes, const char* id)
{
    return std::memcmp(bytes, id, 4) == 0;
}
} // namespace

bool RiffWaveReader::ReadHeader()
{
    format_ = WaveFormat();
    dataStart_ = dataSize_ = readPosition_ = 0;
    const uint64_t fileSize = file_.GetSize();
    uint8_t header[12];
    file_.Seek(0, SYS_File::kBegin);
    if (file_.Read(header, sizeof header) != sizeof header || !IsId(header, "RIFF") || !IsId(header + 8, "WAVE"))
        return false;
    // Positions stay below 2 GiB: the file layer seeks with signed 32-bit offsets.
    const uint64_t riffEnd =
        std::min<uint64_t>({uint64_t(kChunkHeaderSize) + ReadU32(header + 4), fileSize, uint64_t(INT32_MAX)});

    bool haveFormat = false;
    // A chunk header must fit before the end; a RIFF size of 1000 puts that end at byte 1008
    // unless the file is shorter.
    for (uint64_t position = sizeof header; position + kChunkHeaderSize <= riffEnd;)
    {
        uint8_t chunk[kChunkHeaderSize];
        file_.Seek(static_cast<int32_t>(position), SYS_File::kBegin);
        if (file_.Read(chunk, sizeof chunk) != sizeof chunk)
            return false;
        const uint32_t size = ReadU32(chunk + 4);
        const uint64_t body = position + kChunkHeaderSize;
        if (IsId(chunk, "data"))
        {
            // A data chunk before any fmt chunk is refused, since its frame size would be unknown.
            if (!haveFormat)
                return false;
            // A data chunk longer than its file is cut, as a truncated download would be.
            const uint64_t inside = std::min<uint64_t>(size, riffEnd - body);
            dataStart_ = static_cast<uint32_t>(body);
            // Trimmed to whole frames: 1003 bytes of 16-bit stereo (blockAlign 4) keep 1000.
            dataSize_ = static_cast<uint32_t>(inside - inside % format_.blockAlign);
            return true;
        }
        // Any other chunk must lie whole inside its parent.
        if (body + size > riffEnd)
            return false;
        // Only the first fmt chunk is read; later ones are skipped.
        if (IsId(chunk, "fmt ") && !haveFormat)
        {
            // The file already stands at the chunk body, right after the header read.
            if (!ReadFormatChunk(size))
                return false;
            haveFormat = true;
        }
        // Chunks are padded to an even size.
        position = body + size + (size & 1u);
    }
    // Reaching the end without a data chunk fails.
    return false;
}

bool RiffWaveReader::ReadFormatChunk(uint32_t chunkSize)
{
    uint8_t bytes[kMinimumFormatSize];
    // Bytes past the first 16, such as extension data, are not read.
    if (chunkSize < kMinimumFormatSize || file_.Read(bytes, sizeof bytes) != sizeof bytes)
        return false;
    const uint16_t tag = ReadU16(bytes);
    const uint16_t channels = ReadU16(bytes + 2);
    const uint32_t rate = ReadU32(bytes + 4);
    // Offset 14 holds bits per sample; byte rate and block align at 8 and 12 are recomputed
    // instead of read.
    const uint16_t bits = ReadU16(bytes + 14);
    if (tag != kFormatPcm || channels < 1 || channels > 8 || rate == 0 || rate > INT32_MAX || (bits != 8 && bits != 16))
        return false;
    // 44100 Hz stereo at 16 bits gives 176400 bytes per second.
    const uint64_t byteRate = uint64_t(rate) * channels * (bits / 8);
    if (byteRate > UINT32_MAX)
        return false;
    format_.channels = channels;
    format_.bitsPerSample = bits;
    format_.sampleRate = rate;
    format_.blockAlign = static_cast<uint16_t>(channels * (bits / 8));
    format_.byteRate = static_cast<uint32_t>(byteRate);
    return true;
}

uint32_t RiffWaveReader::ReadSamples(void* buffer, uint32_t size)
{
    // Caps the read at what is left of the data chunk, giving 0 once it is used up.
    const uint32_t count = std::min(size, dataSize_ - readPosition_);
    if (count == 0)
        return 0;
    // Seeks on every call, so other reads of the file between calls do not shift the position.
    file_.Seek(static_cast<int32_t>(dataStart_ + readPosition_), SYS_File::kBegin);
    const uint32_t read = file_.Read(buffer, count);
    // Advances by what was actually read, so a short read skips nothing.
    readPosition_ += read;
    return read;
}
} // namespace SND

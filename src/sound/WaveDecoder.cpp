/*
 * Decodes a whole PCM WAVE file into PcmData: the header must read, its format must map to OpenAL,
 * and its data must fit under limit. Any failure leaves pcm empty, and every failure except the
 * size refusal also reports the general load error through Refuse.
 */
#include "core/SYS/Report.h"
#include "sound/RiffWaveReader.h"
#include "sound/SoundDecoders.h"

#include <memory>

namespace SND
{
namespace
{
bool ReadWave(SYS_File& file, const std::string& path, PcmData& pcm, size_t limit, bool& tooLarge)
{
    RiffWaveReader reader(file);
    if (!reader.ReadHeader())
        return false;
    const WaveFormat& format = reader.GetFormat();
    const ALenum alFormat = GetPcmFormat(format.channels, format.bitsPerSample);
    if (alFormat == 0)
        return false;
    // Checked before allocating, so an oversized file is never read into memory, and the flag
    // keeps DecodeWave from adding the general error.
    if (reader.GetDataSize() > limit)
    {
        tooLarge = true;
        return RefuseTooLarge(path, reader.GetDataSize(), limit);
    }
    pcm.samples.resize(reader.GetDataSize());
    const uint32_t read = reader.ReadSamples(pcm.samples.data(), reader.GetDataSize());
    // A short read or a trailing partial frame is trimmed to whole frames, so 1003 bytes of 4-byte
    // frames keeps 1000.
    pcm.samples.resize(read - read % format.blockAlign);
    pcm.format = alFormat;
    pcm.frequency = static_cast<ALsizei>(format.sampleRate);
    return true;
}

bool Refuse(const std::string& path, PcmData& pcm)
{
    pcm = PcmData();
    return SYS::Fail(SYS::Error, 0, "SND Error loading file %s.", path.c_str());
}
} // namespace

bool DecodeWave(SYS_File& file, const std::string& path, PcmData& pcm, size_t limit)
{
    bool tooLarge = false;
    if (ReadWave(file, path, pcm, limit, tooLarge))
        return true;
    pcm = PcmData();
    return tooLarge ? false : Refuse(path, pcm);
}

bool DecodeWaveFile(const std::string& path, PcmData& pcm, size_t limit)
{
    const std::unique_ptr<SYS_File> file(OpenSoundFile(path));
    return file ? DecodeWave(*file, path, pcm, limit) : Refuse(path, pcm);
}
} // namespace SND

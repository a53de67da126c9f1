#include "core/SYS/Report.h"
#include "sound/RiffWaveReader.h"
#include "sound/SoundDecoders.h"

#include <memory>

namespace SND
{
namespace
{
bool DecodeWave(const std::string& path, PcmData& pcm)
{
    const std::unique_ptr<SYS_File> file(OpenSoundFile(path));
    if (!file)
        return false;
    RiffWaveReader reader(*file);
    if (!reader.ReadHeader())
        return false;
    const WaveFormat& format = reader.GetFormat();
    const ALenum alFormat = GetPcmFormat(format.channels, format.bitsPerSample);
    if (alFormat == 0)
        return false;
    pcm.samples.resize(reader.GetDataSize());
    const uint32_t read = reader.ReadSamples(pcm.samples.data(), reader.GetDataSize());
    pcm.samples.resize(read - read % format.blockAlign);
    pcm.format = alFormat;
    pcm.frequency = static_cast<ALsizei>(format.sampleRate);
    return true;
}
} // namespace

bool DecodeWaveFile(const std::string& path, PcmData& pcm)
{
    if (DecodeWave(path, pcm))
        return true;
    pcm = PcmData();
    SYS::Report(SYS::Error, 0, "SND Error loading file %s.", path.c_str());
    return false;
}
} // namespace SND

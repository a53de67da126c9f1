// WAV files come from the data folders: any bytes must be refused or read
// without reading outside the file, and the samples must be whole frames.
#include "ByteFile.h"
#include "core/SYS/Memory.h"
#include "sound/RiffWaveReader.h"
#include "sound/SoundDecoders.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SYS::StartRuntime();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ByteFile file(data, size);
    SND::PcmData pcm;
    if (!SND::DecodeWave(file, "fuzz.wav", pcm))
        return 0;
    SND::RiffWaveReader reader(file);
    if (!reader.ReadHeader() || reader.GetDataSize() > size || pcm.samples.size() % reader.GetFormat().blockAlign != 0)
        std::abort();
    return 0;
}

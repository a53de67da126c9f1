// Ogg Vorbis files come from the data folders: any bytes must decode to whole
// frames of a layout OpenAL plays, or be refused, through vorbisfile over memory.
#include "ByteFile.h"
#include "core/SYS/Memory.h"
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
    if (SND::DecodeOgg(file, "fuzz.ogg", pcm) && (pcm.format == 0 || pcm.frequency <= 0 || pcm.samples.size() % 2))
        std::abort();
    return 0;
}

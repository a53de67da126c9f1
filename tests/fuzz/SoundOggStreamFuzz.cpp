// Ogg Vorbis music is streamed from the data folders: any bytes open as a
// stream of whole 16-bit frames, or as an empty one.
#include "StreamFuzz.h"
#include "core/SYS/Memory.h"
#include "sound/OggStream.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SYS::StartRuntime();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ExerciseStream<SND::OggStream>(data, size);
    return 0;
}

// WAV files are streamed from the data folders: any bytes open as a stream of
// whole frames, or as an empty one.
#include "StreamFuzz.h"
#include "core/SYS/Memory.h"
#include "sound/WavStream.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SYS::StartRuntime();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ExerciseStream<SND::WavStream>(data, size);
    return 0;
}

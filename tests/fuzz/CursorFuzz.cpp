// Cursor files come from the data folders: any bytes must be read as a ".cur"
// picture or an ".ani" animation, or refused, never read out of bounds or
// allocate beyond the file's own sizes.
#include "core/SYS/Memory.h"
#include "input/CursorFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SYS::StartRuntime();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Both readers see every input: an ".ani" holds ".cur" pictures.
    IPT::CursorImage image;
    if (IPT::ReadCursor(data, size, "fuzz", image))
    {
        volatile uint32_t sink = image.pixels.back();
        (void)sink;
    }
    IPT::CursorAnimation animation;
    if (IPT::ReadAnimatedCursor(data, size, "fuzz", animation))
    {
        volatile uint32_t sink = animation.frames[animation.sequence.back()].pixels.front();
        (void)sink;
    }
    return 0;
}

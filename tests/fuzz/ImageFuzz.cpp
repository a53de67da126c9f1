// Image files come from the data folders: any bytes, whatever format they claim
// (PNG, JPEG, DDS, TGA, BMP), must be decoded or refused through the one entry
// point the textures use, never read out of bounds, hang or exhaust memory.
#include "core/SYS/Memory.h"
#include "display/Image.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SYS::StartRuntime();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DPY::Image image;
    if (image.LoadFromMemory(data, size, "fuzz") && !image.pixels.empty())
    {
        // Touch what a texture upload would read.
        volatile uint32_t sink = image.GetPixel(image.width - 1, image.height - 1);
        for (const DPY::Image& mip : image.mips)
            sink = sink + static_cast<uint32_t>(mip.pixels.size());
        (void)sink;
    }
    return 0;
}

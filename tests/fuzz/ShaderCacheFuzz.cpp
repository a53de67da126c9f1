// Cache entries are files in the home folder that anything may have damaged:
// any bytes must read back as whole shader code or be refused, never read out
// of bounds or allocate beyond the entry's own size.
#include "platform/gpu/ShaderCache.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The key is taken from the entry itself, so that the fuzzer gets past the header.
    uint64_t key = 0;
    if (size >= 12)
        std::memcpy(&key, data + 4, 8);
    GPU::ShaderCode code;
    if (GPU::ShaderCache::ReadEntry(data, size, key, code))
    {
        // What reads back writes back the same.
        if (GPU::ShaderCache::MakeEntry(key, code) != std::vector<uint8_t>(data, data + size))
            std::abort();
    }
    // The code alone, as CreateVertexShader reads it.
    if (code.Deserialize(data, size) && code.Serialize() != std::vector<uint8_t>(data, data + size))
        std::abort();
    return 0;
}

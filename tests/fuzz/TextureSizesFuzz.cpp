// "_texture_sizes.txt" comes with the data: any text must parse into a table whose
// every entry is a name without blanks and 16-bit maxima.
#include "core/SYS/Memory.h"
#include "display/TextureSizeCache.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SYS::StartRuntime();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const auto& [name, limit] : DPY::ParseTextureSizes(text))
        if (name.empty() || name.find_first_of(" \t\n\v\f\r") != std::string::npos)
            std::abort();
    return 0;
}

// uuencoded text comes back from the web service: any text must decode within
// its lines or be refused, and what decodes must survive encoding again.
#include "core/SYS/Memory.h"
#include "game/web/UuCodec.h"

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
    std::string bytes;
    if (!Orvane::UuDecode(std::string(reinterpret_cast<const char*>(data), size), bytes))
        return 0;
    // A line of two characters or more, its line feed included, decodes to at most 63 bytes.
    if (bytes.size() > 63 * (size / 2 + 1))
        std::abort();
    std::string again;
    if (!Orvane::UuDecode(Orvane::UuEncode("f", bytes), again) || again != bytes)
        std::abort();
    return 0;
}

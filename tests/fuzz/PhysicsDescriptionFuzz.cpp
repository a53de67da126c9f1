// ".phy" descriptions come from the data folders: any bytes, binary or XML, must load
// whole or be refused, never crash or allocate past the file's size.
#include "PHY/ElementDef.h"
#include "PHY/ElementDefSerializer.h"
#include "core/SYS/Memory.h"
#include "core/SYS/Report.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sanitizer/lsan_interface.h>
#include <unistd.h>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SYS::StartRuntime();
    // Load resolves paths inside the data folder, the current one: a folder of our own.
    char folder[] = "/tmp/zeph-phy-fuzz-XXXXXX";
    if (!::mkdtemp(folder) || ::chdir(folder) != 0)
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::ofstream(".phy", std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
    // Definitions belong to the collector, whose heap the leak checker does not scan: the
    // containers they hold would read as leaks.
    const __lsan::ScopedDisabler collected;
    if (PHY::ElementDef* definition = PHY::ElementDefSerializer().Load(".phy"))
        definition->SetCollideBits(1);
    return 0;
}

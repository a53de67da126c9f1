// Body files (".mdb") come from the model folders: any bytes must be read or refused by each
// pass over them without reading outside a chunk.
#include "core/SYS/DiskFileSystem.h"
#include "core/SYS/Memory.h"
#include "model/BodyEffects.h"

#include <boost/filesystem.hpp>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

namespace
{
std::string& InputPath()
{
    static std::string path;
    return path;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SYS::StartRuntime();
    SYS::InitializeFileSystem();
    // The loaders read through the file system: the input goes to one file of this process.
    InputPath() =
        (boost::filesystem::temp_directory_path() / boost::filesystem::unique_path("zeph-mdl-body-fuzz-%%%%%%%%")).string();
    std::atexit(
        []
        {
            boost::system::error_code error;
            boost::filesystem::remove(InputPath(), error);
        });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        std::ofstream file(InputPath(), std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    MDL::BodyEffects effects;
    effects.Read(InputPath());
    return 0;
}

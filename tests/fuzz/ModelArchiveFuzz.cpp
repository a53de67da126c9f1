// Model archives come from the model folders' "bin" folders: any bytes, in either form, must
// load or be refused, and whatever loads must write out again.
#include "core/SYS/DiskFileSystem.h"
#include "core/SYS/Memory.h"
#include "model/DataArchive.h"
#include "model/Indexer.h"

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

// The items read belong to the collector, and what their members hold is freed by their
// finalizers, which only the game's main loop runs: the leak check would take it for leaks.
extern "C" const char* __lsan_default_options()
{
    return "detect_leaks=0";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SYS::StartRuntime();
    SYS::InitializeFileSystem();
    // The loaders read through the file system: the input goes to one file of this process.
    InputPath() =
        (boost::filesystem::temp_directory_path() / boost::filesystem::unique_path("zeph-mdl-archive-fuzz-%%%%%%%%")).string();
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
    MDL::Indexer indexer;
    MDL::DataArchive archive;
    if (archive.Load(InputPath(), indexer))
        archive.Save(InputPath(), MDL::DataArchive::Form::Xml);
    return 0;
}

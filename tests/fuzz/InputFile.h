#pragma once

// Loaders that read through the file system get the fuzzer's input as one file of the process.

#include "core/SYS/DiskFileSystem.h"
#include "core/SYS/Memory.h"

#include <boost/filesystem.hpp>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

namespace FuzzInput
{
inline std::string& Path()
{
    static std::string path;
    return path;
}

// Starts the runtime and the file system; the file, named after the pattern, goes at exit.
inline void Initialize(const char* pattern)
{
    SYS::StartRuntime();
    SYS::InitializeFileSystem();
    Path() = (boost::filesystem::temp_directory_path() / boost::filesystem::unique_path(pattern)).string();
    std::atexit(
        []
        {
            boost::system::error_code error;
            boost::filesystem::remove(Path(), error);
        });
}

inline void Write(const uint8_t* data, size_t size)
{
    std::ofstream file(Path(), std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), std::streamsize(size));
}
} // namespace FuzzInput

#pragma once

#include "core/SYS/DiskFileSystem.h"
#include "core/SYS/Symbol.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <unistd.h>

namespace ZephTest
{
inline std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

template <class T> T* Keyed(const char* key)
{
    T* item = new T;
    item->Key = SYS::Symbol(key);
    return item;
}

// A temporary folder made the data folder paths resolve in, through the disk file system, for
// as long as it lives.
class TemporaryDataFolder
{
public:
    TemporaryDataFolder()
    {
        char pattern[] = "/tmp/zeph-mdl-XXXXXX";
        folder_ = ::mkdtemp(pattern);
        saved_ = ::getcwd(nullptr, 0);
        EXPECT_EQ(::chdir(folder_.c_str()), 0);
        SYS::InitializeFileSystem();
    }
    ~TemporaryDataFolder()
    {
        SYS_DiskFileSystem::Release();
        EXPECT_EQ(::chdir(saved_), 0);
        std::free(saved_);
        std::system(("rm -rf " + folder_).c_str());
    }
    TemporaryDataFolder(const TemporaryDataFolder&) = delete;
    TemporaryDataFolder& operator=(const TemporaryDataFolder&) = delete;

private:
    std::string folder_;
    char* saved_ = nullptr;
};

class ModelFiles : public ::testing::Test
{
private:
    TemporaryDataFolder folder_;
};

} // namespace ZephTest

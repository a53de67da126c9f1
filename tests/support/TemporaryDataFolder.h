#pragma once

#include "core/SYS/DiskFileSystem.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace ZephTest
{
// A temporary folder made the data folder paths resolve in, through the disk file system, for
// as long as it lives.
class TemporaryDataFolder
{
public:
    TemporaryDataFolder()
    {
        char pattern[] = "/tmp/zeph-data-XXXXXX";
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
} // namespace ZephTest

/*
 * Gives each test a fresh temporary root with a data subfolder made current and an xdg subfolder
 * set as XDG_DATA_HOME. SetUp's order matters: the working directory changes before
 * InitializeFileSystem, and the variable is set before GetUserDataFolder is read. TearDown undoes
 * this in reverse and then deletes the tree. The static helpers use plain streams, not the game's
 * file system.
 */
#pragma once

// A test's data folder (the current one) and home folder in a fresh temporary
// folder, files written and read there, and the log's errors and warnings.

#include "core/SYS/DiskFileSystem.h"
#include "core/SYS/Paths.h"
#include "support/LogCapture.h"

#include <boost/filesystem.hpp>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>

namespace ZephTest
{
class GameFolders : public testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/zeph-game-XXXXXX";
        // mkdtemp fills in the XXXXXX inside pattern, and the result is copied into root_ before
        // pattern goes out of scope.
        root_ = ::mkdtemp(pattern);
        boost::filesystem::create_directories(root_ + "/data");
        // With a null buffer and size 0, getcwd allocates the path with malloc, hence std::free in
        // TearDown.
        saved_ = ::getcwd(nullptr, 0);
        ASSERT_EQ(::chdir((root_ + "/data").c_str()), 0);
        SYS::InitializeFileSystem();
        // An unset variable is left empty here, so TearDown unsets it again.
        if (const char* xdg = std::getenv("XDG_DATA_HOME"))
            savedXdg_ = xdg;
        ::setenv("XDG_DATA_HOME", (root_ + "/xdg").c_str(), 1);
        home_ = SYS::GetUserDataFolder();
        log_ = std::make_unique<LogCapture>(SYS::Error | SYS::Warning);
    }

    void TearDown() override
    {
        log_.reset();
        SYS_DiskFileSystem::Release();
        EXPECT_EQ(::chdir(saved_), 0);
        std::free(saved_);
        if (savedXdg_.empty())
            ::unsetenv("XDG_DATA_HOME");
        else
            ::setenv("XDG_DATA_HOME", savedXdg_.c_str(), 1);
        boost::system::error_code error;
        // The error_code overload keeps a failed removal from throwing during teardown.
        boost::filesystem::remove_all(root_, error);
    }

    // Paths relative to the data folder, or absolute.
    static void Write(const std::string& path, const std::string& bytes)
    {
        const boost::filesystem::path folder = boost::filesystem::path(path).parent_path();
        if (!folder.empty())
            boost::filesystem::create_directories(folder);
        // The temporary stream closes at the end of this statement, so a later Read sees the
        // bytes.
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string Read(const std::string& path)
    {
        std::ifstream stream(path, std::ios::binary);
        // A missing file reads as an empty string.
        return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    }
    static bool Exists(const std::string& path) { return boost::filesystem::exists(path); }

    // Bytes 0 to 255 over and over, from a seed.
    static std::string Bytes(size_t size, unsigned seed)
    {
        std::string bytes(size, '\0');
        for (size_t i = 0; i < size; ++i)
        {
            // Unsigned arithmetic wraps mod 2^32, and bits 16 to 23 become the byte; seed 0 gives
            // 12345, and 12345 >> 16 is 0.
            seed = seed * 1103515245u + 12345u;
            bytes[i] = static_cast<char>(seed >> 16);
        }
        return bytes;
    }

    size_t CountLogLines(const std::string& text) const
    {
        size_t count = 0;
        for (const std::string& line : log_->lines)
            count += line.find(text) != std::string::npos;
        return count;
    }

    std::string root_;
    std::string home_;
    std::unique_ptr<LogCapture> log_;

private:
    char* saved_ = nullptr;
    std::string savedXdg_;
};
} // namespace ZephTest

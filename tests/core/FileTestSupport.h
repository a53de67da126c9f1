/*
 * Gives the file tests a shared fixture. Each test gets its own temporary folder, a file system
 * set up before the test and released after it, and captured log lines, plus helpers that build
 * paths inside the folder, write and read files and count matching log lines.
 */
#pragma once

#include "core/SYS/DiskFileSystem.h"
#include "support/LogCapture.h"

#include <boost/filesystem.hpp>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <string>

namespace ZephTest
{
// A fresh folder for each test, the disk file system as the current one, and the
// log's lines gathered (Error and Debug unless a test asks for other levels).
class FileTest : public testing::Test
{
protected:
    // Overriding this changes which levels are captured; SetUp reads it when it creates the
    // capture.
    virtual std::uint32_t LoggedLevels() const { return SYS::Error | SYS::Debug; }

    void SetUp() override
    {
        // The pattern gives each test a folder with a random name, so tests do not see each
        // other's files.
        folder_ = boost::filesystem::temp_directory_path() / boost::filesystem::unique_path("zeph-%%%%-%%%%-%%%%");
        boost::filesystem::create_directories(folder_);
        SYS::InitializeFileSystem();
        log_ = std::make_unique<LogCapture>(LoggedLevels());
    }

    void TearDown() override
    {
        log_.reset();
        SYS_DiskFileSystem::Release();
        boost::system::error_code error;
        // The error_code overload reports failure instead of throwing, so a folder that cannot be
        // removed does not fail the teardown.
        boost::filesystem::remove_all(folder_, error);
    }

    std::string Path(const std::string& name) const { return (folder_ / name).string(); }

    void WriteFile(const std::string& name, const std::string& bytes) const
    {
        // The temporary stream is closed at the end of this statement, so the bytes are on disk
        // when the call returns.
        std::ofstream(Path(name), std::ios::binary) << bytes;
    }

    std::string ReadFile(const std::string& name) const
    {
        std::ifstream stream(Path(name), std::ios::binary);
        // A file that cannot be opened reads as an empty string.
        return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    }

    size_t CountLines(const std::string& text) const
    {
        size_t count = 0;
        for (const std::string& line : log_->lines)
            count += line.find(text) != std::string::npos;
        return count;
    }

    boost::filesystem::path folder_;
    std::unique_ptr<LogCapture> log_;
};
} // namespace ZephTest

#pragma once

#include "core/SYS/DiskFileSystem.h"
#include "core/SYS/Report.h"

#include <boost/filesystem.hpp>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

namespace ZephTest
{
// A fresh folder for each test, the disk file system as the current one, and the
// log's Error and Debug lines gathered.
class FileTest : public testing::Test
{
protected:
    void SetUp() override
    {
        folder_ = boost::filesystem::temp_directory_path() / boost::filesystem::unique_path("zeph-%%%%-%%%%-%%%%");
        boost::filesystem::create_directories(folder_);
        SYS::InitializeFileSystem();
        log_ = &SYS::Log::Instance();
        log_->SetFlags(SYS::Log::kOn | SYS::Error | SYS::Debug);
        connection_ = log_->ConnectOutput([this](const std::string& line) { lines_.push_back(line); });
    }

    void TearDown() override
    {
        connection_.disconnect();
        log_->SetFlags(0);
        SYS::Log::Release();
        SYS_DiskFileSystem::Release();
        boost::system::error_code error;
        boost::filesystem::remove_all(folder_, error);
    }

    std::string Path(const std::string& name) const { return (folder_ / name).string(); }

    void WriteFile(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(Path(name), std::ios::binary) << bytes;
    }

    std::string ReadFile(const std::string& name) const
    {
        std::ifstream stream(Path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    }

    size_t CountLines(const std::string& text) const
    {
        size_t count = 0;
        for (const std::string& line : lines_)
            count += line.find(text) != std::string::npos;
        return count;
    }

    boost::filesystem::path folder_;
    SYS::Log* log_ = nullptr;
    boost::signals2::scoped_connection connection_;
    std::vector<std::string> lines_;
};
} // namespace ZephTest

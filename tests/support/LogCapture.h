#pragma once

#include "core/SYS/Report.h"

#include <boost/signals2/connection.hpp>
#include <cstdint>
#include <string>
#include <vector>

namespace ZephTest
{
// Gathers the log lines of the given levels for as long as it lives.
class LogCapture
{
public:
    explicit LogCapture(std::uint32_t levels) : log_(SYS::Log::Instance())
    {
        log_.SetFlags(SYS::Log::kOn | levels);
        connection_ = log_.ConnectOutput([this](const std::string& line) { lines.push_back(line); });
    }
    ~LogCapture()
    {
        connection_.disconnect();
        log_.SetFlags(0);
        SYS::Log::Release();
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines;

private:
    SYS::Log& log_;
    boost::signals2::scoped_connection connection_;
};
} // namespace ZephTest

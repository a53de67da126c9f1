#pragma once

#include "core/SYS/Singleton.h"

#include <atomic>
#include <boost/signals2/signal.hpp>
#include <cstdint>
#include <mutex>
#include <string>

namespace SYS
{
// Severity bits; a report normally carries one.
enum ReportLevel : int
{
    FatalError = 1,
    Error = 2,
    Warning = 4,
    Message = 8,
    Verbose = 16,
    Debug = 32,
};

// printf-style report; formats nothing when the level is filtered out.
void Report(int level, int code, const char* format, ...) __attribute__((format(printf, 3, 4)));
// The same with a ready text.
void ReportMessage(const std::string& text, int level, int code);
// A failure and its report in one line: `return SYS::Fail(SYS::Error, 0, "...", ...);`
// reports like Report and gives false.
bool Fail(int level, int code, const char* format, ...) __attribute__((format(printf, 3, 4)));

// Filters reports by an on switch and a level mask, stamps them and hands the
// finished line to the outputs connected to its line signal.
class Log : public Singleton<Log>
{
public:
    using LineSignal = boost::signals2::signal<void(const std::string&)>;

    static constexpr uint32_t kOn = 256;
    static constexpr uint32_t kLevelMask = 63;
    static constexpr int kOverflowCode = 666;
    static constexpr size_t kMaxMessage = 1023;

    // Whether a report at this level would be written; two bit tests.
    bool Accepts(int level) const
    {
        const uint32_t flags = flags_.load(std::memory_order_relaxed);
        return (flags & kOn) && (static_cast<uint32_t>(level) & flags & kLevelMask);
    }

    void Write(int level, int code, const char* text);

    uint32_t Flags() const { return flags_.load(std::memory_order_relaxed); }
    void SetFlags(uint32_t flags) { flags_.store(flags, std::memory_order_relaxed); }
    // Replaces the six level bits, keeping the on switch.
    void SetLevelMask(uint32_t mask) { SetFlags((Flags() & ~kLevelMask) | (mask & kLevelMask)); }

    // The default output discards every line, so a build writes no log of its own.
    boost::signals2::connection ConnectDefaultOutput();
    boost::signals2::connection ConnectOutput(const LineSignal::slot_type& output);

    // Name of the lowest set bit of a level ("Fatal Error" ... "Debug").
    static const char* LevelName(int level);

private:
    std::atomic<uint32_t> flags_{0};
    // Reports may come from the preloader thread too: lines are emitted one at a time.
    std::mutex writeMutex_;
    LineSignal lineSignal_;
};
} // namespace SYS

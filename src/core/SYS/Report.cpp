/*
 * Report, Fail and ReportMessage first ask the Log singleton whether the level is accepted, so a
 * filtered report is never formatted. The printf-style forms format into a per-thread buffer in
 * ReportFormatted. Log::Write then stamps the text with local time, level name and code, and hands
 * the line to every connected output. Nothing is written when no Log instance exists.
 */
#include "core/SYS/Report.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>

namespace SYS
{
namespace
{
// The default output: receives each line's characters and keeps none.
void DiscardLine(const std::string&) {}

const Log* AcceptingLog(int level)
{
    const Log* log = Singleton<Log>::InstancePointer();
    return log && log->Accepts(level) ? log : nullptr;
}

// A negative vsnprintf result or a text longer than kMaxMessage (1023) characters is not cut. It
// is replaced by one Error line carrying kOverflowCode.
void ReportFormatted(int level, int code, const char* format, va_list args)
{
    Log* log = Singleton<Log>::InstancePointer();
    if (!log || !log->Accepts(level))
        return;

    // One buffer per thread: the preloader reports too.
    thread_local char text[Log::kMaxMessage + 1];
    const int written = std::vsnprintf(text, sizeof text, format, args);
    if (written < 0 || static_cast<size_t>(written) > Log::kMaxMessage)
    {
        // Write filters again, so this line is dropped as well when Error is masked out.
        log->Write(Error, Log::kOverflowCode, "SYS: call to ::vsnprintf failed for Report");
        return;
    }
    log->Write(level, code, text);
}
} // namespace

void Report(int level, int code, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    ReportFormatted(level, code, format, args);
    va_end(args);
}

bool Fail(int level, int code, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    ReportFormatted(level, code, format, args);
    va_end(args);
    return false;
}

void ReportMessage(const std::string& text, int level, int code)
{
    if (AcceptingLog(level))
        Singleton<Log>::InstancePointer()->Write(level, code, text.c_str());
}

const char* Log::LevelName(int level)
{
    static const char* const names[] = {"Fatal Error", "Error", "Warning", "Message", "Verbose", "Debug"};
    // The lowest set bit wins: level 6 (Error|Warning) gives "Error", and 40 (Message|Debug) gives
    // "Message". A level with none of the six bits gives the empty text.
    for (int bit = 0; bit < 6; ++bit)
        if (level & (1 << bit))
            return names[bit];
    return "";
}

void Log::Write(int level, int code, const char* text)
{
    if (!Accepts(level))
        return;

    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);

    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "[%02d:%02d:%02d][%s (%d)] ", local.tm_hour, local.tm_min, local.tm_sec,
                  LevelName(level), code);
    std::string line = stamp;
    line += text;
    line += '\n';

    // The stamp and text are built before the lock is taken, so only the signal call is
    // serialized.
    std::lock_guard<std::mutex> lock(writeMutex_);
    lineSignal_(line);
}

boost::signals2::connection Log::ConnectDefaultOutput()
{
    return lineSignal_.connect(&DiscardLine);
}

boost::signals2::connection Log::ConnectOutput(const LineSignal::slot_type& output)
{
    return lineSignal_.connect(output);
}
} // namespace SYS

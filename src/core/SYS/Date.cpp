/*
 * Reads the local wall-clock time to the millisecond, either as a broken-down Date or packed into
 * one 32-bit time-of-day value for the log.
 */
#include "core/SYS/Date.h"

#include <ctime>
#include <sys/time.h>

namespace SYS
{
namespace
{
std::tm LocalNow(unsigned& milliseconds)
{
    timeval now{};
    gettimeofday(&now, nullptr);
    std::tm local{};
    const std::time_t seconds = now.tv_sec;
    localtime_r(&seconds, &local);
    // The microseconds are truncated to milliseconds, 0 to 999.
    milliseconds = static_cast<unsigned>(now.tv_usec / 1000);
    return local;
}
} // namespace

Date::Date()
{
    unsigned ms = 0;
    const std::tm local = LocalNow(ms);
    year = static_cast<uint16_t>(local.tm_year + 1900);
    month = static_cast<uint8_t>(local.tm_mon + 1);
    day = static_cast<uint8_t>(local.tm_mday);
    hour = static_cast<uint8_t>(local.tm_hour);
    minute = static_cast<uint8_t>(local.tm_min);
    second = static_cast<uint8_t>(local.tm_sec);
    milliseconds = static_cast<uint16_t>(ms);
}

uint32_t PackTimeOfDay(unsigned hour, unsigned minute, unsigned second, unsigned milliseconds)
{
    // Ten bits hold milliseconds up to 1023, and six bits each hold the second and the minute.
    // Example: 13:05:09.250 packs to 13<<22 | 5<<16 | 9<<10 | 250.
    return hour << 22 | (minute & 63) << 16 | (second & 63) << 10 | (milliseconds & 1023);
}

bool GetLocalTime(PackedTimeOfDay& out)
{
    unsigned ms = 0;
    const std::tm local = LocalNow(ms);
    out.value = PackTimeOfDay(local.tm_hour, local.tm_min, local.tm_sec, ms);
    return true;
}
} // namespace SYS

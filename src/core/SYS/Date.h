#pragma once

#include <cstdint>

namespace SYS
{
// The local date and time when it was made, for file names.
class Date
{
public:
    Date();
    virtual ~Date() = default;

    uint16_t year;
    uint8_t month; // 1-12
    uint8_t day;
    uint8_t hour; // 0-23
    uint8_t minute;
    uint8_t second;
    uint16_t milliseconds;
};

// The time of day packed for the log: hour << 22 | minute << 16 | second << 10 | ms.
struct PackedTimeOfDay
{
    uint32_t value = 0;
};

// True.
bool GetLocalTime(PackedTimeOfDay& out);
uint32_t PackTimeOfDay(unsigned hour, unsigned minute, unsigned second, unsigned milliseconds);
} // namespace SYS

/*
 * Refuse formats a printf-style message, reports it as an error and returns false, so a check can
 * return its result directly.
 */
#include "PHY/Guards.h"

#include "core/SYS/Report.h"

#include <cstdarg>
#include <cstdio>

namespace PHY
{
bool Refuse(const char* format, ...)
{
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    // Text longer than 511 characters is cut off, and vsnprintf still ends it with a null.
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    SYS::ReportMessage(text, SYS::Error, 0);
    return false;
}
} // namespace PHY

/*
 * Appends each printf-style Print to one string, which Open empties. Output is formatted into a
 * stack buffer first, and only longer texts take a second pass.
 */
#include "core/LUA/LuaStateOutFileString.h"

#include <cstdarg>
#include <cstdio>

namespace LUA
{
bool LuaStateOutFileString::Open()
{
    text_.clear();
    return true;
}

void LuaStateOutFileString::Print(const char* format, ...)
{
    char buffer[800];
    va_list arguments;
    va_start(arguments, format);
    va_list again;
    // A va_list is used up by one vsnprintf, so the copy serves the second pass.
    va_copy(again, arguments);
    const int length = std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    // For example, a 900-character text returns 900, which is at least 800, so it is formatted
    // again at full size.
    if (length >= static_cast<int>(sizeof buffer))
    {
        // Longer texts are formatted again at their full size, never cut.
        std::string longer(static_cast<size_t>(length) + 1, '\0');
        std::vsnprintf(longer.data(), longer.size(), format, again);
        longer.resize(static_cast<size_t>(length));
        text_ += longer;
    }
    else if (length > 0)
        text_.append(buffer, static_cast<size_t>(length));
    va_end(again);
}
} // namespace LUA

#include "PHY/OdeReports.h"

#include <cstdio>

namespace PHY
{
namespace
{
// Errors and debug reports share one buffer, messages have their own.
char errorText[4096];
char messageText[4096];
} // namespace

void ReportOdeError(int, const char* format, va_list arguments)
{
    std::vsnprintf(errorText, sizeof errorText, format, arguments);
}

void ReportOdeMessage(int, const char* format, va_list arguments)
{
    std::vsnprintf(messageText, sizeof messageText, format, arguments);
}

std::string GetOdeErrorText()
{
    return errorText;
}

std::string GetOdeMessageText()
{
    return messageText;
}
} // namespace PHY

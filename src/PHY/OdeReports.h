#pragma once

#include <cstdarg>
#include <string>

namespace PHY
{
// ODE's error and debug handler: keeps the text and shows nothing. ODE itself ends the
// process after a debug report, which is why nothing reaches ODE unchecked.
void ReportOdeError(int errorNumber, const char* format, va_list arguments);
// ODE's message handler: keeps the text; ODE goes on.
void ReportOdeMessage(int errorNumber, const char* format, va_list arguments);

// What the handlers last kept, empty when ODE has reported nothing.
std::string GetOdeErrorText();
std::string GetOdeMessageText();
} // namespace PHY

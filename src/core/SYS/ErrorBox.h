#pragma once

#include <string>

namespace SYS
{
// Switches the application sets once at start-up and every layer may read.
struct ApplicationSwitches
{
    // Error boxes of the start-up steps show only when set; nothing sets it.
    bool messageBoxesEnabled = false;
    bool forceSoftwareVertexBuffers = false;
};

extern ApplicationSwitches Switches;

// An error box with the error icon; standard error when there is no display.
void ShowErrorBox(const std::string& text, const std::string& caption);
// The same box, shown only when the application enables message boxes.
void ShowErrorBoxWhenEnabled(const std::string& text, const std::string& caption);
} // namespace SYS

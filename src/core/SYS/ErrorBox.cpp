/*
 * Defines the shared application switches and shows error boxes without an owner window.
 */
#include "core/SYS/ErrorBox.h"

#include "platform/window/MessageBox.h"

namespace SYS
{
ApplicationSwitches Switches;

void ShowErrorBox(const std::string& text, const std::string& caption)
{
    Win::MessageBox(nullptr, text, caption, Win::MB_ICONERROR);
}

void ShowErrorBoxWhenEnabled(const std::string& text, const std::string& caption)
{
    // When the switch is off, the error is dropped silently.
    if (Switches.messageBoxesEnabled)
        ShowErrorBox(text, caption);
}
} // namespace SYS

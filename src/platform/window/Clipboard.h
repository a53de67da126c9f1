#pragma once

#include <string>

// The desktop clipboard's text, in the engine's single-byte encoding.
namespace Win
{
bool SetClipboardText(const std::string& text);
bool HasClipboardText();
// False, text unchanged, when the clipboard holds no text.
bool GetClipboardText(std::string& text);
} // namespace Win

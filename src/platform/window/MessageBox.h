#pragma once

#include "platform/window/Window.h"

#include <string>

namespace Win
{
enum : uint32_t
{
    MB_OK = 0x00,
    MB_ICONERROR = 0x10,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
};

constexpr int IDOK = 1;

// A modal box with an OK button; without a display the caption and text go to
// standard error instead. Returns IDOK.
int MessageBox(Window* owner, const std::string& text, const std::string& caption, uint32_t type);
} // namespace Win

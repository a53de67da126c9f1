#pragma once

#include "display/Screen.h"

namespace DPY
{
// Opens the main window and the device from DPY::Screen, then writes back what
// was opened; false (everything undone) when either fails.
bool InitializeDisplay();
// Releases the display's singletons, the device and the window; runs at exit and
// is harmless a second time.
void ShutdownDisplay();
// Takes the singletons drawing needs once the device exists: the constant dictionary and storage,
// the driver, the texture handler, the shader definition handler and the shader handler.
void CreateDisplayHandlers();
// Completes the record after device creation: default sizes, the mode list and the chosen mode.
bool SelectDisplayMode();
bool BuildModeList(DPY_Screen& screen);
bool DescribeCurrentMode(DPY_ScreenMode& mode);
void ClearModeList(DPY_Screen& screen);
} // namespace DPY

#pragma once

#include "framework/GameInitializer.h"

#include <cstdint>
#include <string>
#include <vector>

// Stands in for the display until it lands: no device and no mode list; only the
// bare application window at the requested client size, resizable or full screen
// when asked, shown unless hidden; null when it cannot be opened.
namespace GAF::ModuleStubs
{
std::vector<DisplayMode> EnumerateDisplayModes();
SYS_Window* StartDisplay(GameInitializer& initializer);
int32_t SurfaceTypeFromString(const std::string& type);
int32_t SurfaceFormatFromString(const std::string& format);
// Screenshots need the display's surfaces: reports and returns false.
bool SaveScreenshot(const std::string& path);
} // namespace GAF::ModuleStubs

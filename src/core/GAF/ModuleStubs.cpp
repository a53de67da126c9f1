/*
 * Stub bodies for the subsystem hooks: most do nothing, the bool start functions report success,
 * and the queries return empty or default values, so startup can go on with no display or other
 * subsystem behind them.
 */
#include "core/GAF/ModuleStubs.h"

#include "core/SYS/Report.h"

#include <cstdio>

namespace GAF::ModuleStubs
{
void ShowErrorBox(const std::string& text, const std::string& caption)
{
    // With no display there is no box to show, so the message goes to standard error as "caption:
    // text".
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
}

void PumpMessages() {}

void SetWindowTitle(SYS_Window&, const std::string&) {}

bool StartXml()
{
    return true;
}

std::vector<DisplayMode> EnumerateDisplayModes()
{
    return {};
}

SYS_Window* StartDisplay(GameInitializer&)
{
    return nullptr;
}

int32_t SurfaceTypeFromString(const std::string&)
{
    // Any string yields the default surface description's type; the format below works the same
    // way.
    return SurfaceDescription().type;
}

int32_t SurfaceFormatFromString(const std::string&)
{
    return SurfaceDescription().format;
}

void SetWindowIcon(GameInitializer&) {}

bool SaveScreenshot(const std::string& path)
{
    SYS::Report(SYS::Error, 0, "Cannot save the screenshot '%s': there is no display", path.c_str());
    return false;
}

bool StartEffects(GameInitializer&)
{
    return true;
}

void StartModels(GameInitializer&) {}

void CreateInputDevices(GameInitializer&) {}

void StartSound(GameInitializer&) {}

void StartGui(GameInitializer&) {}

void StartPhysics(GameInitializer&) {}

void ReloadCommands(GameEngine&) {}

void UpdateEngineCommands(GameEngine&) {}

void UpdateGui(GameEngine&, float) {}

void LoadSoundFile(const std::string&) {}
} // namespace GAF::ModuleStubs

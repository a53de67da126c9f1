#include "framework/ModuleStubs/Display.h"

#include "core/SYS/Report.h"
#include "core/SYS/Window.h"

namespace GAF::ModuleStubs
{
std::vector<DisplayMode> EnumerateDisplayModes()
{
    return {};
}

SYS_Window* StartDisplay(GameInitializer& initializer)
{
    const StartSettings& settings = initializer.Settings();
    const int width = settings.width != 0 ? static_cast<int>(settings.width) : Win::CW_USEDEFAULT;
    const int height = settings.height != 0 ? static_cast<int>(settings.height) : Win::CW_USEDEFAULT;
    // The display's fixed-size window unless the settings ask for a resizable one.
    const uint32_t style = settings.resizableWindow
                               ? Win::WS_OVERLAPPEDWINDOW
                               : Win::WS_OVERLAPPEDWINDOW & ~(Win::WS_THICKFRAME | Win::WS_MAXIMIZEBOX);
    auto* window = new SYS_Window(width, height, settings.titleBar.c_str(), style);
    if (window->handle)
    {
        if (settings.fullScreen)
            window->handle->SetFullscreen(true);
        if (!settings.hiddenWindow)
            window->handle->Show(Win::SW_SHOW);
        return window;
    }
    delete window;
    return nullptr;
}

int32_t SurfaceTypeFromString(const std::string&)
{
    return SurfaceDescription().type;
}

int32_t SurfaceFormatFromString(const std::string&)
{
    return SurfaceDescription().format;
}

bool SaveScreenshot(const std::string& path)
{
    SYS::Report(SYS::Error, 0, "Cannot save the screenshot '%s': there is no display", path.c_str());
    return false;
}
} // namespace GAF::ModuleStubs

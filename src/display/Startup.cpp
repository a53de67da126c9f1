/*
 * Brings the display up and takes it down again. InitializeDisplay fills defaults into the global
 * Screen record, opens the window and creates the device, then SelectDisplayMode writes the chosen
 * mode back. ShutdownDisplay releases the display singletons, then the device, then the window.
 * Two file-level flags record whether this code made the window and the device, so shutdown
 * deletes only those and can run again harmlessly.
 */
#include "display/Startup.h"

#include "core/SYS/ErrorBox.h"
#include "core/SYS/GlobalSignals.h"
#include "core/SYS/Window.h"
#include "display/Api.h"
#include "display/Driver.h"
#include "display/Immediate2dQuad.h"
#include "display/ShaderConstants.h"
#include "display/ShaderDefHandler.h"
#include "display/ShaderHandler.h"
#include "display/SurfaceApi.h"
#include "display/TextureHandler.h"
#include "display/TextureSizeCache.h"

namespace DPY
{
namespace
{
// ShutdownDisplay deletes Screen.window only while this is true.
bool windowCreated = false;
// Set only after the device is created here, so a failed creation is not released by
// ShutdownDisplay.
bool ownsDevice = false;

// Two formats unknown to DepthFormatBits are counted here; other formats that hold no depth give
// 0.
uint32_t ModeDepthBits(GPU::Format format)
{
    switch (format)
    {
    case GPU::FMT_D32F_LOCKABLE:
        return 32;
    case GPU::FMT_D24FS8:
        return 24;
    default:
        return DepthFormatBits(format);
    }
}

// Zero fields take 640x480 and 16 depth bits; fields already set are kept.
void ApplyDefaultSize(DPY_Screen& screen)
{
    if (screen.width == 0)
        screen.width = 640;
    if (screen.height == 0)
        screen.height = 480;
    if (screen.depthBits == 0)
        screen.depthBits = 16;
}

// A windowed mode matches any size when the screen asks for a window; a full-screen mode needs
// width, height and depth bits all equal.
bool ModeMatches(const DPY_ScreenMode& mode, const DPY_Screen& screen)
{
    if (mode.flags & DPY_ScreenMode::kWindowed)
        return screen.windowed;
    return mode.width == screen.width && mode.height == screen.height && mode.depthBits == screen.depthBits;
}
} // namespace

void CreateDisplayHandlers()
{
    DPY_ShaderConstantDictionary::Instance();
    DPY_ShaderGlobalConstantStorage::Instance();
    Driver::Instance();
    TextureHandler::Instance();
    ShaderDefHandler::Instance();
    DPY_ShaderHandler::Instance();
}

bool InitializeDisplay()
{
    DPY_Screen& screen = Screen;
    // A record of zeros would claim a size the window and the device never had.
    ApplyDefaultSize(screen);
    // A fixed-size window has a caption, system menu and minimise box, but no sizing border or
    // maximise box.
    const uint32_t style =
        screen.fixedSizeWindow ? (Win::WS_CAPTION | Win::WS_SYSMENU | Win::WS_MINIMIZEBOX) : Win::WS_OVERLAPPEDWINDOW;
    auto* window = new SYS_Window(screen.width, screen.height, screen.title.c_str(), style);
    // The window is deleted before windowCreated is set, so nothing else refers to it.
    if (!window->handle)
    {
        delete window;
        SYS::ShowErrorBoxWhenEnabled("No valid window - failed to initialize display", "DPY");
        return false;
    }
    if (screen.hiddenWindow)
        window->handle->Show(Win::SW_HIDE);
    windowCreated = true;
    screen.window = window;
    // The reference InitDirect3D took stays with the singleton when creation fails.
    DPY_Api* api = DPY_Api::InstancePointer();
    if (!api || !api->Create(window))
    {
        // This also deletes the window made above, since windowCreated is already true.
        ShutdownDisplay();
        return false;
    }
    ownsDevice = true;
    // Shutdown is hooked to exit only after the device exists.
    SYS::ConnectOnExit(&ShutdownDisplay);
    return SelectDisplayMode();
}

void ShutdownDisplay()
{
    DPY_ShaderGlobalConstantStorage::Release();
    DPY_ShaderConstantDictionary::Release();
    DPY_ShaderHandler::Release();
    ShaderDefHandler::Release();
    TextureHandler::Release();
    ClearTextureSizeCache();
    Driver::Release();
    Immediate2dQuad::Release();
    if (ownsDevice)
    {
        DPY_Api::Release();
        ownsDevice = false;
    }
    if (windowCreated && Screen.window)
    {
        delete Screen.window;
        Screen.window = nullptr;
    }
    windowCreated = false;
}

bool SelectDisplayMode()
{
    DPY_Screen& screen = Screen;
    ApplyDefaultSize(screen);
    if (DPY_Api* api = DPY_Api::InstancePointer())
        screen.window = api->Window();
    BuildModeList(screen);
    if (screen.useModeList)
    {
        // The first matching mode wins, and index 0 is used when none matches; BuildModeList
        // leaves a single mode, so the choice is index 0.
        int32_t chosen = 0;
        for (size_t i = 0; i < screen.modes.size(); ++i)
            if (ModeMatches(screen.modes[i], screen))
            {
                chosen = static_cast<int32_t>(i);
                break;
            }
        screen.chosenMode = chosen;
        const DPY_ScreenMode& mode = screen.modes[chosen];
        // A full-screen mode overwrites the requested size and depth; a windowed mode keeps them.
        screen.windowed = (mode.flags & DPY_ScreenMode::kWindowed) != 0;
        if (!screen.windowed)
        {
            screen.width = mode.width;
            screen.height = mode.height;
            screen.depthBits = static_cast<uint16_t>(mode.depthBits);
        }
    }
    SYS::ConnectOnExit([] { ClearModeList(Screen); });
    return true;
}

bool BuildModeList(DPY_Screen& screen)
{
    // The list holds only the current mode.
    screen.modes.assign(1, DPY_ScreenMode());
    return DescribeCurrentMode(screen.modes[0]);
}

bool DescribeCurrentMode(DPY_ScreenMode& mode)
{
    mode = DPY_ScreenMode();
    const DPY_Api* api = DPY_Api::InstancePointer();
    // With no API the mode stays default and the call still reports success.
    if (!api)
        return true;
    if (api->IsWindowed())
        mode.flags |= DPY_ScreenMode::kWindowed;
    mode.width = static_cast<int32_t>(api->PresentParameters().BackBufferWidth);
    mode.height = static_cast<int32_t>(api->PresentParameters().BackBufferHeight);
    mode.depthBits = static_cast<int32_t>(ModeDepthBits(api->CurrentSettings().depthStencilFormat));
    return true;
}

void ClearModeList(DPY_Screen& screen)
{
    screen.modes.clear();
    // shrink_to_fit also gives back the vector's storage.
    screen.modes.shrink_to_fit();
}
} // namespace DPY

/*
 * Brings up the game's display over a null GPU machine in a hidden offscreen window, so models can
 * be loaded without a real device. The destructor shuts the display down before releasing the
 * machine.
 */
#include "NullDisplay.h"

#include "core/SYS/Report.h"
#include "display/Api.h"
#include "display/Startup.h"
#include "display/TextureHandler.h"
#include "platform/gpu/Machine.h"
#include "platform/gpu/Object.h"

#include <cstdlib>

namespace ModelGen
{
NullDisplay::NullDisplay(const std::string& texturesFolder)
{
    // Passing 0 as the last argument keeps any SDL_VIDEODRIVER already set in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    GPU::UseNullMachine(std::make_shared<GPU::Machine>(GPU::Machine::Standard()));
    DPY::Screen = DPY_Screen();
    DPY::Screen.hiddenWindow = true;
    if (!DPY_Api::InitDirect3D() || !DPY::InitializeDisplay())
    {
        SYS::Fail(SYS::Error, 0, "No null display device for loading models");
        return;
    }
    DPY::CreateDisplayHandlers();
    DPY::TextureHandler::InstancePointer()->AddDirectory(texturesFolder);
    ready_ = true;
}

NullDisplay::~NullDisplay()
{
    DPY::ShutdownDisplay();
    GPU::UseNullMachine(nullptr);
}
} // namespace ModelGen

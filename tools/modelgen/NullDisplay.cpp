#include "NullDisplay.h"

#include "core/SYS/Report.h"
#include "display/Api.h"
#include "display/Driver.h"
#include "display/ShaderConstants.h"
#include "display/ShaderDefHandler.h"
#include "display/ShaderHandler.h"
#include "display/Startup.h"
#include "display/TextureHandler.h"
#include "platform/gpu/Machine.h"
#include "platform/gpu/Object.h"

#include <cstdlib>

namespace ModelGen
{
NullDisplay::NullDisplay(const std::string& texturesFolder)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    GPU::UseNullMachine(std::make_shared<GPU::Machine>(GPU::Machine::Standard()));
    DPY::Screen = DPY_Screen();
    DPY::Screen.hiddenWindow = true;
    if (!DPY_Api::InitDirect3D() || !DPY::InitializeDisplay())
    {
        SYS::Fail(SYS::Error, 0, "No null display device for loading models");
        return;
    }
    DPY_ShaderConstantDictionary::Instance();
    DPY_ShaderGlobalConstantStorage::Instance();
    DPY::Driver::Instance();
    DPY::TextureHandler::Instance().AddDirectory(texturesFolder);
    DPY::ShaderDefHandler::Instance();
    DPY_ShaderHandler::Instance();
    ready_ = true;
}

NullDisplay::~NullDisplay()
{
    DPY::ShutdownDisplay();
    GPU::UseNullMachine(nullptr);
}
} // namespace ModelGen

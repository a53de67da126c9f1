// Body files (".mdb") come from the model folders: any bytes must be read or refused by each
// pass over them without reading outside a chunk, and what the passes build must be released
// by the collector and its finalizers without harm.
#include "InputFile.h"
#include "core/SYS/Window.h"
#include "display/Api.h"
#include "display/Startup.h"
#include "model/BodyEffects.h"
#include "model/BodyExtras.h"
#include "model/BodyGeometry.h"
#include "model/Geometry.h"
#include "model/ModelDef.h"
#include "model/TextureAnimsInfo.h"
#include "platform/gpu/Object.h"

#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzInput::Initialize("zeph-mdl-body-fuzz-%%%%%%%%.mdb");
    // The null device draws nothing: SDL's dummy driver loads no GL stack.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    GPU::UseNullMachine(std::make_shared<GPU::Machine>(GPU::Machine::Standard()));
    static SYS_Window window(64, 64, "body fuzz", 0);
    if (!DPY_Api::InitDirect3D() || !DPY_Api::Instance().Create(&window))
        std::abort();
    DPY::CreateDisplayHandlers();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DPY_Api::InstancePointer()->Object()->Log().clear();
    FuzzInput::Write(data, size);
    if (MDL::Geometry* geometry = MDL::LoadBody(FuzzInput::Path(), "fuzz/Body/b"))
    {
        MDL::ModelDef definition;
        MDL::ModelLoadContext context{"fuzz", &definition};
        MDL::ReadBodyExtras(FuzzInput::Path(), context, *geometry);
        definition.Geometry[SYS::Symbol("b")] = geometry;
    }
    MDL::BodyEffects effects;
    effects.Read(FuzzInput::Path());
    MDL::TextureAnimsInfo textureAnims;
    textureAnims.Read(FuzzInput::Path());
    textureAnims.GetClips(SYS::Symbol("Walk"), 1.0f);
    // What the input built is garbage now: meshes and shaders go with their holders' finalizers,
    // as they would once a frame in the game.
    SYS::RunFinalizers();
    return 0;
}

// Optimisation files lie beside the model files of the data folders: any bytes must be refused,
// leaving the geometry as it was, or fit it; what was loaded must save and load again alike.
#include "InputFile.h"
#include "core/SYS/Window.h"
#include "display/Api.h"
#include "model/OptimizationRig.h"
#include "platform/gpu/Object.h"

#include <cstdlib>
#include <memory>
#include <sstream>

namespace
{
// The draw calls' vertices and ranges and the meshes' indices.
std::string Describe(MDL::Geometry& geometry)
{
    std::ostringstream text;
    for (const auto& entry : geometry.SubGeometries)
    {
        const DPY_MeshShader& drawCall = entry.second->DrawCalls.front();
        text << drawCall.BaseVertexIndex << ' ' << drawCall.NbrVertices << ':';
        for (const DPY::IndexBufferRange& range : drawCall.Ranges)
            text << ' ' << range.StartIndex << '+' << range.PrimitiveCount;
        DPY_IndexBuffer& indices = *entry.second->GetMesh()->IndexBuffer();
        text << " |";
        if (indices.IndexCount() > 0)
        {
            const auto* locked = static_cast<const uint16_t*>(indices.Lock(GPU::LOCK_READONLY, 0, 0));
            for (uint32_t i = 0; locked && i < indices.IndexCount(); ++i)
                text << ' ' << locked[i];
            indices.Unlock();
        }
        text << '\n';
    }
    return text.str();
}
} // namespace

// The items read belong to the collector, and what their members hold is freed by their
// finalizers, which only the game's main loop runs: the leak check would take it for leaks.
extern "C" const char* __lsan_default_options()
{
    return "detect_leaks=0";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzInput::Initialize("zeph-mdl-optimization-fuzz-%%%%%%%%");
    // The null device draws nothing: SDL's dummy driver loads no GL stack.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    GPU::UseNullMachine(std::make_shared<GPU::Machine>(GPU::Machine::Standard()));
    static SYS_Window window(64, 64, "optimisation fuzz", 0);
    if (!DPY_Api::InitDirect3D() || !DPY_Api::Instance().Create(&window))
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The null device records every call; only this input's are of interest.
    DPY_Api::InstancePointer()->Object()->Log().clear();
    FuzzInput::Write(data, size);
    ZephTest::Rig rig;
    const std::string before = Describe(*rig.geometry);
    if (!rig.geometry->LoadOptimization(FuzzInput::Path()))
    {
        if (Describe(*rig.geometry) != before)
            std::abort();
        return 0;
    }
    const std::string loaded = Describe(*rig.geometry);
    ZephTest::Rig again;
    if (!rig.geometry->SaveOptimization(FuzzInput::Path()) || !again.geometry->LoadOptimization(FuzzInput::Path()) ||
        Describe(*again.geometry) != loaded)
        std::abort();
    return 0;
}

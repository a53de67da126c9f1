// Mesh chunks come from model files in the data folders: any bytes must be refused
// or read without allocating past what the chunks hold, and a mesh that was read
// must write out and read back.
#include "core/SYS/ChunkFile.h"
#include "core/SYS/Memory.h"
#include "core/SYS/Window.h"
#include "display/Api.h"
#include "display/Mesh.h"
#include "platform/gpu/Object.h"
#include "support/MemoryStream.h"

#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SYS::StartRuntime();
    // The null device draws nothing: SDL's dummy driver loads no GL stack that could
    // be unloaded with allocations the leak check cannot name.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    GPU::UseNullMachine(std::make_shared<GPU::Machine>(GPU::Machine::Standard()));
    static SYS_Window window(64, 64, "mesh fuzz", 0);
    if (!DPY_Api::InitDirect3D() || !DPY_Api::Instance().Create(&window))
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The null device records every call; only this input's are of interest.
    DPY_Api::InstancePointer()->Object()->Log().clear();
    ZephTest::MemoryStream stream(std::vector<uint8_t>(data, data + size));
    SYS_ChunkFile file(&stream);
    DPY_Mesh mesh;
    if (!mesh.ReadChunk(file))
        return 0;
    ZephTest::MemoryStream written;
    SYS_ChunkFile out(&written);
    if (!mesh.WriteChunk(out))
        std::abort();
    written.position = 0;
    SYS_ChunkFile in(&written);
    DPY_Mesh again;
    if (!again.ReadChunk(in) || again.MeshShaders().size() != mesh.MeshShaders().size() ||
        again.VertexBuffer().VertexCount() != mesh.VertexBuffer().VertexCount())
        std::abort();
    return 0;
}

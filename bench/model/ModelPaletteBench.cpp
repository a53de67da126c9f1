// 50 models of 60 bones and 8 skinned sub-geometries animated and drawn once a frame on the
// recording null device (each model's palette computed once and sent, then a draw per
// sub-geometry), against Cal3D updating the same cycle on 50 models and reading the same
// palettes (each bone's bind-space rotation and translation) out of their skeletons.
#include "SkeletonCycles.h"
#include "core/SYS/Window.h"
#include "display/Api.h"
#include "display/Driver.h"
#include "display/Mesh.h"
#include "display/ShaderConstants.h"
#include "model/Geometry.h"
#include "model/Model.h"
#include "model/ModelDef.h"
#include "platform/gpu/Machine.h"
#include "platform/gpu/Object.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
using namespace BenchCycles;

constexpr int kModels = 50;
constexpr int kSubGeometries = 8;
constexpr int kFrames = 60;
// Each sub-geometry draws its own 64 vertices, so the mesh holds 8 x 64 = 512 vertices and
// indices.
constexpr uint32_t kVerticesPerPart = 64;

// The display over the null device on an offscreen window, made once for the run.
bool NullDisplay()
{
    // The lambda runs once; later calls return its stored result, so a failed setup is not
    // retried.
    static const bool ready = [] {
        // An overwrite flag of 0 keeps any video driver already set in the environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        GPU::UseNullMachine(std::make_shared<GPU::Machine>(GPU::Machine::Standard()));
        // The window is static, so it outlives the display created over it.
        static SYS_Window window(320, 200, "Palette bench", 0);
        if (!window.handle || !DPY_Api::InitDirect3D() || !DPY_Api::Instance().Create(&window))
            return false;
        // Both instances are first obtained here, during setup, rather than inside a timed frame.
        DPY::Driver::Instance();
        DPY_ShaderGlobalConstantStorage::Instance();
        return true;
    }();
    return ready;
}

// One skinned mesh drawn in kSubGeometries parts, over the benchmark skeleton, playing cycle 0.
MDL::ModelDef* SkinnedDefinition()
{
    auto* geometry = new MDL::Geometry;
    geometry->Skeleton = MakeSkeleton();
    auto* buffers = new MDL::MeshBuffers;
    const uint32_t fvf = GPU::FVF_XYZB4 | GPU::FVF_LASTBETA_UBYTE4 | GPU::FVF_NORMAL | 1u << GPU::FVF_TEXCOUNT_SHIFT;
    auto* mesh = new DPY_Mesh(DPY_Mesh::kTriangleList, kVerticesPerPart * kSubGeometries, fvf, 0);
    mesh->CreateIndexBuffer(kVerticesPerPart * kSubGeometries);
    // The buffers take the mesh through reset, while each draw call only points at it as Owner.
    buffers->Data.reset(mesh);
    auto* skin = new MDL::Skin;
    // One skin is shared by every part, with an influence entry for each of the 512 vertices.
    skin->VertexBoneInfluence.resize(kVerticesPerPart * kSubGeometries);
    for (int part = 0; part < kSubGeometries; ++part)
    {
        auto* subGeometry = new MDL::SGGeometry;
        subGeometry->Skin = skin;
        subGeometry->Buffers = buffers;
        DPY_MeshShader& drawCall = subGeometry->GetSingleDrawCall();
        drawCall.Owner = mesh;
        // Part p starts at vertex 64p; its range starts there with 64 / 3 = 21 by integer
        // division, so part 2 gets {128, 21}.
        drawCall.BaseVertexIndex = int32_t(part * kVerticesPerPart);
        drawCall.NbrVertices = kVerticesPerPart;
        drawCall.Ranges = {{int32_t(part * kVerticesPerPart), int32_t(kVerticesPerPart / 3)}};
        geometry->SubGeometries.emplace_back(SYS::Symbol("SG" + std::to_string(part)), subGeometry);
    }
    auto* definition = new MDL::ModelDef;
    definition->Geometry[SYS::Symbol("Default")] = geometry;
    definition->Animation[SYS::Symbol("cycle")] = new MDL::PostureClip(MakeCycle(0, *geometry->Skeleton));
    definition->DefaultGeometry = SYS::Symbol("Default");
    definition->DefaultClip = SYS::Symbol("cycle");
    // Called last, once the default names and the entries they name are in place.
    definition->ResolveDefaults();
    return definition;
}

void Palettes_ours(benchmark::State& state)
{
    if (!NullDisplay())
        return state.SkipWithError("no null display");
    // The null device records calls in this log; it is cleared every frame, so it does not grow
    // across the timed loop.
    GPU::CallLog& log = DPY_Api::Instance().Object()->Log();
    MDL::ModelDef* definition = SkinnedDefinition();
    std::vector<std::unique_ptr<MDL::Model>> models;
    for (int i = 0; i < kModels; ++i)
    {
        models.push_back(std::make_unique<MDL::Model>(definition));
        // Animation times are staggered 0.02 apart, so the models are at different poses.
        models.back()->SetAnimationTime(0.02f * float(i));
    }
    log.clear();
    // One render should log 60 SetTransform calls, one per bone; sending the palette per
    // sub-geometry would log 8 x 60 = 480.
    models.front()->Render();
    size_t palette = 0;
    for (const GPU::Call& call : log)
        palette += call.name == "SetTransform";
    if (palette != size_t(kBones))
        state.SkipWithError("the palette is not sent once per model");
    for (auto _ : state)
    {
        for (int frame = 0; frame < kFrames; ++frame)
        {
            for (auto& model : models)
            {
                // Each iteration runs 60 frames x 50 models = 3,000 updates and renders.
                model->UpdateAnimation(kFrame);
                model->Render();
            }
            log.clear();
        }
    }
    // The models are destroyed before the definition they were built from.
    models.clear();
    delete definition;
}

void Palettes_reference(benchmark::State& state)
{
    CalCoreModel core("bench");
    CalCoreSkeletonPtr skeleton = MakeCalSkeleton();
    core.setCoreSkeleton(skeleton.get());
    const int cycle = core.addCoreAnimation(MakeCalCycle(0).get());
    std::vector<std::unique_ptr<CalModel>> models;
    for (int i = 0; i < kModels; ++i)
    {
        models.push_back(std::make_unique<CalModel>(&core));
        // A weight of 1 with a delay of 0 gives the cycle full weight at once.
        models.back()->getMixer()->blendCycle(cycle, 1.0f, 0.0f);
        // The same 0.02 staggering as our side.
        models.back()->update(0.02f * float(i));
    }
    // Three rows of rotation and a translation per bone, as a skinning shader takes them.
    std::vector<float> palette(size_t(kBones) * 12);
    for (auto _ : state)
    {
        for (int frame = 0; frame < kFrames; ++frame)
            for (auto& model : models)
            {
                model->update(kFrame);
                const std::vector<CalBone*>& bones = model->getSkeleton()->getVectorBone();
                for (size_t b = 0; b < bones.size(); ++b)
                {
                    const CalMatrix& m = bones[b]->getTransformMatrix();
                    const CalVector& t = bones[b]->getTranslationBoneSpace();
                    // Bone b fills floats 12b to 12b + 11, so bone 59 ends at float 719 of the
                    // 720.
                    float* out = &palette[b * 12];
                    // Each row is three matrix fields followed by one translation component.
                    out[0] = m.dxdx, out[1] = m.dydx, out[2] = m.dzdx, out[3] = t.x;
                    out[4] = m.dxdy, out[5] = m.dydy, out[6] = m.dzdy, out[7] = t.y;
                    out[8] = m.dxdz, out[9] = m.dydz, out[10] = m.dzdz, out[11] = t.z;
                }
                // Applied per model, so every model's palette copy must be kept.
                benchmark::DoNotOptimize(palette.data());
            }
    }
}
} // namespace

// Both sides are reported in milliseconds for one iteration of 60 frames.
BENCHMARK(Palettes_ours)->Name("ModelPalettes50x60Bones/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(Palettes_reference)->Name("ModelPalettes50x60Bones/reference")->Unit(benchmark::kMillisecond);

// A 60-bone skeleton mixing three looping cycles into model space once a frame: our player
// driving a blending clip of three posture clips, against Cal3D's mixer blending the same three
// cycles into its skeleton (relative keys, then absolute bone states).
#include "SkeletonCycles.h"
#include "model/AnimationPlayer.h"
#include "model/BlendingClips.h"

#include <benchmark/benchmark.h>

namespace
{
using namespace BenchCycles;

constexpr int kFrames = 240;
const float kWeights[3] = {1.0f, 0.5f, 0.25f};

void ThreeCycles_ours(benchmark::State& state)
{
    MDL::Skeleton* skeleton = MakeSkeleton();
    auto* blend = new MDL::BlendingClip;
    for (int cycle = 0; cycle < 3; ++cycle)
        blend->Children.emplace_back(new MDL::PostureClip(MakeCycle(cycle, *skeleton)), kWeights[cycle]);
    blend->UpdateTimes();
    blend->BindSkeleton(skeleton);
    MDL::AnimationPlayer player;
    player.ModelSpaceBlending = true;
    player.Play(SYS::Symbol("cycles"), blend);
    player.Update();
    player.GetNewest()->Blend();
    if (player.GetNewest()->Posture.Keys.size() != std::size_t(kBones) || !player.GetNewest()->Posture.ModelSpace)
        state.SkipWithError("no model-space posture");
    for (auto _ : state)
    {
        for (int frame = 0; frame < kFrames; ++frame)
        {
            player.Time += kFrame;
            player.Update();
            player.GetNewest()->Blend();
        }
        benchmark::DoNotOptimize(player.GetNewest()->Posture.Keys.back());
    }
}

void ThreeCycles_reference(benchmark::State& state)
{
    CalCoreModel core("bench");
    CalCoreSkeletonPtr skeleton = MakeCalSkeleton();
    core.setCoreSkeleton(skeleton.get());
    int ids[3];
    for (int cycle = 0; cycle < 3; ++cycle)
        ids[cycle] = core.addCoreAnimation(MakeCalCycle(cycle).get());
    CalModel model(&core);
    for (int cycle = 0; cycle < 3; ++cycle)
        model.getMixer()->blendCycle(ids[cycle], kWeights[cycle], 0.0f);
    model.update(kFrame);
    if (model.getMixer()->getAnimationDuration() <= 0.0f)
        state.SkipWithError("Cal3D mixes no cycle");
    for (auto _ : state)
    {
        for (int frame = 0; frame < kFrames; ++frame)
            model.update(kFrame);
        benchmark::DoNotOptimize(model.getSkeleton()->getVectorBone().back()->getTranslationAbsolute());
    }
}
} // namespace

BENCHMARK(ThreeCycles_ours)->Name("AnimationBlend60Bones/ours");
BENCHMARK(ThreeCycles_reference)->Name("AnimationBlend60Bones/reference");

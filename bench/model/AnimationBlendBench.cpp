// A 60-bone skeleton mixing three looping cycles once a frame into the skinning transforms
// (each bone's bind pose followed by its blended pose in model space): our player driving a
// blending clip of three posture clips, then the palette as the model computes it, against
// Cal3D's mixer blending the same three cycles into its skeleton, whose update ends with the
// same bone-space transforms. Cycles are blended by spherical steps in Cal3D, by normalised
// linear ones in ours; before timing, both sides' transforms must agree.
#include "SkeletonCycles.h"
#include "model/AnimationPlayer.h"
#include "model/BlendingClips.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <vector>

namespace
{
using namespace BenchCycles;

constexpr int kFrames = 240;
const float kWeights[3] = {1.0f, 0.5f, 0.25f};
// One cycle alone agrees within 5e-4 over the whole tree; the two ways of blending three part
// by up to 4e-3 at the deepest bones, where a frame's difference in time moves them by 2e-2 or more.
constexpr float kPaletteTolerance = 1e-2f;

class OurBlend
{
public:
    OurBlend() : skeleton_(MakeSkeleton()), palette_(size_t(kBones))
    {
        auto* blend = new MDL::BlendingClip;
        for (int cycle = 0; cycle < 3; ++cycle)
            blend->Children.emplace_back(new MDL::PostureClip(MakeCycle(cycle, *skeleton_)), kWeights[cycle]);
        blend->UpdateTimes();
        blend->BindSkeleton(skeleton_);
        player_.ModelSpaceBlending = true;
        player_.Play(SYS::Symbol("cycles"), blend);
    }

    // Advances by a frame and computes the palette.
    void Step()
    {
        player_.Time += kFrame;
        player_.Update();
        player_.GetNewest()->Blend();
        const MDL::PlainPosture& posture = player_.GetNewest()->Posture;
        for (size_t b = 0; b < palette_.size(); ++b)
        {
            const MDL::AnimKey& key = posture.Keys[b];
            palette_[b] = skeleton_->Bones[b].ObjectToBoneMatrix * SPM::Mtx4(key.Rotation.GetMatrix(), key.Position);
        }
    }

    bool InModelSpace()
    {
        const MDL::PlainPosture& posture = player_.GetNewest()->Posture;
        return posture.Keys.size() == size_t(kBones) && posture.ModelSpace;
    }
    SPM::V3d Transform(int bone, const SPM::V3d& point) const { return palette_[size_t(bone)].TransformPoint(point); }
    const SPM::Mtx4& Last() const { return palette_.back(); }

private:
    MDL::Skeleton* skeleton_;
    MDL::AnimationPlayer player_;
    std::vector<SPM::Mtx4> palette_;
};

class CalBlend
{
public:
    CalBlend() : core_("bench"), skeleton_(MakeCalSkeleton())
    {
        core_.setCoreSkeleton(skeleton_.get());
        int ids[3];
        for (int cycle = 0; cycle < 3; ++cycle)
            ids[cycle] = core_.addCoreAnimation(MakeCalCycle(cycle).get());
        model_ = std::make_unique<CalModel>(&core_);
        for (int cycle = 0; cycle < 3; ++cycle)
            model_->getMixer()->blendCycle(ids[cycle], kWeights[cycle], 0.0f);
        // The mixer's clock starts once the cycles have their weights: one update of no time.
        model_->update(0.0f);
    }

    void Step() { model_->update(kFrame); }

    bool Mixes() { return model_->getMixer()->getAnimationDuration() > 0.0f; }
    SPM::V3d Transform(int bone, const SPM::V3d& point)
    {
        CalBone* calBone = model_->getSkeleton()->getBone(bone);
        CalVector v(point.x, point.y, point.z);
        v *= calBone->getTransformMatrix();
        v += calBone->getTranslationBoneSpace();
        return {v.x, v.y, v.z};
    }
    const CalVector& Last() { return model_->getSkeleton()->getVectorBone().back()->getTranslationBoneSpace(); }

private:
    CalCoreModel core_;
    CalCoreSkeletonPtr skeleton_;
    std::unique_ptr<CalModel> model_;
};

// After the same frames, every bone's transform moves the origin and the three axes' ends alike.
bool SameTransforms(OurBlend& ours, CalBlend& reference)
{
    for (int frame = 0; frame < 45; ++frame)
    {
        ours.Step();
        reference.Step();
    }
    const SPM::V3d points[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int bone = 0; bone < kBones; ++bone)
        for (const SPM::V3d& point : points)
        {
            const SPM::V3d a = ours.Transform(bone, point), b = reference.Transform(bone, point);
            if (std::fabs(a.x - b.x) > kPaletteTolerance || std::fabs(a.y - b.y) > kPaletteTolerance ||
                std::fabs(a.z - b.z) > kPaletteTolerance)
                return false;
        }
    return true;
}

void ThreeCycles_ours(benchmark::State& state)
{
    OurBlend ours;
    ours.Step();
    if (!ours.InModelSpace())
        state.SkipWithError("no model-space posture");
    {
        OurBlend checked;
        CalBlend reference;
        if (!SameTransforms(checked, reference))
            state.SkipWithError("our skinning transforms differ from Cal3D's");
    }
    for (auto _ : state)
    {
        for (int frame = 0; frame < kFrames; ++frame)
            ours.Step();
        benchmark::DoNotOptimize(ours.Last());
    }
}

void ThreeCycles_reference(benchmark::State& state)
{
    CalBlend reference;
    reference.Step();
    if (!reference.Mixes())
        state.SkipWithError("Cal3D mixes no cycle");
    for (auto _ : state)
    {
        for (int frame = 0; frame < kFrames; ++frame)
            reference.Step();
        benchmark::DoNotOptimize(reference.Last());
    }
}
} // namespace

BENCHMARK(ThreeCycles_ours)->Name("AnimationBlend60Bones/ours");
BENCHMARK(ThreeCycles_reference)->Name("AnimationBlend60Bones/reference");

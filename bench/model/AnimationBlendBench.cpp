// A 60-bone skeleton mixing three looping cycles into model space once a frame: our player
// driving a blending clip of three posture clips, against Cal3D's mixer blending the same three
// cycles into its skeleton (relative keys, then absolute bone states).
#include "model/AnimationPlayer.h"
#include "model/BlendingClips.h"
#include "model/PostureClip.h"
#include "model/Skeleton.h"

#include <benchmark/benchmark.h>
#include <cal3d/cal3d.h>
#include <cal3d/corekeyframe.h>
#include <cal3d/coretrack.h>
#include <cmath>
#include <string>

namespace
{
constexpr int kBones = 60;
constexpr int kKeys = 31;
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kFrames = 240;
const float kDurations[3] = {1.0f, 1.2f, 0.8f};
const float kWeights[3] = {1.0f, 0.5f, 0.25f};

// A binary tree: every bone after its parent.
int ParentOf(int bone)
{
    return bone == 0 ? -1 : (bone - 1) / 2;
}

// The same key for both sides: a small offset from the parent and a swing about a tilted axis.
void KeyAt(int cycle, int bone, int key, float position[3], float rotation[4])
{
    const float phase = float(key) / float(kKeys - 1) * 6.2831853f;
    position[0] = 1.0f + 0.1f * std::sin(phase + float(bone));
    position[1] = 0.5f * float(cycle);
    position[2] = 0.2f * std::cos(phase);
    const float half = 0.3f * std::sin(phase + float(cycle)) * 0.5f;
    const float axis[3] = {0.6f, 0.8f, 0.0f};
    rotation[0] = axis[0] * std::sin(half);
    rotation[1] = axis[1] * std::sin(half);
    rotation[2] = axis[2] * std::sin(half);
    rotation[3] = std::cos(half);
}

float KeyTime(int cycle, int key)
{
    return kDurations[cycle] * float(key) / float(kKeys - 1);
}

void ThreeCycles_ours(benchmark::State& state)
{
    auto* skeleton = new MDL::Skeleton;
    for (int i = 0; i < kBones; ++i)
    {
        MDL::BoneSkel bone;
        bone.Name = SYS::Symbol("bone" + std::to_string(i));
        bone.ParentIndex = ParentOf(i);
        skeleton->Bones.push_back(bone);
    }
    skeleton->BuildIndexMap();
    auto* blend = new MDL::BlendingClip;
    for (int cycle = 0; cycle < 3; ++cycle)
    {
        auto* definition = new MDL::PostureClipDef;
        definition->Tracks.resize(kBones);
        for (int bone = 0; bone < kBones; ++bone)
        {
            auto& track = definition->Tracks[bone].second;
            for (int key = 0; key < kKeys; ++key)
            {
                float p[3], q[4];
                KeyAt(cycle, bone, key, p, q);
                SPM::Key<MDL::AnimKey> k;
                k.Value = {{p[0], p[1], p[2]}, {q[0], q[1], q[2], q[3]}};
                k.Time = KeyTime(cycle, key);
                track.Keys.push_back(k);
            }
            track.Duration = kDurations[cycle];
            track.UpdateKeys();
        }
        definition->Duration = kDurations[cycle];
        definition->IsLoop = true;
        definition->TimeToSwitch = 200;
        definition->SetTrackNames(*skeleton);
        blend->Children.emplace_back(new MDL::PostureClip(definition), kWeights[cycle]);
    }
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
    CalCoreSkeletonPtr skeleton = new CalCoreSkeleton;
    for (int i = 0; i < kBones; ++i)
    {
        auto* bone = new CalCoreBone("bone" + std::to_string(i));
        bone->setParentId(ParentOf(i));
        bone->setCoreSkeleton(skeleton.get());
        const int id = skeleton->addCoreBone(bone);
        if (ParentOf(i) >= 0)
            skeleton->getCoreBone(ParentOf(i))->addChildId(id);
    }
    skeleton->calculateState();
    core.setCoreSkeleton(skeleton.get());
    int ids[3];
    for (int cycle = 0; cycle < 3; ++cycle)
    {
        CalCoreAnimationPtr animation = new CalCoreAnimation;
        animation->setDuration(kDurations[cycle]);
        for (int bone = 0; bone < kBones; ++bone)
        {
            auto* track = new CalCoreTrack;
            track->create();
            track->setCoreBoneId(bone);
            for (int key = 0; key < kKeys; ++key)
            {
                float p[3], q[4];
                KeyAt(cycle, bone, key, p, q);
                auto* keyframe = new CalCoreKeyframe;
                keyframe->create();
                keyframe->setTime(KeyTime(cycle, key));
                keyframe->setTranslation(CalVector(p[0], p[1], p[2]));
                keyframe->setRotation(CalQuaternion(q[0], q[1], q[2], q[3]));
                track->addCoreKeyframe(keyframe);
            }
            animation->addCoreTrack(track);
        }
        ids[cycle] = core.addCoreAnimation(animation.get());
    }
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

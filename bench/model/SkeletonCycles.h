#pragma once

// The skeleton and looping cycles the animation benchmarks give both sides: a binary tree of
// bones, each cycle a key track per bone, built for our clips and for Cal3D's.
#include "model/PostureClip.h"
#include "model/Skeleton.h"

#include <cal3d/cal3d.h>
#include <cal3d/corekeyframe.h>
#include <cal3d/coretrack.h>
#include <cmath>
#include <string>

namespace BenchCycles
{
constexpr int kBones = 60;
constexpr int kKeys = 31;
constexpr float kFrame = 1.0f / 60.0f;
// One length for every cycle: Cal3D runs its cycles in step, each stretched to the weighted
// mean length, where ours runs each at its own; with one length both sample the same times.
const float kDurations[3] = {1.0f, 1.0f, 1.0f};

// A binary tree: every bone after its parent.
inline int ParentOf(int bone)
{
    return bone == 0 ? -1 : (bone - 1) / 2;
}

// The same key for both sides: a small offset from the parent and a swing about a tilted axis.
inline void KeyAt(int cycle, int bone, int key, float position[3], float rotation[4])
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

inline float KeyTime(int cycle, int key)
{
    return kDurations[cycle] * float(key) / float(kKeys - 1);
}

// The bind translation of a bone: where the inverse bind moves model space to.
inline void BindTranslation(int bone, float translation[3])
{
    translation[0] = -float(bone % 7);
    translation[1] = -0.5f * float(bone % 5);
    translation[2] = 0.0f;
}

inline MDL::Skeleton* MakeSkeleton()
{
    auto* skeleton = new MDL::Skeleton;
    for (int i = 0; i < kBones; ++i)
    {
        MDL::BoneSkel bone;
        bone.Name = SYS::Symbol("bone" + std::to_string(i));
        bone.ParentIndex = ParentOf(i);
        float t[3];
        BindTranslation(i, t);
        bone.ObjectToBoneMatrix = SPM::Mtx4(SPM::Mtx3::GetIdentity(), {t[0], t[1], t[2]});
        skeleton->Bones.push_back(bone);
    }
    skeleton->BuildIndexMap();
    return skeleton;
}

inline MDL::PostureClipDef* MakeCycle(int cycle, const MDL::Skeleton& skeleton)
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
    definition->SetTrackNames(skeleton);
    return definition;
}

inline CalCoreSkeletonPtr MakeCalSkeleton()
{
    CalCoreSkeletonPtr skeleton = new CalCoreSkeleton;
    for (int i = 0; i < kBones; ++i)
    {
        auto* bone = new CalCoreBone("bone" + std::to_string(i));
        bone->setParentId(ParentOf(i));
        bone->setCoreSkeleton(skeleton.get());
        float t[3];
        BindTranslation(i, t);
        bone->setTranslationBoneSpace(CalVector(t[0], t[1], t[2]));
        const int id = skeleton->addCoreBone(bone);
        if (ParentOf(i) >= 0)
            skeleton->getCoreBone(ParentOf(i))->addChildId(id);
    }
    skeleton->calculateState();
    return skeleton;
}

inline CalCoreAnimationPtr MakeCalCycle(int cycle)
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
            // Cal3D's quaternions turn vectors the other way round: the same turn is the conjugate.
            keyframe->setRotation(CalQuaternion(-q[0], -q[1], -q[2], q[3]));
            track->addCoreKeyframe(keyframe);
        }
        animation->addCoreTrack(track);
    }
    return animation;
}
} // namespace BenchCycles

#pragma once

#include "model/AbstractClip.h"
#include "model/PostureClip.h"
#include "model/Skeleton.h"

#include <gtest/gtest.h>
#include <string>

namespace ZephTest
{
// A skeleton of bones "b0", "b1", ... where bone i hangs under parents[i] (-1 for a root).
inline MDL::Skeleton* MakeSkeleton(const std::vector<int>& parents)
{
    auto* skeleton = new MDL::Skeleton;
    for (std::size_t i = 0; i < parents.size(); ++i)
    {
        MDL::BoneSkel bone;
        bone.Name = SYS::Symbol("b" + std::to_string(i));
        bone.ParentIndex = parents[i];
        skeleton->Bones.push_back(bone);
    }
    skeleton->BuildIndexMap();
    return skeleton;
}

// A posture clip whose every key sits at (value, bone index, 0) with the identity rotation, where
// value = Base + the time it was given; it counts what its player does to it.
class ProbeClip : public MDL::AbstractPostureClip
{
public:
    explicit ProbeClip(float duration = 1.0f, uint32_t timeToSwitch = 100, bool loop = true, bool canSync = false)
        : duration_(duration), timeToSwitch_(timeToSwitch), loop_(loop), canSync_(canSync)
    {
    }

    AbstractClip* Clone() const override { return new ProbeClip(*this); }
    float GetDuration() const override { return duration_; }
    uint32_t GetTimeToSwitch() const override { return timeToSwitch_; }
    bool IsLoop() const override { return loop_; }
    bool CanSync() const override { return canSync_; }
    void SetTime(float time) override { Time = time; }
    void Stop() override { ++Stops; }
    void ComputePosture() override
    {
        Posture.ModelSpace = false;
        for (std::size_t i = 0; i < Posture.Keys.size(); ++i)
            Posture.Keys[i] = {SPM::V3d(Base + Time, float(i), 0.0f), SPM::Quat::GetIdentity()};
    }

    float Base = 0.0f;
    float Time = 0.0f;
    int Stops = 0;
    float duration_;
    uint32_t timeToSwitch_;
    bool loop_;
    bool canSync_;
};

// A clip at a time, in the player's order: the current time, then SetTime, then Evaluate.
inline void PlayAt(MDL::AbstractClip& clip, float time)
{
    clip.CurrentTime = time;
    clip.SetTime(time);
    clip.Evaluate();
}

// Rotations about the axes, in degrees.
inline SPM::Quat AboutAxis(const SPM::V3d& axis, float degrees)
{
    SPM::Quat q;
    q.SetAxisAngle(axis, degrees);
    return q;
}
inline SPM::Quat AboutX(float degrees)
{
    return AboutAxis({1, 0, 0}, degrees);
}
inline SPM::Quat AboutY(float degrees)
{
    return AboutAxis({0, 1, 0}, degrees);
}
inline SPM::Quat AboutZ(float degrees)
{
    return AboutAxis({0, 0, 1}, degrees);
}

// A key of a posture track.
inline SPM::Key<MDL::AnimKey> TrackKey(float time, const SPM::V3d& position,
                                       const SPM::Quat& rotation = SPM::Quat::GetIdentity())
{
    SPM::Key<MDL::AnimKey> key;
    key.Time = time;
    key.Value = {position, rotation};
    return key;
}

inline void ExpectKeyNear(const MDL::AnimKey& expected, const MDL::AnimKey& actual, const std::string& what,
                          float tolerance = 1e-5f)
{
    SCOPED_TRACE(what);
    EXPECT_NEAR(expected.Position.x, actual.Position.x, tolerance);
    EXPECT_NEAR(expected.Position.y, actual.Position.y, tolerance);
    EXPECT_NEAR(expected.Position.z, actual.Position.z, tolerance);
    // q and -q are one rotation.
    const float sign = expected.Rotation.Dot(actual.Rotation) < 0.0f ? -1.0f : 1.0f;
    EXPECT_NEAR(expected.Rotation.ImaginaryPart.x, sign * actual.Rotation.ImaginaryPart.x, tolerance);
    EXPECT_NEAR(expected.Rotation.ImaginaryPart.y, sign * actual.Rotation.ImaginaryPart.y, tolerance);
    EXPECT_NEAR(expected.Rotation.ImaginaryPart.z, sign * actual.Rotation.ImaginaryPart.z, tolerance);
    EXPECT_NEAR(expected.Rotation.RealPart, sign * actual.Rotation.RealPart, tolerance);
}
} // namespace ZephTest

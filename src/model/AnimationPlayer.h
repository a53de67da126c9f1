#pragma once

#include "core/SYS/Symbol.h"
#include "math/SPM/Mtx4.h"
#include "model/PlainPosture.h"

#include <list>

namespace MDL
{

class AbstractClip;

// One running clip of a player, blending in over the record before it during the clip's time to
// switch, and kept in step with it when both clips can sync.
class TransitionCoupleBlender
{
public:
    TransitionCoupleBlender(SYS::Symbol name, TransitionCoupleBlender* previous, AbstractClip* clip, float startTime,
                            bool modelSpaceBlending);
    virtual ~TransitionCoupleBlender() = default;

    // Moves the clip to the player time t and advances the blend-in.
    virtual void Update(float t);
    // Computes Posture and Pivot, blending the previous records' results in.
    void Blend();

    // Becomes the oldest record: full pose, nothing left to blend from.
    void MakeOldest();

    SYS::Symbol Name;
    TransitionCoupleBlender* Previous;
    AbstractClip* Clip;
    float Percent = 0.0f;
    float Weight = 0.0f;
    float StartTime;
    // 0 until the first update.
    float LastTime = 0.0f;
    float Phase = 0.0f;
    float Offset = 0.0f;
    bool NoPrevious;
    bool BlendDone = false;
    SPM::Mtx4 Pivot = SPM::Mtx4::GetIdentity();
    PlainPosture Posture;
    bool ModelSpaceBlending;

private:
    void Sync(float t);
    void AdvanceBlend(float t);
    // The clip's result alone.
    void TakeClip();
    void BlendOver(const TransitionCoupleBlender& previous);
    void EvaluatePosture();
};

// The short chain of records a model plays: the newest blends over the older ones until it
// covers them, then they are dropped.
class AnimationPlayer
{
public:
    static constexpr std::size_t kMaxRecords = 5;

    virtual ~AnimationPlayer() = default;

    // Starts a clip under a name: a clip without time to switch cuts every record; the newest
    // record's name again does nothing; a name still blending out re-enters at its weight.
    void Play(SYS::Symbol name, AbstractClip* clip);
    // Updates every record, oldest first, then drops those covered by a finished blend.
    void Update();
    // Whether the newest clip reached its end at time t: a looping clip when its time wrapped
    // since the last update, another when t is past its duration.
    bool IsClipFinished(float t) const;
    // Drops every record, leaving the clips as they are.
    void Clear() { records_.clear(); }

    // Null without records.
    TransitionCoupleBlender* GetNewest() { return records_.empty() ? nullptr : &records_.back(); }
    const std::list<TransitionCoupleBlender>& GetRecords() const { return records_; }

    float Time = 0.0f;
    bool ModelSpaceBlending = false;

private:
    void Push(SYS::Symbol name, AbstractClip* clip);
    void ComputeWeights();
    void ComputePercents();
    void DropCompleted();
    void DropOldest();

    // Oldest first; records point at the one before them, so their addresses must not move.
    std::list<TransitionCoupleBlender> records_;
};

} // namespace MDL

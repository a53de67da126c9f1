/*
 * Runs a chain of transition records, kept oldest first in a list, each pointing at the record
 * before it. Play pushes records, cuts them or re-enters them. Update moves every clip to the
 * player time, advancing blend percents and syncing phases, then drops the records hidden by a
 * finished blend. Blend, called on the newest record, recurses down the Previous links to mix
 * postures and pivot matrices by each record's Percent. Weights and percents convert between a
 * record's share of the final pose and its blend factor over the chain below it.
 */
#include "model/AnimationPlayer.h"

#include "core/SYS/Report.h"
#include "model/AbstractClip.h"

#include <algorithm>
#include <cmath>

namespace MDL
{

TransitionCoupleBlender::TransitionCoupleBlender(SYS::Symbol name, TransitionCoupleBlender* previous,
                                                 AbstractClip* clip, float startTime, bool modelSpaceBlending)
    : Name(name), Previous(previous), Clip(clip), StartTime(startTime), NoPrevious(previous == nullptr),
      ModelSpaceBlending(modelSpaceBlending)
{
    // A posture clip's current keys seed the record's posture; any other clip leaves it empty.
    if (clip && clip->IsPostureClip())
        Posture = *clip->GetPosture();
}

void TransitionCoupleBlender::MakeOldest()
{
    Percent = 1.0f;
    // Previous is cleared because the callers here remove the record it pointed at from the list.
    Previous = nullptr;
    NoPrevious = true;
    BlendDone = true;
}

void TransitionCoupleBlender::Update(float t)
{
    if (!Clip)
        return;
    // A non-posture clip gets the plain elapsed time, with no offset and no blending.
    if (!Clip->IsPostureClip())
    {
        Clip->CurrentTime = t - StartTime;
        Clip->SetTime(Clip->CurrentTime);
        return;
    }
    // Sync runs before Offset is read because it rewrites Offset, and it needs both this clip and
    // the previous one to be able to sync.
    if (Previous && Previous->Clip && Previous->Clip->CanSync() && Clip->CanSync())
        Sync(t);
    const float shifted = t + Offset;
    // Only a record with something under it advances its blend; the oldest record keeps its
    // percent.
    if (Previous)
        AdvanceBlend(t);
    Clip->CurrentTime = shifted - StartTime;
    Clip->SetTime(Clip->CurrentTime);
}

void TransitionCoupleBlender::AdvanceBlend(float t)
{
    const uint32_t timeToSwitch = Clip->GetTimeToSwitch();
    // No time to switch: the blend is over as soon as it starts.
    if (timeToSwitch == 0)
        Percent = 1.0f;
    else if (LastTime != 0.0f)
        Percent += (t - LastTime) / (float(timeToSwitch) * 0.001f);
    // A negative percent also ends the blend, at full weight.
    if (Percent >= 1.0f || Percent < 0.0f)
    {
        Percent = 1.0f;
        BlendDone = true;
    }
    LastTime = t;
}

void TransitionCoupleBlender::Sync(float t)
{
    const float previousDuration = Previous->Clip->GetDuration();
    const float duration = Clip->GetDuration();
    // The shared cycle length moves from the previous clip's duration to this clip's as Percent
    // goes from 0 to 1: durations of 1 and 2 at a percent of 0.25 give 1.25.
    const float cycle = previousDuration + (duration - previousDuration) * Percent;
    // Without a cycle there is no phase to share.
    if (cycle == 0.0f || previousDuration == 0.0f)
        return;
    float elapsed = 0.0f;
    // The time elapsed since the last update; when t went back, it is taken as a wrap past this
    // clip's duration.
    if (t >= LastTime)
        elapsed = t - LastTime;
    else if (duration >= LastTime)
        elapsed = (duration - LastTime) + t;
    else
        SYS::Report(SYS::Message, 0, "weird previous time %.2f", double(LastTime));
    // Phase counts cycles of the blended length and drives both clips, which keeps their cycles
    // aligned.
    Phase += elapsed / cycle;
    if (Phase < 0.0f || Phase > 100000.0f)
        SYS::Report(SYS::Warning, 0, "Weird blending percent %.2f", double(Phase));
    // The previous record's offset is read before its Update, which can change it, and is scaled
    // to this clip's duration.
    Offset = (duration / previousDuration) * Previous->Offset;
    Previous->Update(Phase * previousDuration);
    // The offset becomes the previous clip's phase time minus t, plus the scaled previous offset,
    // so the t + Offset that Update uses lands at the same phase.
    Offset = Phase * previousDuration - t + Offset;
}

void TransitionCoupleBlender::EvaluatePosture()
{
    Clip->Evaluate();
    // With model-space blending, the clip's own posture is converted in place before its keys are
    // mixed.
    if (ModelSpaceBlending)
        Clip->GetPosture()->ToModelSpace();
}

void TransitionCoupleBlender::TakeClip()
{
    Clip->Evaluate();
    // The pivot is reset to identity before the clip applies its displacement to it.
    Pivot = SPM::Mtx4::GetIdentity();
    Clip->ApplyDisplacement(Pivot);
    if (!Clip->IsPostureClip())
        return;
    if (ModelSpaceBlending)
        Clip->GetPosture()->ToModelSpace();
    Posture = *Clip->GetPosture();
}

void TransitionCoupleBlender::BlendOver(const TransitionCoupleBlender& previous)
{
    EvaluatePosture();
    Posture = *Clip->GetPosture();
    // Keys the previous record lacks (a pivot-only record has none) come from the clip.
    const std::size_t count = std::min(previous.Posture.Keys.size(), Posture.Keys.size());
    for (std::size_t i = 0; i < count; ++i)
        AnimKey::Interpolate(previous.Posture.Keys[i], Clip->GetPosture()->Keys[i], Percent, Posture.Keys[i]);
    SPM::Mtx4 displacement = SPM::Mtx4::GetIdentity();
    Clip->ApplyDisplacement(displacement);
    SPM::Quat from, to;
    // Pivot rotations are blended as quaternions and positions linearly, both by Percent.
    from.SetFromMatrix(previous.Pivot.rot);
    to.SetFromMatrix(displacement.rot);
    Pivot = SPM::Mtx4(SPM::Quat::Slerp(from, to, Percent).GetMatrix(),
                      SPM::V3d::Lerp(previous.Pivot.pos, displacement.pos, Percent));
}

void TransitionCoupleBlender::Blend()
{
    if (!Clip)
        return;
    // A non-posture clip, a record with nothing under it, or a finished blend shows the clip
    // alone, and nothing older is evaluated.
    if (!Clip->IsPostureClip() || !Previous || Percent >= 1.0f)
    {
        TakeClip();
        return;
    }
    // Older records blend first, so Previous's Posture and Pivot hold the result of the chain
    // below this record.
    Previous->Blend();
    if (Percent > 0.0f)
    {
        BlendOver(*Previous);
        return;
    }
    // At zero percent this record shows the chain below it unchanged; when the previous record has
    // at least as many keys, its posture is taken whole.
    Pivot = Previous->Pivot;
    if (Previous->Posture.Keys.size() >= Clip->GetPosture()->Keys.size())
    {
        Posture = Previous->Posture;
        return;
    }
    // Not blended in yet: the previous record's keys, the clip's where it has none.
    EvaluatePosture();
    Posture = *Clip->GetPosture();
    std::copy(Previous->Posture.Keys.begin(), Previous->Posture.Keys.end(), Posture.Keys.begin());
}

void AnimationPlayer::Play(SYS::Symbol name, AbstractClip* clip)
{
    // The first clip starts a record with nothing to blend from.
    if (records_.empty())
        return Push(name, clip);
    if (clip && clip->GetTimeToSwitch() == 0)
    {
        // Every record is dropped, and its clip is stopped first.
        for (TransitionCoupleBlender& record : records_)
            if (record.Clip)
                record.Clip->StopPlaying();
        records_.clear();
        return Push(name, clip);
    }
    // Replaying the newest name does not restart it.
    if (records_.back().Name == name)
        return;
    const auto found = std::find_if(records_.begin(), records_.end(),
                                    [name](const TransitionCoupleBlender& record) { return record.Name == name; });
    if (found == records_.end())
        return Push(name, clip);
    // A clip still blending out comes back with the share it has now, so the pose does not jump.
    ComputeWeights();
    const float weight = found->Weight;
    // The record after the found one takes over its Previous link before the erase, so no pointer
    // is left at the erased record. That next record exists because the found record is not the
    // newest, which was checked above.
    std::next(found)->Previous = found->Previous;
    records_.erase(found);
    // The erase may have removed the oldest record, so the new front is made the oldest.
    records_.front().MakeOldest();
    Push(name, clip);
    // The re-entered record starts at the removed record's weight, and ComputePercents turns every
    // weight back into a blend percent.
    records_.back().Weight = weight;
    ComputePercents();
}

void AnimationPlayer::Push(SYS::Symbol name, AbstractClip* clip)
{
    // The oldest record is dropped first, so a push never takes the list past five records.
    if (records_.size() >= kMaxRecords)
        DropOldest();
    TransitionCoupleBlender* previous = records_.empty() ? nullptr : &records_.back();
    // A record starts at the current player Time and points at the newest record, whose address in
    // the list stays fixed.
    records_.emplace_back(name, previous, clip, Time, ModelSpaceBlending);
}

void AnimationPlayer::DropOldest()
{
    if (records_.front().Clip)
        records_.front().Clip->StopPlaying();
    records_.pop_front();
    if (!records_.empty())
        records_.front().MakeOldest();
}

void AnimationPlayer::ComputeWeights()
{
    float factor = 1.0f;
    // Newest first, each record takes its percent of what the newer records leave: percents of 0.5
    // (newest) and 0.4 give 0.5 and 0.2, and the oldest, counted at 1, takes the remaining 0.3.
    for (auto record = records_.rbegin(); record != records_.rend(); ++record)
    {
        // A record with nothing before it shows its full pose, whatever its percent says.
        const float percent = record->Previous ? record->Percent : 1.0f;
        record->Weight = percent * factor;
        factor *= 1.0f - percent;
    }
}

void AnimationPlayer::ComputePercents()
{
    // The inverse of ComputeWeights, oldest first: each percent is the record's weight over the
    // total weight up to it, so weights of 0.3, 0.2 and 0.5 give 1, 0.4 and 0.5. A zero running
    // sum leaves the percent unchanged.
    float sum = 0.0f;
    for (TransitionCoupleBlender& record : records_)
    {
        sum += record.Weight;
        if (sum != 0.0f)
            record.Percent = record.Weight / sum;
    }
}

void AnimationPlayer::DropCompleted()
{
    // Searching from the newest finds the latest record that finished blending over something
    // older; a record that started or became the oldest is excluded by NoPrevious.
    const auto found =
        std::find_if(records_.rbegin(), records_.rend(),
                     [](const TransitionCoupleBlender& record) { return record.BlendDone && !record.NoPrevious; });
    if (found == records_.rend())
        return;
    // Everything older than the finished record is covered by it.
    const auto first = std::prev(found.base());
    while (records_.begin() != first)
    {
        if (records_.front().Clip)
            records_.front().Clip->StopPlaying();
        records_.pop_front();
    }
    records_.front().MakeOldest();
}

void AnimationPlayer::Update()
{
    // Oldest first, so a newer record's Sync can re-update the previous record to its own phase
    // after that record's own update.
    for (TransitionCoupleBlender& record : records_)
        record.Update(Time);
    DropCompleted();
}

bool AnimationPlayer::IsClipFinished(float t) const
{
    if (records_.empty() || !records_.back().Clip)
        return false;
    const AbstractClip& clip = *records_.back().Clip;
    // Player time since the record started, without the sync offset.
    const float elapsed = t - records_.back().StartTime;
    const float duration = clip.GetDuration();
    if (!clip.IsLoop())
        return elapsed >= duration;
    const auto wrapped = [duration](float time)
    {
        const float r = std::fmod(time, duration);
        return r < 0.0f ? r + duration : r;
    };
    // A looping clip has passed its end when its wrapped elapsed time is behind its wrapped last
    // time: duration 2, last time 1.9 and elapsed 2.1 give 0.1 < 1.9.
    return wrapped(elapsed) < wrapped(clip.CurrentTime);
}

} // namespace MDL

#pragma once

#include "model/ArchiveItem.h"
#include "model/PlainPosture.h"

#include <cstdint>

namespace SPM
{
struct Mtx4;
}

namespace MDL
{

class Model;
class Skeleton;

// The time a clip samples its tracks at: wrapped into [0, d) when it loops (0 when d is 0),
// else clamped to [0, d].
float ClipTime(float t, float d, bool loop);

// Every animation clip. The player writes CurrentTime before SetTime; a LastEvaluatedTime that
// differs from it makes the next Evaluate recompute. Clips the player drops are left to the
// collector without a finaliser: a destructor run after their model is gone would touch freed
// memory (texture shifts write their model's material); an explicit delete runs it.
class AbstractClip : public ArchiveItem
{
public:
    static constexpr float kLowestTime = -3.4028235e38f;

    AbstractClip() { ForgoFinaliser(); }
    AbstractClip(const AbstractClip& other)
        : ArchiveItem(other), CurrentTime(other.CurrentTime), LastEvaluatedTime(other.LastEvaluatedTime)
    {
        ForgoFinaliser();
    }
    AbstractClip& operator=(const AbstractClip&) = default;

    // A new clip of the same kind on the same definition data; models play clones.
    virtual AbstractClip* Clone() const = 0;
    virtual void Attach(Model* /*model*/) {}
    virtual void Evaluate() {}
    virtual void ApplyDisplacement(SPM::Mtx4& /*displacement*/) {}
    virtual bool IsPostureClip() const { return false; }
    virtual PlainPosture* GetPosture() { return nullptr; }
    virtual void BindSkeleton(Skeleton* /*skeleton*/) {}
    virtual float GetDuration() const { return 0.0f; }
    virtual bool CanSync() const { return false; }
    virtual bool IsLoop() const { return false; }
    // Milliseconds over which the clip blends in.
    virtual uint32_t GetTimeToSwitch() const { return 0; }
    virtual void SetTime(float /*time*/) {}
    virtual void Stop() {}

    // The clip was dropped by its player: the next evaluation recomputes whatever the time.
    void StopPlaying()
    {
        LastEvaluatedTime = kLowestTime;
        Stop();
    }

    float CurrentTime = kLowestTime;
    float LastEvaluatedTime = kLowestTime;

private:
    void ForgoFinaliser();
};

// A clip that produces a skeleton posture.
class AbstractPostureClip : public AbstractClip
{
public:
    void Evaluate() override;
    bool IsPostureClip() const override { return true; }
    PlainPosture* GetPosture() override { return &Posture; }
    // One key per bone of the skeleton (new keys are default keys).
    void BindSkeleton(Skeleton* skeleton) override;

    virtual void ComputePosture() = 0;

    PlainPosture Posture;
};

} // namespace MDL

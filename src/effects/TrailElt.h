#pragma once

#include "display/Mesh.h"
#include "effects/ComponentElt.h"
#include "math/SPM/Mtx4.h"

#include <deque>

class VFX_TrailDefinition;

struct VFX_TrailParticle
{
    // Milliseconds of the trail's own clock.
    uint32_t startTime = 0;
    uint32_t endTime = 0;
    SPM::V3d position;
    float u = 0.0f;
    float v = 0.0f;
    uint32_t color = 0;
};

// A textured strip of particle pairs left on either side of a moving emitter; fast
// moves are filled in along a spline through the last three emissions.
class VFX_ComponentElt_Trail : public VFX_ComponentElt
{
public:
    static constexpr float kMinimumMove = 10.0f;

    explicit VFX_ComponentElt_Trail(VFX_TrailDefinition* definition);

    bool Start() override;
    void Update(int32_t step) override;
    void Render(float scale) override;
    float GetRadius() override { return 200.0f; }
    bool IsAlive() override { return !particles_.empty(); }
    void Stop(bool atOnce) override;
    void Reset() override;

    const std::deque<VFX_TrailParticle>& GetParticles() const { return particles_; }
    uint32_t GetClock() const { return clock_; }

private:
    void DropExpired();
    void Refresh();
    void Emit();
    void FillSpline(uint32_t pairs);
    void PushPair(uint32_t time, const SPM::Mtx4& transform);
    // The newest quad turned over on itself: its left particle takes the previous left's place.
    void UnfoldNewestQuad();

    const VFX_TrailDefinition& trail_;
    std::deque<VFX_TrailParticle> particles_;
    DPY_Mesh mesh_;
    SPM::Mtx4 lastEmission_ = SPM::Mtx4::GetZero();
    SPM::V3d ringPositions_[3];
    uint32_t ringTimes_[3] = {0, 0, 0};
    uint32_t lastEmissionTime_ = 0;
    uint32_t clock_ = 0;
    float trailSize_ = 1.0f;
    uint8_t ringIndex_ = 0;
};

#pragma once

#include "effects/ComponentElt.h"
#include "math/SPM/V2d.h"
#include "math/SPM/V3d.h"

#include <vector>

class VFX_FlowDefinition;

struct VFX_FlowParticle
{
    // Relative to the component's world position, in world axes.
    SPM::V3d position;
    SPM::V3d velocity;
    uint32_t color = 0;
    SPM::V2d size;
    float rotation = 0.0f;
    float life = 0.0f;
    // Dead at 0 or less.
    float remaining = 0.0f;
    float startAngle = 0.0f;
    float endAngle = 0.0f;
};

// Emits particles from a box around its position at random intervals and moves them
// under a constant force; draws them as camera-facing quads.
class VFX_ComponentElt_Flow : public VFX_ComponentElt
{
public:
    explicit VFX_ComponentElt_Flow(VFX_FlowDefinition* definition);

    bool Start() override;
    void Update(int32_t step) override;
    void Render(float scale) override;
    float GetRadius() override;
    bool IsAlive() override { return liveCount_ != 0; }
    void Stop(bool atOnce) override;
    void Reset() override {}

    // The particles to emit at one emission; none for a negative count.
    uint32_t RollEmitCount() const;
    // Places one particle when the pool has room; false when it has none.
    bool Emit();

    const std::vector<VFX_FlowParticle>& GetParticles() const { return particles_; }
    uint32_t GetLiveCount() const { return liveCount_; }
    float GetEmissionCountdown() const { return countdown_; }

private:
    void RollVelocity(VFX_FlowParticle& particle) const;

    const VFX_FlowDefinition& flow_;
    std::vector<VFX_FlowParticle> particles_;
    float countdown_ = 0.0f;
    uint32_t liveCount_ = 0;
};

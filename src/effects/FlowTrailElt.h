#pragma once

#include "effects/ComponentElt.h"
#include "math/SPM/V3d.h"

#include <vector>

class VFX_FlowTrailDefinition;

// A chain of points dragged behind the emitter at a fixed spacing, each drawn as a
// camera-facing quad sized, coloured and turned by its place along the chain.
class VFX_ComponentElt_FlowTrail : public VFX_ComponentElt
{
public:
    explicit VFX_ComponentElt_FlowTrail(VFX_FlowTrailDefinition* definition);

    bool Start() override;
    void Update(int32_t step) override;
    void Render(float scale) override;
    float GetRadius() override { return 200.0f; }
    void Stop(bool) override {}
    void Reset() override {}

    const std::vector<SPM::V3d>& GetPoints() const { return points_; }

private:
    const VFX_FlowTrailDefinition& flowTrail_;
    float startAngle_ = 0.0f;
    float endAngle_ = 0.0f;
    std::vector<SPM::V3d> points_;
};

#pragma once

#include "effects/ComponentElt.h"
#include "math/SPM/V2d.h"

class VFX_BillboardDefinition;

namespace VFX
{
class QuadScope;

// The unit vector perpendicular to d, turned a quarter left.
SPM::V2d Perpendicular2D(const SPM::V2d& d);
} // namespace VFX

// One quad at the component's position, facing the camera or stretched along a
// direction, following the definition's records over its life span.
class VFX_ComponentElt_Billboard : public VFX_ComponentElt
{
public:
    explicit VFX_ComponentElt_Billboard(VFX_BillboardDefinition* definition);

    bool Start() override { return true; }
    void Update(int32_t) override {}
    void Render(float scale) override;
    float GetRadius() override { return 200.0f; }
    void Stop(bool) override {}
    void Reset() override;

    float GetStartAngle() const { return startAngle_; }
    float GetEndAngle() const { return endAngle_; }

private:
    void ChooseAngles();
    void RenderFacing(float age, const SPM::V2d& halfSize, uint32_t color, const VFX::QuadScope& quads);
    void RenderDirected(float age, const SPM::V2d& halfSize, uint32_t color, const VFX::QuadScope& quads);

    const VFX_BillboardDefinition& billboard_;
    float startAngle_ = 0.0f;
    float endAngle_ = 0.0f;
};

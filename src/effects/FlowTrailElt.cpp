/*
 * Drags a chain of points behind the component's world position. Start stacks every point on that
 * position, and each Update pulls every point to within one segment of the point before it. Render
 * draws each point as a quad whose size, colour and angle come from its index along the chain. The
 * points are kept in world space.
 */
#include "effects/FlowTrailElt.h"

#include "effects/ComponentDefinitions.h"
#include "effects/EffectQuads.h"

#include <cmath>

VFX_ComponentElt_FlowTrail::VFX_ComponentElt_FlowTrail(VFX_FlowTrailDefinition* definition)
    : VFX_ComponentElt(definition), flowTrail_(*definition), points_(size_t(definition->NbrQuads))
{
    // One start and end angle are chosen per component and shared by every point.
    if (flowTrail_.rotate.Rotates())
        VFX::ChooseRotation(flowTrail_.rotate, startAngle_, endAngle_);
}

bool VFX_ComponentElt_FlowTrail::Start()
{
    node.UpdateWorldMatrix();
    const SPM::V3d position = node.GetWorldMatrix().pos;
    for (SPM::V3d& point : points_)
        point = position;
    return true;
}

void VFX_ComponentElt_FlowTrail::Update(int32_t)
{
    if (points_.empty())
        return;
    // Example: a Length of 100 over 10 points gives segments of 10.
    const float segment = flowTrail_.Length / float(points_.size());
    node.UpdateWorldMatrix();
    SPM::V3d previous = node.GetWorldMatrix().pos;
    for (SPM::V3d& point : points_)
    {
        const float squareDistance = SPM::V3d::SquareDistance(previous, point);
        // Within one segment a point snaps onto its leader, so points stack while the emitter
        // moves slowly.
        if (squareDistance <= segment * segment)
        {
            point = previous;
            continue;
        }
        const float distance = std::sqrt(squareDistance);
        // Example: at a distance of 25 with segments of 10, the point moves 15/25 of the way and
        // ends 10 behind.
        point += (previous - point) * ((distance - segment) / distance);
        previous = point;
    }
}

void VFX_ComponentElt_FlowTrail::Render(float scale)
{
    if (points_.empty())
        return;
    VFX::QuadScope quads(flowTrail_);
    if (!quads.IsActive())
        return;
    const float count = float(points_.size());
    for (size_t i = 0; i < points_.size(); ++i)
    {
        const SPM::V3d centre = quads.ToView(points_[i]);
        if (!quads.InDepthRange(centre))
            continue;
        // The index stands in for the age and the point count for the life, so point 0 takes the
        // start size and colour and the last point nears the end values; the index is also the
        // frame time.
        const float place = float(i);
        const SPM::V2d halfSize = flowTrail_.size.Evaluate(place, count) * scale;
        const uint32_t color = flowTrail_.color.Evaluate(place, count);
        if (flowTrail_.rotate.Rotates())
            VFX::AddRotatedParticleQuad(uint32_t(i), flowTrail_.texture, centre, halfSize, color,
                                        VFX::EvaluateRotation(place, count, startAngle_, endAngle_));
        else
            VFX::AddParticleQuad(uint32_t(i), flowTrail_.texture, centre, halfSize, color);
    }
}

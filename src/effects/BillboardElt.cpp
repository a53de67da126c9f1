/*
 * Draws a billboard effect element. Each frame it evaluates the definition's size and colour
 * records at the element's age and adds one quad to the effect quad batch. The quad either faces
 * the camera at the node's position or is stretched in view space along the definition's
 * direction.
 */
#include "effects/BillboardElt.h"

#include "display/Immediate2dQuad.h"
#include "effects/ComponentDefinitions.h"
#include "effects/EffectQuads.h"

#include <cmath>

namespace VFX
{
SPM::V2d Perpendicular2D(const SPM::V2d& d)
{
    // Turns (x, y) into (-y, x) and divides by its length: d = (3, 4) gives (-0.8, 0.6). A zero d
    // would divide by zero, which RenderDirected avoids.
    const SPM::V2d p(-d.y, d.x);
    return p * (1.0f / std::sqrt(p.Dot(p)));
}
} // namespace VFX

VFX_ComponentElt_Billboard::VFX_ComponentElt_Billboard(VFX_BillboardDefinition* definition)
    : VFX_ComponentElt(definition), billboard_(*definition)
{
    startDelay = definition->startDelay;
    lifeSpan = definition->lifeSpan;
    // Time starts negative by the start delay, so the element reaches age 0 when the delay ends.
    time = -startDelay;
    ChooseAngles();
}

void VFX_ComponentElt_Billboard::ChooseAngles()
{
    if (billboard_.rotate.Rotates())
        VFX::ChooseRotation(billboard_.rotate, startAngle_, endAngle_);
}

void VFX_ComponentElt_Billboard::Reset()
{
    ChooseAngles();
}

void VFX_ComponentElt_Billboard::Render(float scale)
{
    VFX::QuadScope quads(billboard_);
    if (!quads.IsActive())
        return;
    // A time still inside the start delay is evaluated as age 0.
    const float age = float(std::max(time, 0));
    const float life = float(lifeSpan);
    const SPM::V2d halfSize = billboard_.size.Evaluate(age, life) * scale;
    const uint32_t color = billboard_.color.Evaluate(age, life);
    if (billboard_.Type == VFX_BillboardDefinition::kFacing)
        RenderFacing(age, halfSize, color, quads);
    else if (billboard_.Type == VFX_BillboardDefinition::kDirected)
        RenderDirected(age, halfSize, color, quads);
}

void VFX_ComponentElt_Billboard::RenderFacing(float age, const SPM::V2d& halfSize, uint32_t color,
                                              const VFX::QuadScope& quads)
{
    node.UpdateWorldMatrix();
    const SPM::V3d centre = quads.ToView(node.GetWorldMatrix().pos);
    if (!quads.InDepthRange(centre))
        return;
    // The age is truncated to whole units to pick the texture frame.
    const uint32_t frameTime = uint32_t(age);
    if (billboard_.rotate.Rotates())
        VFX::AddRotatedParticleQuad(frameTime, billboard_.texture, centre, halfSize, color,
                                    VFX::EvaluateRotation(age, float(lifeSpan), startAngle_, endAngle_));
    else
        VFX::AddParticleQuad(frameTime, billboard_.texture, centre, halfSize, color);
}

void VFX_ComponentElt_Billboard::RenderDirected(float age, const SPM::V2d& halfSize, uint32_t color,
                                                const VFX::QuadScope& quads)
{
    node.UpdateWorldMatrix();
    const SPM::V3d position = node.GetWorldMatrix().pos;
    const SPM::V3d near = quads.ToView(position);
    const SPM::V3d far = quads.ToView(position + billboard_.Direction);
    // Only the view-space x and y of the direction count. A projected length under about 0.03
    // (squared, 0.001), as when the direction points along the view axis, draws nothing.
    const SPM::V2d d(far.x - near.x, far.y - near.y);
    if (d.x * d.x + d.y * d.y < 0.001f)
        return;
    const SPM::V2d p = VFX::Perpendicular2D(d);
    // Each side is offset by half of halfSize across the line, so the quad is halfSize wide:
    // halfSize (10, 10) with p = (1, 0) gives s = (5, 0, 0). Its length is the projected
    // direction.
    const SPM::V3d s(p.x * halfSize.x * 0.5f, p.y * halfSize.y * 0.5f, 0.0f);
    VFX_TextureFrame frame{SPM::V2d(0.0f, 0.0f), SPM::V2d(0.0f, 0.0f)};
    if (billboard_.texture.texture)
        frame = billboard_.texture.GetFrame(uint32_t(age));
    // The image's V runs from the component (V0) to the far end (V1), its U across.
    quads.Batch()->AddQuad(SPM::V2d(frame.corner1.x, frame.corner0.y), far - s, near - s, far + s, near + s,
                           billboard_.texture.texture, color, SPM::V2d(frame.corner0.x, frame.corner1.y));
}

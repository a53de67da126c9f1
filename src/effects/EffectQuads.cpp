/*
 * Draws effect quads through the display's immediate quad batch, using a camera built from the
 * current render target's camera. A QuadScope is made for each component: it applies the
 * component's render states, flushes the batch and points it at the effect camera. Its destructor
 * flushes again, hands the batch its own camera back and releases it. Within a scope, callers
 * convert points with ToView, cull them with InDepthRange and submit them with AddParticleQuad or
 * AddRotatedParticleQuad, which take texture coordinates from the texture's frame for the given
 * time.
 */
#include "effects/EffectQuads.h"

#include "display/Immediate2dQuad.h"
#include "display/RenderTarget.h"
#include "effects/EffectRecords.h"

namespace VFX
{
namespace
{
// The texture rectangle of a frame, all 0 without a texture.
VFX_TextureFrame FrameOf(uint32_t frameTime, const VFX_TextureDef& texture)
{
    if (!texture.texture)
        return {SPM::V2d(0.0f, 0.0f), SPM::V2d(0.0f, 0.0f)};
    return texture.GetFrame(frameTime);
}
} // namespace

std::unique_ptr<SPM::Camera> MakeEffectCamera(const SPM::Camera& camera)
{
    auto effect = std::make_unique<SPM::Camera>();
    effect->Type = SPM::Camera::MirroredPerspective;
    effect->HalfFieldOfView = camera.HalfFieldOfView;
    // The same aspect as the scene's, however the given camera keeps it.
    effect->UseStoredAspect = camera.UseStoredAspect;
    effect->Aspect = camera.Aspect;
    effect->Width = camera.Width;
    effect->Height = camera.Height;
    effect->Near = camera.Near;
    effect->Far = camera.Far;
    // Equal planes would divide by zero, so the depth terms keep the camera's defaults then.
    // Example: Near 1 and Far 101 give DepthScale 101/100 = 1.01 and DepthOffset 1*101/100 = 1.01.
    if (camera.Far != camera.Near)
    {
        effect->DepthScale = camera.Far / (camera.Far - camera.Near);
        effect->DepthOffset = camera.Near * camera.Far / (camera.Far - camera.Near);
    }
    return effect;
}

QuadScope::QuadScope(const VFX_ComponentDef_ABC& definition)
{
    // An inactive scope leaves view_ and batch_ null, so IsActive is false and the destructor does
    // nothing.
    if (!DPY::CurrentRenderTarget || !DPY::CurrentRenderTarget->Camera())
        return;
    view_ = DPY::CurrentRenderTarget->Camera();
    // The view matrix is captured once, so ToView uses the camera as it was when the scope was
    // made.
    viewMatrix_ = view_->GetViewMatrix();
    states_.emplace(definition, view_);
    effectCamera_ = MakeEffectCamera(*view_);
    // Paired with the Release in the destructor.
    batch_ = &DPY::Immediate2dQuad::Instance();
    // Quads already queued are drawn with the camera they were queued for.
    batch_->Flush();
    batch_->SetCamera(effectCamera_.get());
}

QuadScope::~QuadScope()
{
    if (!batch_)
        return;
    batch_->Flush();
    // The batch's own screen-pixel camera is what every other user draws with.
    batch_->SetCamera(nullptr);
    DPY::Immediate2dQuad::Release();
    // The effect camera is dropped only after the batch no longer points at it, and the render
    // states end after the last flush.
    effectCamera_.reset();
    states_.reset();
}

SPM::V3d QuadScope::ToView(const SPM::V3d& world) const
{
    return viewMatrix_.TransformPoint(world);
}

bool QuadScope::InDepthRange(const SPM::V3d& view) const
{
    return view.z > view_->Near && view.z < view_->Far;
}

void AddParticleQuad(uint32_t frameTime, const VFX_TextureDef& texture, const SPM::V3d& centre,
                     const SPM::V2d& halfSize, uint32_t color)
{
    // No reference is taken here, and nothing is drawn without a live batch.
    DPY::Immediate2dQuad* batch = DPY::Immediate2dQuad::InstancePointer();
    if (!batch)
        return;
    const VFX_TextureFrame frame = FrameOf(frameTime, texture);
    // The corner (x - sx, y + sy) takes (U0, V0), so the image stands upright on screen.
    batch->AddRect(SPM::V2d(centre.x - halfSize.x, centre.y - halfSize.y),
                   SPM::V2d(centre.x + halfSize.x, centre.y + halfSize.y), SPM::V2d(frame.corner0.x, frame.corner1.y),
                   texture.texture, color, SPM::V2d(frame.corner1.x, frame.corner0.y), centre.z);
}

void AddRotatedParticleQuad(uint32_t frameTime, const VFX_TextureDef& texture, const SPM::V3d& centre,
                            const SPM::V2d& halfSize, uint32_t color, float angle)
{
    DPY::Immediate2dQuad* batch = DPY::Immediate2dQuad::InstancePointer();
    if (!batch)
        return;
    const VFX_TextureFrame frame = FrameOf(frameTime, texture);
    // Takes the same swapped V coordinates as AddParticleQuad, so at angle zero both quads show
    // the image the same way up.
    batch->AddRotatedRect(texture.texture, SPM::V2d(centre.x, centre.y), halfSize, angle, color,
                          SPM::V2d(frame.corner0.x, frame.corner1.y), SPM::V2d(frame.corner1.x, frame.corner0.y),
                          centre.z);
}
} // namespace VFX

/*
 * Saves render states before an effect component draws and restores them afterwards.
 * SavedRenderStates carries the old values from BeginComponentRender to EndComponentRender. An
 * empty blend member marks that Begin found no driver.
 */
#include "effects/RenderStates.h"

#include "effects/ComponentDef.h"
#include "math/SPM/Camera.h"

namespace VFX
{
namespace
{
constexpr uint32_t kOpaqueBlack = 0xFF000000u;
} // namespace

ScopedEffectBlend::ScopedEffectBlend(int32_t source, int32_t destination) : blend_(source, destination)
{
    DPY::Driver* driver = DPY::Driver::InstancePointer();
    if (!driver)
        return;
    savedFogColor_ = driver->GetFogColor();
    // Any other destination blend keeps the saved fog colour.
    driver->SetFogColor(driver->destinationBlend == kBlendOne ? kOpaqueBlack : savedFogColor_);
}

ScopedEffectBlend::~ScopedEffectBlend()
{
    if (DPY::Driver* driver = DPY::Driver::InstancePointer())
        driver->SetFogColor(savedFogColor_);
}

void BeginComponentRender(const VFX_ComponentDef_ABC& definition, SavedRenderStates& saved, const SPM::Camera* camera)
{
    DPY::Driver* driver = DPY::Driver::InstancePointer();
    if (!driver)
        return;
    saved.depthBias = driver->GetDepthBias();
    saved.depthTest = driver->GetZEnable();
    driver->SetZEnable(definition.testDepth);
    saved.depthWrite = driver->GetZWriteEnable();
    driver->SetZWriteEnable(definition.writeZBuffer);
    saved.blend.emplace(definition.blendSrc, definition.blendDst);
    saved.cullMode = driver->GetCullMode();
    driver->SetCullMode(DPY::kCullNone);
    saved.fogMode = driver->GetFogMode();
    // Example: Near 1, Far 101 and a bias of 2 give 1 * 2 / 100 = 0.02. Equal planes would divide
    // by zero, so in that case the bias is left as it was.
    if (camera && camera->Far != camera->Near)
        driver->SetDepthBias(camera->Near * definition.depthBias / (camera->Far - camera->Near));
    if (!definition.affectedByFog)
        driver->SetFogMode(DPY::kFogOff);
}

void EndComponentRender(SavedRenderStates& saved)
{
    DPY::Driver* driver = DPY::Driver::InstancePointer();
    // Without a saved blend nothing was changed, so nothing is put back.
    if (!driver || !saved.blend)
        return;
    driver->SetFogMode(saved.fogMode);
    driver->SetCullMode(saved.cullMode);
    // Resetting the blend restores the blend pair and the fog colour.
    saved.blend.reset();
    driver->SetZWriteEnable(saved.depthWrite);
    driver->SetZEnable(saved.depthTest);
    driver->SetDepthBias(saved.depthBias);
}
} // namespace VFX

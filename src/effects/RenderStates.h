#pragma once

#include "display/Driver.h"

#include <cstdint>
#include <optional>

class VFX_ComponentDef_ABC;

namespace SPM
{
class Camera;
}

namespace VFX
{
// A blend pair for a scope. An additive destination (BLEND_ONE) fogs to black, so that
// fogged glows fade out instead of turning into the fog's colour.
class ScopedEffectBlend
{
public:
    ScopedEffectBlend(int32_t source, int32_t destination);
    ~ScopedEffectBlend();
    ScopedEffectBlend(const ScopedEffectBlend&) = delete;
    ScopedEffectBlend& operator=(const ScopedEffectBlend&) = delete;

private:
    DPY::ScopedBlend blend_;
    uint32_t savedFogColor_ = 0xFFFFFFFFu;
};

// What a drawing component changes, saved to be put back.
struct SavedRenderStates
{
    float depthBias = 0.0f;
    bool depthTest = true;
    bool depthWrite = true;
    std::optional<ScopedEffectBlend> blend;
    int32_t cullMode = 0;
    int32_t fogMode = 0;
};

// Depth test and write, blend, no culling, the depth bias scaled to the camera's depth
// range (none without a camera) and fog off for components it must not touch.
void BeginComponentRender(const VFX_ComponentDef_ABC& definition, SavedRenderStates& saved, const SPM::Camera* camera);
// Puts back fog, cull, blend and fog colour, depth write, depth test and depth bias.
void EndComponentRender(SavedRenderStates& saved);

class ScopedComponentRender
{
public:
    ScopedComponentRender(const VFX_ComponentDef_ABC& definition, const SPM::Camera* camera)
    {
        BeginComponentRender(definition, saved_, camera);
    }
    ~ScopedComponentRender() { EndComponentRender(saved_); }
    ScopedComponentRender(const ScopedComponentRender&) = delete;
    ScopedComponentRender& operator=(const ScopedComponentRender&) = delete;

private:
    SavedRenderStates saved_;
};
} // namespace VFX

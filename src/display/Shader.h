#pragma once

#include <cstdint>

class DPY_EffectDefDx9_ABC;
class DPY_ShaderDef;

namespace DPY
{
class RenderStrategy;
class ShaderConstants;

// Runs the effect's Render; without an effect no programmable shader is left set and the result is false.
bool RenderEffect(DPY_EffectDefDx9_ABC* effect, RenderStrategy& strategy, uint32_t fvf, const DPY_ShaderDef* definition,
                  const ShaderConstants* constants);
} // namespace DPY

// What meshes, quads and materials draw with: a definition and its effect, neither owned
// (definitions belong to their cache, effects to the shader handler).
class DPY_Shader
{
public:
    DPY_Shader(DPY_ShaderDef* definition, DPY_EffectDefDx9_ABC* effect) : definition(definition), effect(effect) {}

    // Draws under the definition's cull mode and puts the previous one back.
    bool Render(DPY::RenderStrategy& strategy, uint32_t fvf, const DPY::ShaderConstants* constants);

    DPY_ShaderDef* definition;
    DPY_EffectDefDx9_ABC* effect;
};

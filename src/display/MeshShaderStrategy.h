#pragma once

#include "display/EffectDef.h"

class DPY_MeshShader;

namespace DPY
{
// Draws a mesh shader's range of each pass; passes beyond its ranges reuse the last one.
class MeshShaderStrategy : public RenderStrategy
{
public:
    explicit MeshShaderStrategy(DPY_MeshShader& meshShader) : meshShader_(meshShader) {}

    void Render(int32_t pass) override;
    bool SkipPass(int32_t pass) override;

private:
    DPY_MeshShader& meshShader_;
};
} // namespace DPY

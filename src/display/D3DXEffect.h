#pragma once

#include "display/EffectDef.h"
#include "display/ShaderDef.h"

#include <array>
#include <boost/signals2/connection.hpp>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace GPU
{
class Effect;
}

namespace DPY
{
class AbstractTexture;

// A definition drawn by a whole effect file: besides the common sections, techniques of numbered
// passes, each pass with float parameters of one to four components and a texture per stage.
class ShaderDef_D3DXEffect : public DPY_ShaderDef
{
public:
    static constexpr int kMaxComponents = 4;

    struct Pass
    {
        // Index n - 1 holds the parameters of n components.
        std::array<std::map<std::string, std::vector<float>>, kMaxComponents> parameters;
        std::vector<AbstractTexture*> textures;
        std::string name;
    };
    struct Technique
    {
        std::vector<Pass> passes;
        std::string name;
    };

    DPY_EffectDefDx9_ABC* CreateEffectDef() const override;
    std::string GetTypeName() const override;
    bool Read(SYS_Option& option) override;
    bool Write(SYS_Option& option) const override;

    std::vector<Technique> techniques;

private:
    static void ReadPass(SYS_Option& option, Pass& pass);
    static void WritePass(SYS_Option& option, const Pass& pass);
};

// Draws a D3DX-effect definition with its effect file's current technique: the engine's globals
// uploaded once per draw, the definition's per-pass values and textures set before every pass.
class D3DXEffect : public DPY_EffectDefDx9_ABC
{
public:
    static constexpr int kMaskRows = 12;

    struct MaterialParameter
    {
        const void* handle;
        int32_t components;
        // components floats per pass of technique 0.
        std::vector<float> values;
    };
    struct GlobalParameter
    {
        int32_t index;
        const void* handle;
    };

    explicit D3DXEffect(const ShaderDef_D3DXEffect& definition);
    ~D3DXEffect() override;

    const ConstantDescriptor* GetConstantDesc(int32_t index) const override;
    void Render(RenderStrategy& strategy, uint32_t fvf, const DPY_ShaderDef* definition,
                const ShaderConstants* constants) override;
    bool IsD3DXEffect() const override { return true; }
    bool Load(DPY_EffectCompileContext& context, const std::string& effectName) override;

    // Splits the effect's float parameters into globals and the definition's per-pass values.
    void BindParameters();

    // The multipass mask of a pass: rows repeat every twelve passes.
    static const std::array<float, 4>& MaskRow(uint32_t pass);
    // Process-wide; 0 draws every pass.
    static uint32_t maxPasses;

    const std::vector<MaterialParameter>& MaterialParameters() const { return materials_; }
    const std::vector<GlobalParameter>& GlobalParameters() const { return globals_; }
    GPU::Effect* Effect() const { return effect_; }

private:
    void ReleaseEffect();

    const ShaderDef_D3DXEffect& definition_;
    GPU::Effect* effect_ = nullptr;
    int32_t technique_ = -1;
    boost::signals2::scoped_connection lost_, reset_;
    std::vector<MaterialParameter> materials_;
    std::vector<GlobalParameter> globals_;
    const void* multipassMask_ = nullptr;
};
} // namespace DPY

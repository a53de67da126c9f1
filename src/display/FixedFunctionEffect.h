#pragma once

#include "display/EffectDef.h"

#include <array>
#include <memory>

namespace DPY
{
class AbstractTexture;
}

// Draws a shader through the fixed pipeline's texture stages, set up by its definition's preset.
// The shader handler keeps one per preset, shared by every definition with that preset.
class DPY_FixedFunctionEffectDefDx9 : public DPY_EffectDefDx9_ABC
{
public:
    static constexpr int kMaxTextures = 8;
    using TextureArray = std::array<DPY::AbstractTexture*, kMaxTextures>;

    // Render states changed for one draw; destroying it puts them back.
    class DriverStateChange
    {
    public:
        virtual ~DriverStateChange() = default;
    };

    // Depth test and writes on, comparison ALWAYS, no culling and no blending for the draw.
    class InterfacePickingStateChange : public DriverStateChange
    {
    public:
        InterfacePickingStateChange();
        ~InterfacePickingStateChange() override;

    private:
        int32_t cull_;
        int32_t comparison_;
        bool depthTest_;
        bool depthWrite_;
        int32_t sourceBlend_;
        int32_t destinationBlend_;
    };

    explicit DPY_FixedFunctionEffectDefDx9(int32_t preset);

    const DPY::ConstantDescriptor* GetConstantDesc(int32_t index) const override;
    void Render(DPY::RenderStrategy& strategy, uint32_t fvf, const DPY_ShaderDef* definition,
                const DPY::ShaderConstants* constants) override;
    bool Load(DPY_EffectCompileContext& context, const std::string& effectName) override;

    // Preset "diffuse"'s stages: the texture modulated by the vertex colour, then by the colour
    // when it is not opaque white.
    static void ApplyTextureStages(DPY::AbstractTexture* texture, uint32_t color, bool modulate);
    // The vertex colour alone.
    static void ApplyDiffuseStages();

    int32_t preset;

private:
    void ApplyPreset(const TextureArray& textures, size_t textureCount, uint32_t color,
                     const DPY::ShaderConstants* constants);
    void ApplyEnvmap(const TextureArray& textures, uint32_t color);
    void ApplyToon(const TextureArray& textures, uint32_t color, const DPY::ShaderConstants* constants);
    void ApplyConstColor(uint32_t color);
    void ApplyTwoTextures(const TextureArray& textures, uint32_t color, uint32_t operation);
    void ApplyTextureBlend(const TextureArray& textures, size_t textureCount, uint32_t color);
    void ApplyInterfacePicking(const TextureArray& textures);

    std::unique_ptr<DriverStateChange> stateChange_;
    int32_t boneCount_ = -1;
    bool modulateWithDiffuse_ = true;
};

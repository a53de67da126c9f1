#pragma once

#include "display/ShaderConstants.h"

#include <cstdint>
#include <gc/gc_cpp.h>
#include <map>
#include <string>

class DPY_EffectDefDx9_ABC;
class SYS_Option;

// What a drawable surface is drawn with: an effect name, a fixed-function preset, a cull mode
// and the textures of the sampler stages, read from a ".sha" option file.
class DPY_ShaderDef : public gc_cleanup
{
public:
    enum Preset : int32_t
    {
        kPresetNone,
        kPresetDiffuse,
        kPresetRaster,
        kPresetEnvmap,
        kPresetToon,
        kPresetDepthShadow,
        kPresetConstColor,
        kPresetAdd2Textures,
        kPresetModulate2Textures,
        kPresetModulate2Textures2X,
        kPresetModulateTextures,
        kPresetInterfacePicking,
        kPresetCount
    };

    DPY_ShaderDef();
    explicit DPY_ShaderDef(int32_t presetIndex);
    // The definition of a name without file: "diffuse" with the texture of that name, when one loads, at stage 0.
    explicit DPY_ShaderDef(const std::string& textureName);
    ~DPY_ShaderDef() override = default;

    // A new effect of this definition's kind: a programmable one for the plain definition.
    virtual DPY_EffectDefDx9_ABC* CreateEffectDef() const;
    // The word written under "type"; empty for the plain definition.
    virtual std::string GetTypeName() const;
    // False without a store or a "Shader" section.
    virtual bool Read(SYS_Option& option);
    virtual bool Write(SYS_Option& option) const;

    // Case-sensitive words; unknown ones give "none", "back" and "repeat".
    static int32_t PresetFromString(const std::string& word);
    static const char* PresetName(int32_t presetIndex);
    static int32_t CullFromString(const std::string& word);
    static const char* CullName(int32_t cull);
    static int32_t AddressFromString(const std::string& word);
    static const char* AddressName(int32_t address);

    std::string name;
    std::string effect;
    // The driver's cull index, as code outside the display writes it too.
    int32_t culling;
    int32_t preset;
    std::map<std::string, int32_t> shaderParameters;
    DPY::ShaderConstants constants;

private:
    // The section's texture, loaded with the section's wrap and filter as the texture handler's defaults.
    void ReadTextureSection(SYS_Option& option, uint32_t stage);
};

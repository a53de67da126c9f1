#pragma once

#include "core/SYS/Singleton.h"
#include "display/EffectCompileContext.h"
#include "display/Shader.h"
#include "display/ShaderConstants.h"

#include <map>
#include <string>

// Makes shaders by name, chooses their effect (programmable when the device and the effect allow it,
// else the fixed-function effect of the definition's preset), owns the effect macros and caches
// effects by name. While an override shader is set, meshes draw with it instead of their own.
class DPY_ShaderHandler : public SYS::Singleton<DPY_ShaderHandler>
{
public:
    DPY_ShaderHandler();
    ~DPY_ShaderHandler() override;

    // Null for a null or empty name.
    DPY_Shader* CreateShader(const char* name);
    // Null for an empty name; a name without ".sha" file gets a "diffuse" definition.
    DPY_Shader* CreateShaderFromString(const std::string& name);
    DPY_Shader* CreateShaderFromDef(DPY_ShaderDef* definition);
    // Never null: the cached effect of the name where programmable effects may draw, else the preset's.
    DPY_EffectDefDx9_ABC* GetEffect(const std::string& effectName, const DPY_ShaderDef* definition);
    // On failure an effect that had loaded is loaded again under its old name.
    bool LoadEffect(DPY_EffectDefDx9_ABC& effect, const std::string& effectName);
    // Reloads the effect cached under cachedName as newName; the cache key stays.
    void ReloadEffect(const std::string& cachedName, const std::string& newName);
    // Every cached effect K becomes "K:K<suffix>": the same file, another technique family.
    void SwitchTechniques(const std::string& suffix);
    // With an override shader, points constants at the override constants (a copy of the caller's
    // while the keep flag is set, else empty) and returns it; null and untouched otherwise.
    DPY_Shader* GetOverrideShader(const DPY::ShaderConstants*& constants);
    void ClearOverrideConstants();

    // Name -> definition, handed to every effect compilation.
    std::map<std::string, std::string> macros;
    DPY_EffectCompileContext context;
    // A texture every effect binds to this stage before drawing (-1: none).
    int32_t extraTextureStage = -1;
    DPY::AbstractTexture* extraTexture = nullptr;
    DPY_Shader* overrideShader = nullptr;
    DPY::ShaderConstants overrideConstants;
    bool keepConstants = false;
};

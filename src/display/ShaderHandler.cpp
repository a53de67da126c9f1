/*
 * Builds shaders from definitions and chooses each one's effect. GetEffect compiles a programmable
 * effect only when a fragment pool exists, the device's pixel shader level is high enough and an
 * effect name is given; successful effects are cached by name in the compile context, which the
 * handler deletes on destruction. Construction registers the "D3DX_EFFECT" definition factory, and
 * destruction unregisters it and then calls Release on the definition cache.
 */
#include "display/ShaderHandler.h"

#include "display/Api.h"
#include "display/D3DXEffect.h"
#include "display/FixedFunctionEffect.h"
#include "display/ShaderDefHandler.h"

#include <boost/format.hpp>

namespace
{
// ps_2_0 and better.
constexpr int32_t kLowestProgrammableLevel = 5;

bool ProgrammableEffectsAllowed(const DPY_EffectCompileContext& context, const std::string& effectName)
{
    const DPY_Api* api = DPY_Api::InstancePointer();
    // All four conditions must hold; otherwise the preset's fixed-function effect is used.
    return context.fragmentPool && api && api->PixelShaderLevel() >= kLowestProgrammableLevel && !effectName.empty();
}
} // namespace

DPY_ShaderHandler::DPY_ShaderHandler() : context(macros)
{
    DPY::ShaderDefHandler::Instance().RegisterFactory(
        "D3DX_EFFECT", std::make_unique<DPY::ShaderDefNewFactory<DPY::ShaderDef_D3DXEffect>>());
}

DPY_ShaderHandler::~DPY_ShaderHandler()
{
    if (DPY::ShaderDefHandler* definitions = DPY::ShaderDefHandler::InstancePointer())
        definitions->UnregisterFactory("D3DX_EFFECT");
    DPY::ShaderDefHandler::Release();
    ClearOverrideConstants();
    for (auto& [effectName, effect] : context.effects)
        delete effect;
    context.effects.clear();
}

DPY_Shader* DPY_ShaderHandler::CreateShader(const char* name)
{
    return name && *name ? CreateShaderFromString(name) : nullptr;
}

DPY_Shader* DPY_ShaderHandler::CreateShaderFromString(const std::string& name)
{
    DPY::ShaderDefHandler* definitions = DPY::ShaderDefHandler::InstancePointer();
    return CreateShaderFromDef(name.empty() || !definitions ? nullptr : definitions->Get(name));
}

DPY_Shader* DPY_ShaderHandler::CreateShaderFromDef(DPY_ShaderDef* definition)
{
    if (!definition)
        return nullptr;
    // GetEffect never returns null, so every shader made here has an effect.
    return new DPY_Shader(definition, GetEffect(definition->effect, definition));
}

DPY_EffectDefDx9_ABC* DPY_ShaderHandler::GetEffect(const std::string& effectName, const DPY_ShaderDef* definition)
{
    if (ProgrammableEffectsAllowed(context, effectName))
    {
        // A cache hit ignores the definition's kind, so definitions naming the same effect share
        // the first effect that loaded.
        if (const auto cached = context.effects.find(effectName); cached != context.effects.end())
            return cached->second;
        DPY_EffectDefDx9_ABC* effect = definition ? definition->CreateEffectDef() : nullptr;
        if (effect && LoadEffect(*effect, effectName) && !effect->name.empty())
            return context.effects[effectName] = effect;
        // A failed load deletes the effect, and control falls through to the fixed-function
        // effect.
        delete effect;
    }
    // A null definition gets the "none" preset's effect.
    return &context.FixedFunctionEffect(definition ? definition->preset : DPY_ShaderDef::kPresetNone);
}

bool DPY_ShaderHandler::LoadEffect(DPY_EffectDefDx9_ABC& effect, const std::string& effectName)
{
    // The old name is saved before Load so that a failed load can restore the previous effect.
    const std::string oldName = effect.name;
    if (effect.Load(context, effectName))
    {
        effect.name = effectName;
        return true;
    }
    // An effect that had never loaded (empty name) stays unloaded, and the result of the restoring
    // load is ignored.
    if (!oldName.empty())
        effect.Load(context, oldName);
    return false;
}

void DPY_ShaderHandler::ReloadEffect(const std::string& cachedName, const std::string& newName)
{
    if (cachedName.empty() || newName.empty())
        return;
    if (const auto cached = context.effects.find(cachedName); cached != context.effects.end())
        LoadEffect(*cached->second, newName);
}

void DPY_ShaderHandler::SwitchTechniques(const std::string& suffix)
{
    // Key "water" with suffix "_low" loads "water:water_low". The cache key stays unchanged, and a
    // failed load restores the effect's previous name.
    for (auto& [key, effect] : context.effects)
        LoadEffect(*effect, (boost::format("%1%:%1%%2%") % key % suffix).str());
}

DPY_Shader* DPY_ShaderHandler::GetOverrideShader(const DPY::ShaderConstants*& constants)
{
    if (!overrideShader)
        return nullptr;
    // Without the keep flag, the override shader sees none of the caller's constants.
    if (keepConstants && constants)
        overrideConstants = *constants;
    else
        overrideConstants = DPY::ShaderConstants();
    // The caller's pointer now refers to a handler member, which the next call or
    // ClearOverrideConstants overwrites.
    constants = &overrideConstants;
    return overrideShader;
}

void DPY_ShaderHandler::ClearOverrideConstants()
{
    overrideConstants = DPY::ShaderConstants();
}

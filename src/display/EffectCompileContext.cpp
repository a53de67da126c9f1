#include "display/EffectCompileContext.h"

#include "display/FixedFunctionEffect.h"

DPY_EffectCompileContext::~DPY_EffectCompileContext()
{
    for (DPY_FixedFunctionEffectDefDx9*& effect : fixedFunctionEffects_)
    {
        delete effect;
        effect = nullptr;
    }
}

void DPY_EffectCompileContext::BuildMacros()
{
    macros_.clear();
    macros_.reserve(macroSource_.size() + 1);
    for (const auto& [macroName, definition] : macroSource_)
        macros_.push_back(Macro{macroName.c_str(), definition.c_str()});
    macros_.push_back(Macro{nullptr, nullptr});
}

DPY_FixedFunctionEffectDefDx9& DPY_EffectCompileContext::FixedFunctionEffect(int32_t preset)
{
    if (preset < 0 || preset >= DPY_ShaderDef::kPresetCount)
        preset = DPY_ShaderDef::kPresetNone;
    DPY_FixedFunctionEffectDefDx9*& slot = fixedFunctionEffects_[size_t(preset)];
    if (!slot)
        slot = new DPY_FixedFunctionEffectDefDx9(preset);
    return *slot;
}

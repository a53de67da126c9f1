#pragma once

#include "display/ShaderDef.h"

#include <array>
#include <map>
#include <string>
#include <vector>

class DPY_EffectDefDx9_ABC;
class DPY_FixedFunctionEffectDefDx9;

// What every effect load is handed: the macros as a terminated name/definition array, the cache of
// loaded effects by name, the fixed-function effect of each preset and effect texts kept in memory.
class DPY_EffectCompileContext
{
public:
    // The layout compilers take: a {null, null} pair ends the array.
    struct Macro
    {
        const char* Name;
        const char* Definition;
    };

    // The macros are the shader handler's, read at every BuildMacros.
    explicit DPY_EffectCompileContext(const std::map<std::string, std::string>& macros) : macroSource_(macros) {}
    // Deletes the fixed-function effects; cached effects belong to the shader handler.
    ~DPY_EffectCompileContext();
    DPY_EffectCompileContext(const DPY_EffectCompileContext&) = delete;
    DPY_EffectCompileContext& operator=(const DPY_EffectCompileContext&) = delete;

    // Copies every macro in key order before a compilation; the texts stay those of the handler's map.
    void BuildMacros();
    const std::vector<Macro>& Macros() const { return macros_; }

    // The preset's effect, made on first use; an index outside the table gives "none"'s.
    DPY_FixedFunctionEffectDefDx9& FixedFunctionEffect(int32_t preset);

    // The built-in fragments the programmable effects link against; null until a fragment linker makes them.
    const void* fragmentPool = nullptr;
    // Effect name -> effect, case-sensitive.
    std::map<std::string, DPY_EffectDefDx9_ABC*> effects;
    // File name (with ".fx") -> effect text, compiled instead of the file.
    std::map<std::string, std::string> sources;

private:
    const std::map<std::string, std::string>& macroSource_;
    std::vector<Macro> macros_;
    std::array<DPY_FixedFunctionEffectDefDx9*, DPY_ShaderDef::kPresetCount> fixedFunctionEffects_{};
};

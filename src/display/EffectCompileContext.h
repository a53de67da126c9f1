#pragma once

#include "display/D3DXIncludeDx9.h"
#include "display/ShaderDef.h"
#include "platform/gpu/ShaderCache.h"
#include "platform/gpu/ShaderCompiler.h"

#include <array>
#include <map>
#include <string>
#include <vector>

class DPY_EffectDefDx9_ABC;
class DPY_FixedFunctionEffectDefDx9;

namespace GPU
{
class Effect;
class FragmentBuffer;
class FragmentLinker;
} // namespace GPU

// What every effect load is handed: the compiler, the pool of built-in fragments, the include handler,
// the macros as a terminated name/definition array, the cache of loaded effects by name, the
// fixed-function effect of each preset and effect texts kept in memory.
class DPY_EffectCompileContext
{
public:
    // The layout compilers take: a {null, null} pair ends the array.
    struct Macro
    {
        const char* Name;
        const char* Definition;
    };

    // The macros are the shader handler's, read at every BuildMacros. Gathers the built-in fragment pool.
    explicit DPY_EffectCompileContext(const std::map<std::string, std::string>& macros);
    // Releases the pool, deletes the fixed-function effects; cached effects belong to the shader handler.
    ~DPY_EffectCompileContext();
    DPY_EffectCompileContext(const DPY_EffectCompileContext&) = delete;
    DPY_EffectCompileContext& operator=(const DPY_EffectCompileContext&) = delete;

    // Copies every macro in key order before a compilation; the texts stay those of the handler's map.
    void BuildMacros();
    const std::vector<Macro>& Macros() const { return macros_; }
    // The macros as the compiler takes them, rebuilt first.
    std::vector<GPU::Macro> CompilerMacros();

    // The effect file's text: the in-memory source of that name, else the file of that name in the
    // "Shaders" folder of the data folder, then of the home folder; a name climbing out of them or
    // absolute is refused. False with a report when there is none.
    bool ReadEffectText(const std::string& file, std::string& text) const;
    // A D3DX effect of the file on the current device; false when it does not compile.
    bool CreateD3DXEffect(const std::string& file, GPU::Effect** effect);
    // The file's fragments followed by the built-in pool; null without a pool or when the file
    // does not compile. The caller releases it.
    GPU::FragmentLinker* CreateFragmentLinker(const std::string& file);

    // The preset's effect, made on first use; an index outside the table gives "none"'s.
    DPY_FixedFunctionEffectDefDx9& FixedFunctionEffect(int32_t preset);

    const GPU::ShaderCompiler& Compiler() const { return compiler_; }
    DPY::D3DXIncludeDx9& Include() { return include_; }

    // The built-in fragments the programmable effects link against (owned); null when none compiled.
    GPU::FragmentBuffer* fragmentPool = nullptr;
    // Effect name -> effect, case-sensitive.
    std::map<std::string, DPY_EffectDefDx9_ABC*> effects;
    // File name (with ".fx") -> effect text, compiled instead of the file.
    std::map<std::string, std::string> sources;

private:
    void BuildFragmentPool();

    GPU::ShaderCache cache_;
    GPU::ShaderCompiler compiler_;
    DPY::D3DXIncludeDx9 include_;
    const std::map<std::string, std::string>& macroSource_;
    std::vector<Macro> macros_;
    std::array<DPY_FixedFunctionEffectDefDx9*, DPY_ShaderDef::kPresetCount> fixedFunctionEffects_{};
};

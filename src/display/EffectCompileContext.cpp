/*
 * Holds what effect compilation needs: a disk cache, a compiler using it, the caller's macros, an
 * include handler and a fragment pool from the built-in shaders, built on construction. Effect
 * text comes from the in-memory sources first, else from the shader folders. CreateD3DXEffect
 * compiles it for the current device, and CreateFragmentLinker combines its fragments with the
 * pool. Fixed-function effect definitions are made per preset on first use and deleted with the
 * context.
 */
#include "display/EffectCompileContext.h"

#include "core/SYS/File.h"
#include "core/SYS/Paths.h"
#include "core/SYS/Report.h"
#include "display/Api.h"
#include "display/BuiltInShaders.h"
#include "display/FixedFunctionEffect.h"
#include "platform/gpu/Effect.h"
#include "platform/gpu/FragmentLinker.h"

#include <memory>

namespace
{
// Compiled shaders are kept in the home folder; without one nothing is kept.
std::string ShaderCacheFolder()
{
    const std::string home = SYS::GetUserDataFolder();
    return home == "C:" ? std::string() : home + "/ShaderCache";
}
} // namespace

DPY_EffectCompileContext::DPY_EffectCompileContext(const std::map<std::string, std::string>& macros)
    : cache_(ShaderCacheFolder()), compiler_(&cache_), macroSource_(macros)
{
    BuildFragmentPool();
}

// Releases the pool and deletes every preset effect made so far; deleting an empty slot's null
// does nothing.
DPY_EffectCompileContext::~DPY_EffectCompileContext()
{
    if (fragmentPool)
        fragmentPool->Release();
    fragmentPool = nullptr;
    for (DPY_FixedFunctionEffectDefDx9*& effect : fixedFunctionEffects_)
    {
        delete effect;
        effect = nullptr;
    }
}

// A shader that fails to compile is reported and skipped. The pool is taken only when some
// fragment was added, and the linker is released once the pool is taken.
void DPY_EffectCompileContext::BuildFragmentPool()
{
    auto* linker = new GPU::FragmentLinker(compiler_);
    size_t count = 0;
    const DPY::BuiltInShader* shaders = DPY::BuiltInShaders(&count);
    for (size_t i = 0; i < count; ++i)
    {
        GPU::FragmentBuffer* fragments = nullptr;
        std::string errors;
        if (GPU::FragmentLinker::GatherFragments(compiler_, shaders[i].text, {}, &include_, &fragments, &errors) !=
            GPU::S_OK)
        {
            SYS::ReportMessage("Cannot compile vertex transform shaders (Check resource include)", SYS::Error, 0);
            continue;
        }
        linker->AddFragments(*fragments);
        fragments->Release();
    }
    if (linker->GetNumberOfFragments() != 0)
        linker->GetAllFragments(&fragmentPool);
    linker->Release();
}

// Entries point into macroSource_'s strings, so they stay valid only while that map is unchanged;
// a null pair ends the list.
void DPY_EffectCompileContext::BuildMacros()
{
    macros_.clear();
    macros_.reserve(macroSource_.size() + 1);
    for (const auto& [macroName, definition] : macroSource_)
        macros_.push_back(Macro{macroName.c_str(), definition.c_str()});
    macros_.push_back(Macro{nullptr, nullptr});
}

// Rebuilt on each call and returned without the null terminator.
std::vector<GPU::Macro> DPY_EffectCompileContext::CompilerMacros()
{
    BuildMacros();
    std::vector<GPU::Macro> result;
    for (const Macro& macro : macros_)
        if (macro.Name)
            result.push_back({macro.Name, macro.Definition});
    return result;
}

// In-memory sources win and skip the folder check. A file must stay inside the shader folders, be
// found, open, and be read in full; each failure is reported with code 404.
bool DPY_EffectCompileContext::ReadEffectText(const std::string& file, std::string& text) const
{
    if (const auto source = sources.find(file); source != sources.end())
    {
        text = source->second;
        return true;
    }
    if (!SYS::StaysInsideFolder(file))
        return SYS::Fail(SYS::Error, 404, "DPY: effect file '%s' leaves the shader folders", file.c_str());
    // Bare effect names keep the technique families built from them words.
    const std::string path = DPY::D3DXIncludeDx9::FindInShaderFolders(file);
    if (path.empty() || !SYS::CurrentFileSystem)
        return SYS::Fail(SYS::Error, 404, "DPY: effect file '%s' not found", file.c_str());
    const std::unique_ptr<SYS_File> opened(SYS::CurrentFileSystem->Open(path, SYS_File::kRead));
    if (!opened)
        return SYS::Fail(SYS::Error, 404, "DPY: effect file '%s' cannot be opened", path.c_str());
    text.resize(opened->GetSize());
    if (opened->Read(text.data(), uint32_t(text.size())) != text.size())
        return SYS::Fail(SYS::Error, 404, "DPY: effect file '%s' cannot be read", path.c_str());
    return true;
}

// The output is cleared first so a caller sees null on any failure; a current device is required.
bool DPY_EffectCompileContext::CreateD3DXEffect(const std::string& file, GPU::Effect** effect)
{
    *effect = nullptr;
    GPU::Device* device = DPY_Api::CurrentDevice();
    std::string text;
    if (!device || !ReadEffectText(file, text))
        return false;
    return GPU::Effect::Create(device, compiler_, text, CompilerMacros(), &include_, effect, nullptr) == GPU::S_OK;
}

// Without a pool nothing is compiled. The file's fragments go in before the pool, and the returned
// linker is not released here.
GPU::FragmentLinker* DPY_EffectCompileContext::CreateFragmentLinker(const std::string& file)
{
    std::string text;
    if (!fragmentPool || !ReadEffectText(file, text))
        return nullptr;
    GPU::FragmentBuffer* fragments = nullptr;
    std::string errors;
    if (GPU::FragmentLinker::GatherFragments(compiler_, text, CompilerMacros(), &include_, &fragments, &errors) !=
            GPU::S_OK ||
        !fragments)
    {
        SYS::Report(SYS::Error, 404, "DPY: %s does not compile: %s", file.c_str(), errors.c_str());
        return nullptr;
    }
    auto* linker = new GPU::FragmentLinker(compiler_);
    linker->AddFragments(*fragments);
    fragments->Release();
    linker->AddFragments(*fragmentPool);
    return linker;
}

// Out-of-range presets fall back to kPresetNone; each preset's definition is made once and then
// reused.
DPY_FixedFunctionEffectDefDx9& DPY_EffectCompileContext::FixedFunctionEffect(int32_t preset)
{
    if (preset < 0 || preset >= DPY_ShaderDef::kPresetCount)
        preset = DPY_ShaderDef::kPresetNone;
    DPY_FixedFunctionEffectDefDx9*& slot = fixedFunctionEffects_[size_t(preset)];
    if (!slot)
        slot = new DPY_FixedFunctionEffectDefDx9(preset);
    return *slot;
}

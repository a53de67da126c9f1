// The sample game's effects compiled to GLSL: every fragment of the programmable
// effects (vertex ones linked behind the built-in transform) and the shaders of
// the D3DX water. Ours reads the effect files (preprocessor, effect parser) and
// translates with Direct3D 9 registers; the reference hands the same HLSL and
// entry points straight to glslang and SPIRV-Cross, as glslangValidator and
// spirv-cross would. A second pair sets a warm disk cache against a cold one.
#define ENABLE_HLSL
#include "core/SYS/DiskFileSystem.h"
#include "display/BuiltInShaders.h"
#include "display/D3DXIncludeDx9.h"
#include "platform/gpu/ShaderCache.h"
#include "platform/gpu/ShaderCompiler.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <glslang/SPIRV/GlslangToSpv.h>
#include <iterator>
#include <spirv_cross/spirv_glsl.hpp>

namespace
{
// The sample data's files as the game opens them: from its folder, through the disk
// file system, where the effects find the headers they include ("Lighting.fxh").
class SampleDataFiles
{
public:
    // saved_ is initialised before the body changes directory, so the destructor can go back to
    // it.
    SampleDataFiles() : saved_(std::filesystem::current_path())
    {
        // The working directory is process-wide; each benchmark makes one instance and keeps it
        // for its whole run.
        std::filesystem::current_path(ZEPH_DATA);
        SYS::InitializeFileSystem();
    }
    ~SampleDataFiles()
    {
        // Undoes the constructor in reverse order.
        SYS_DiskFileSystem::Release();
        std::filesystem::current_path(saved_);
    }
    // A copy's destructor would release the file system and restore the directory a second time.
    SampleDataFiles(const SampleDataFiles&) = delete;
    SampleDataFiles& operator=(const SampleDataFiles&) = delete;

private:
    std::filesystem::path saved_;
};

struct SampleFile
{
    std::string name, text;
};

std::vector<SampleFile> SampleFiles()
{
    std::vector<SampleFile> files;
    // A file that cannot be opened yields empty text, not an error.
    for (const char* name : {"Picking.fx", "Highlight.fx", "DepthShadow.fx", "Material.fx", "Water.fx"})
    {
        std::ifstream file(std::string(ZEPH_DATA) + "/Shaders/" + name, std::ios::binary);
        files.push_back({name, std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>())});
    }
    return files;
}

// Everything the sample effects compile, once; false at the first failure.
bool CompileSamples(const GPU::ShaderCompiler& compiler, const std::vector<SampleFile>& files,
                    std::vector<std::pair<GPU::ShaderCompiler::HlslEntry, std::string>>* sources)
{
    DPY::D3DXIncludeDx9 include;
    std::string errors;
    GPU::EffectDescription transform, effect;
    // Read on every call, and used as the base half of each linked vertex shader.
    if (!compiler.ReadEffect(DPY::FindBuiltInShader(20225)->text, {}, &include, transform, errors))
        return false;
    const GPU::ShaderEntry base{"VertexTransform_NBones", {"0"}};
    for (const SampleFile& file : files)
    {
        if (!compiler.ReadEffect(file.text, {}, &include, effect, errors))
            return false;
        // Fragments come first, then every compile state of every pass. Nothing is de-duplicated,
        // so an entry used in two passes is compiled twice.
        std::vector<std::pair<GPU::ShaderEntry, GPU::StateValue>> entries;
        for (const GPU::EffectFragment& fragment : effect.fragments)
            entries.push_back({{fragment.value.function, fragment.value.arguments}, fragment.value});
        for (const GPU::EffectTechnique& technique : effect.techniques)
            for (const GPU::EffectPass& pass : technique.passes)
                for (const GPU::StateAssignment& state : pass.states)
                    if (state.value.IsCompile())
                        entries.push_back({{state.value.function, state.value.arguments}, state.value});
        for (const auto& [entry, value] : entries)
        {
            GPU::ShaderCode code;
            // Vertex shaders are linked behind the transform only when the effect has fragments;
            // every other entry is compiled on its own.
            const bool linked = !effect.fragments.empty() && GPU::IsVertexProfile(value.profile);
            if (linked ? !compiler.Link({{&transform, base}, {&effect, entry}}, value.profile, code, errors)
                       : !compiler.Compile(effect, entry, value.profile, code, errors))
                return false;
            // Null on the timed paths. Only ReferenceCompile asks for the HLSL, and it does so
            // once, outside its timed loop.
            if (!sources)
                continue;
            GPU::ShaderCompiler::HlslEntry hlsl;
            GPU::EffectDescription merged;
            if (linked ? !compiler.LinkSource({{&transform, base}, {&effect, entry}}, merged, hlsl, errors)
                       : !compiler.EntrySource(effect, entry, hlsl, errors))
                return false;
            sources->push_back({hlsl, value.profile});
        }
    }
    return true;
}

void OursCompile(benchmark::State& state)
{
    const SampleDataFiles data;
    const std::vector<SampleFile> files = SampleFiles();
    const GPU::ShaderCompiler compiler;
    // Each iteration reads and compiles every effect again from its text.
    for (auto _ : state)
        if (!CompileSamples(compiler, files, nullptr))
            return state.SkipWithError("the sample effects do not compile");
}

// glslang's HLSL front end and SPIRV-Cross's GLSL back end on the same text and entry points.
void ReferenceCompile(benchmark::State& state)
{
    const SampleDataFiles data;
    std::vector<std::pair<GPU::ShaderCompiler::HlslEntry, std::string>> sources;
    // Run once, untimed, so the reference loop times only glslang and SPIRV-Cross, not our effect
    // reading.
    if (!CompileSamples(GPU::ShaderCompiler(), SampleFiles(), &sources))
        return state.SkipWithError("the sample effects do not compile");
    // HLSL input under SPIR-V rules, with Direct3D 9 compatibility.
    const EShMessages messages = EShMessages(EShMsgReadHlsl | EShMsgSpvRules | EShMsgHlslDX9Compatible);
    for (auto _ : state)
        for (const auto& [hlsl, profile] : sources)
        {
            const EShLanguage stage = GPU::IsVertexProfile(profile) ? EShLangVertex : EShLangFragment;
            glslang::TShader shader(stage);
            const char* text = hlsl.source.c_str();
            shader.setStrings(&text, 1);
            shader.setEntryPoint(hlsl.entryPoint.c_str());
            shader.setSourceEntryPoint(hlsl.entryPoint.c_str());
            shader.setEnvInput(glslang::EShSourceHlsl, stage, glslang::EShClientOpenGL, 100);
            shader.setEnvClient(glslang::EShClientOpenGL, glslang::EShTargetOpenGL_450);
            shader.setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_0);
            shader.setEnvTargetHlslFunctionality1();
            shader.setAutoMapLocations(true);
            shader.setAutoMapBindings(true);
            glslang::TProgram program;
            // Default resources with default version 100, not forward-compatible.
            if (!shader.parse(GetDefaultResources(), 100, false, messages))
                return state.SkipWithError("glslang rejects a sample");
            program.addShader(&shader);
            program.link(messages);
            std::vector<uint32_t> spirv;
            glslang::GlslangToSpv(*program.getIntermediate(stage), spirv);
            spirv_cross::CompilerGLSL glsl(std::move(spirv));
            spirv_cross::CompilerGLSL::Options options;
            // Desktop GLSL 330, the version the hand-written GL in the other benchmarks uses.
            options.version = 330;
            options.es = false;
            options.enable_420pack_extension = false;
            glsl.set_common_options(options);
            // Keeps the generated GLSL from being optimised away.
            benchmark::DoNotOptimize(glsl.compile());
        }
}

std::string CacheFolder()
{
    return (std::filesystem::temp_directory_path() / "zeph-bench-shader-cache").string();
}

void WarmCache(benchmark::State& state)
{
    const SampleDataFiles data;
    const std::vector<SampleFile> files = SampleFiles();
    // Cleared so the cache starts empty. The untimed CompileSamples below fills it, and the loop
    // then times warm lookups only.
    std::filesystem::remove_all(CacheFolder());
    const GPU::ShaderCache cache(CacheFolder());
    const GPU::ShaderCompiler compiler(&cache);
    if (!CompileSamples(compiler, files, nullptr))
        return state.SkipWithError("the sample effects do not compile");
    for (auto _ : state)
        CompileSamples(compiler, files, nullptr);
    // Removed again so no cached files outlive the run.
    std::filesystem::remove_all(CacheFolder());
}
} // namespace

BENCHMARK(OursCompile)->Name("SampleEffects/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(ReferenceCompile)->Name("SampleEffects/reference")->Unit(benchmark::kMillisecond);
BENCHMARK(WarmCache)->Name("ShaderCacheWarm/ours")->Unit(benchmark::kMillisecond);
// The cold side of the cache pair: OursCompile's compiler is built without a cache.
BENCHMARK(OursCompile)->Name("ShaderCacheWarm/reference")->Unit(benchmark::kMillisecond);

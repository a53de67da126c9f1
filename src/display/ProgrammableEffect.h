#pragma once

#include "display/EffectDef.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class DPY_EffectCompileContext;

namespace GPU
{
class FragmentLinker;
class Shader;
struct ShaderCode;
} // namespace GPU

// A compiled shader with its constant table laid out by register: which constant each register
// set's registers hold, where the engine's global float4 constants go and the registers' defaults.
class DPY_ProgrammableShaderDefDx9_ABC : public gc_cleanup
{
public:
    static constexpr int kRegisterSets = 4;
    static constexpr int kMaxBindings = 16;

    struct RegisterEntry
    {
        int32_t registerSet;
        // The sampler register for samplers, else the constant's dictionary index.
        int32_t constantIndex;
        int32_t registerCount;
    };
    struct GlobalBinding
    {
        int32_t globalIndex;
        int32_t firstRegister;
    };

    ~DPY_ProgrammableShaderDefDx9_ABC() override;

    // Rebuilds the tables, the bindings and the defaults from the code's constants.
    void ReadConstantTable(const GPU::ShaderCode& code);
    void ReleaseShader();

    std::array<std::vector<RegisterEntry>, kRegisterSets> registers;
    std::vector<GlobalBinding> globalBindings;
    std::vector<float> floatDefaults;
    std::vector<int32_t> intDefaults;
    std::vector<int32_t> boolDefaults;
    GPU::Shader* shader = nullptr;

protected:
    // Reads the table and makes the device shader of one stage from the code's bytes.
    bool CreateStage(const std::vector<uint8_t>& bytes, bool vertex);
};

class DPY_VertexShaderDefDx9 : public DPY_ProgrammableShaderDefDx9_ABC
{
public:
    bool Create(const std::vector<uint8_t>& code) { return CreateStage(code, true); }
};

class DPY_PixelShaderDefDx9 : public DPY_ProgrammableShaderDefDx9_ABC
{
public:
    bool Create(const std::vector<uint8_t>& code) { return CreateStage(code, false); }
};

// Draws a plain shader definition's effect with one pixel shader and a vertex shader per bone count
// (0 to 4), each linked from the effect file's fragments behind the built-in vertex transform.
class DPY_ProgrammableEffectDefDx9 : public DPY_EffectDefDx9_ABC
{
public:
    static constexpr int kMaxBones = 4;
    static constexpr int kColumns = 2 + kMaxBones;

    // The effect file's fragments and the level its pixel shader was found at.
    class Source
    {
    public:
        ~Source();
        bool Open(DPY_EffectCompileContext& context, const std::string& file, const std::string& technique);
        void Close();
        // The code of the best pixel shader the device runs; empty with a report when none.
        std::vector<uint8_t> CompilePixelShader();
        // The transform of that many bones linked in front of the technique's vertex fragment; empty
        // with a report when none links.
        std::vector<uint8_t> CompileVertexShader(int32_t boneCount);

        int32_t pixelLevel = -1;

    private:
        bool LinkFragments(const std::vector<std::string>& names, const std::string& profile,
                           std::vector<uint8_t>& code) const;

        DPY_EffectCompileContext* context_ = nullptr;
        GPU::FragmentLinker* linker_ = nullptr;
        std::string file_, technique_;
    };

    // One constant across the effect's shaders: its slot in the effect and its register in each
    // shader (pixel, then vertex for 0 to 4 bones; -1 where a shader lacks it).
    struct MergedEntry
    {
        int32_t registerSet = 4;
        int32_t slot = -1;
        int32_t registerCount = 0;
        int32_t ordinal = -1;
        std::array<int32_t, kColumns> positions;
        MergedEntry() { positions.fill(-1); }
    };

    DPY_ProgrammableEffectDefDx9();
    ~DPY_ProgrammableEffectDefDx9() override;

    const DPY::ConstantDescriptor* GetConstantDesc(int32_t index) const override;
    void Render(DPY::RenderStrategy& strategy, uint32_t fvf, const DPY_ShaderDef* definition,
                const DPY::ShaderConstants* constants) override;
    bool Load(DPY_EffectCompileContext& context, const std::string& effectName) override;

    // Profiles by level; level 0 is the empty one.
    static const char* PixelProfile(int32_t level);
    static const char* VertexProfile(int32_t level);
    static const char* TransformName(int32_t boneCount);

    const DPY_PixelShaderDefDx9& PixelShader() const { return *pixel_; }
    const DPY_VertexShaderDefDx9& VertexShader(int32_t boneCount) const { return *vertex_[size_t(boneCount)]; }
    const std::map<int32_t, MergedEntry>& Merged(int32_t registerSet) const { return merged_[size_t(registerSet)]; }
    const std::vector<float>& PixelUploads() const { return pixelUploads_; }
    const std::vector<float>& VertexUploads() const { return vertexUploads_; }

private:
    void Reset();
    bool LinkVertexShader(int32_t boneCount);
    void Merge(const DPY_ProgrammableShaderDefDx9_ABC& shader, int32_t column);
    // The shader's defaults with the global constants it reads copied in.
    static void FillUploads(const DPY_ProgrammableShaderDefDx9_ABC& shader, std::vector<float>& uploads);
    void WriteMaterial(const DPY::ShaderConstants& constants, int32_t vertexColumn);

    Source source_;
    // Allocated apart: a collectable object embedded in another would take over its finalizer.
    std::array<std::unique_ptr<DPY_VertexShaderDefDx9>, kMaxBones + 1> vertex_;
    std::unique_ptr<DPY_PixelShaderDefDx9> pixel_;
    std::array<std::map<int32_t, MergedEntry>, DPY_ProgrammableShaderDefDx9_ABC::kRegisterSets> merged_;
    std::array<int32_t, DPY_ProgrammableShaderDefDx9_ABC::kRegisterSets> slots_{};
    std::vector<float> pixelUploads_;
    std::vector<float> vertexUploads_;
    bool tooManyBonesReported_ = false;
};

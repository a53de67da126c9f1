#pragma once

#include "platform/gpu/Counted.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/ShaderCompiler.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace GPU
{
class Shader;

// Names a parameter or a technique of one effect; null names nothing.
using EffectHandle = const void*;

struct EffectDesc
{
    uint32_t Parameters = 0, Techniques = 0;
};

struct EffectParameterDesc
{
    std::string Name, Semantic;
    ParameterClass Class = PC_SCALAR;
    ParameterType Type = PT_FLOAT;
    uint32_t Rows = 0, Columns = 0, Elements = 0, Bytes = 0;
};

struct EffectTechniqueDesc
{
    std::string Name;
    uint32_t Passes = 0;
};

// The D3DX effect of an effect file: parameters, techniques of passes that set
// states and shaders, and Begin/BeginPass/EndPass/End around the draws. End
// puts back every state the passes changed.
//
// Numeric values are kept as the shaders' registers hold them: SetFloatArray
// and SetValue copy floats in register order (a column-major matrix column by
// column), SetMatrix takes a row-vector matrix as D3DX does.
class Effect final : public Counted
{
public:
    // Compiles every pass of every technique; a technique whose shaders do not compile
    // is not valid. Fails when no technique is valid; errors collects the messages.
    static HRESULT Create(Device* device, const ShaderCompiler& compiler, const std::string& text,
                          const std::vector<Macro>& macros, IncludeHandler* includes, Effect** effect,
                          std::string* errors);

    EffectDesc GetDesc() const;
    EffectHandle GetParameter(uint32_t index) const;
    EffectHandle GetParameterByName(const std::string& name) const;
    EffectHandle GetParameterBySemantic(const std::string& semantic) const;
    HRESULT GetParameterDesc(EffectHandle parameter, EffectParameterDesc* desc) const;
    EffectHandle GetTechnique(uint32_t index) const;
    EffectHandle GetTechniqueByName(const std::string& name) const;
    HRESULT GetTechniqueDesc(EffectHandle technique, EffectTechniqueDesc* desc) const;
    HRESULT ValidateTechnique(EffectHandle technique) const;
    // The first valid technique after the given one (from the first with a null handle).
    HRESULT FindNextValidTechnique(EffectHandle after, EffectHandle* next) const;
    HRESULT SetTechnique(EffectHandle technique);
    EffectHandle GetCurrentTechnique() const;

    HRESULT SetFloat(EffectHandle parameter, float value);
    HRESULT SetFloatArray(EffectHandle parameter, const float* values, uint32_t count);
    HRESULT SetValue(EffectHandle parameter, const void* data, uint32_t bytes);
    HRESULT SetVector(EffectHandle parameter, const float vector[4]);
    HRESULT SetMatrix(EffectHandle parameter, const Matrix& matrix);
    HRESULT SetInt(EffectHandle parameter, int32_t value);
    HRESULT SetBool(EffectHandle parameter, bool value);
    HRESULT SetTexture(EffectHandle parameter, Texture* texture);
    HRESULT GetFloatArray(EffectHandle parameter, float* values, uint32_t count) const;

    HRESULT Begin(uint32_t* passes, uint32_t flags);
    HRESULT BeginPass(uint32_t pass);
    // Uploads the values and the samplers whose textures changed inside a pass.
    HRESULT CommitChanges();
    HRESULT EndPass();
    HRESULT End();
    // Shaders live in the managed pool: nothing to release or remake.
    HRESULT OnLostDevice() { return S_OK; }
    HRESULT OnResetDevice() { return S_OK; }

private:
    struct Parameter
    {
        EffectParameter declared;
        std::vector<float> registers;
        Texture* texture = nullptr;
        // Set since the samplers were last applied.
        bool textureChanged = false;
        const EffectSampler* sampler = nullptr;
    };
    struct Pass
    {
        const EffectPass* declared = nullptr;
        Shader* vertex = nullptr;
        Shader* pixel = nullptr;
        bool setsVertex = false, setsPixel = false;
    };
    struct Technique
    {
        const EffectTechnique* declared = nullptr;
        std::vector<Pass> passes;
        bool valid = false;
    };
    // A device state a pass changed, with the value it had before Begin.
    struct Saved
    {
        enum Kind
        {
            Render,
            Stage,
            Sampler,
            Texture,
        } kind;
        uint32_t index, type, value;
        GPU::Texture* texture;
    };

    explicit Effect(Device* device);
    ~Effect() override;

    bool Build(const ShaderCompiler& compiler, std::string& errors);
    Shader* ShaderFor(const ShaderCompiler& compiler, const StateValue& value, bool vertex, std::string& errors);
    Parameter* Find(EffectHandle handle);
    const Parameter* Find(EffectHandle handle) const;
    const Technique* FindTechnique(EffectHandle handle) const;
    void ApplyState(const StateAssignment& state);
    void ApplySampler(const EffectSampler& sampler, uint32_t stage);
    // Only the value from before Begin is kept for each state.
    bool IsSaved(Saved::Kind kind, uint32_t index, uint32_t type) const;
    void SaveAndSetRender(uint32_t state, uint32_t value);
    void SaveAndSetStage(uint32_t stage, uint32_t type, uint32_t value);
    void SaveAndSetSampler(uint32_t stage, uint32_t type, uint32_t value);
    void SaveAndSetTexture(uint32_t stage, GPU::Texture* texture);
    void SaveShaders();
    // All samplers, or only those whose texture parameter changed.
    void UploadConstants(bool changedSamplersOnly);
    void UploadShaderConstants(const Shader& shader, bool changedSamplersOnly);
    bool SamplerTextureChanged(const EffectSampler& sampler) const;
    uint32_t StateValueOf(const StateValue& value) const;

    Device* device_;
    EffectDescription description_;
    std::vector<Parameter> parameters_;
    std::vector<Technique> techniques_;
    std::map<std::string, Shader*> shaders_;
    int32_t current_ = -1;
    int32_t activePass_ = -1;
    bool begun_ = false;
    std::vector<Saved> saved_;
    Shader* savedVertex_ = nullptr;
    Shader* savedPixel_ = nullptr;
    bool shadersSaved_ = false;
};
} // namespace GPU

/*
 * Runs effect techniques on a `Device`. `Create` has the compiler read the effect text into
 * `description_`. `Build` then turns its parameters, samplers and techniques into `Parameter` and
 * `Technique` records, compiling each distinct shader once. Parameter values live as float
 * registers in each `Parameter`; callers set them, pick a technique, and then call `Begin`,
 * `BeginPass`, optionally `CommitChanges`, `EndPass` and `End` in that order. `BeginPass` binds
 * the pass's shaders, applies its states while recording the first earlier value of each, and
 * uploads registers to the constants the shaders declare. `End` puts the recorded values back.
 * Handles are addresses inside `parameters_` and `techniques_`, checked by linear search.
 */
#include "platform/gpu/Effect.h"

#include "platform/gpu/Shader.h"

#include <SDL_log.h>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace GPU
{
namespace
{
// How a state's value words read.
enum class ValueKind
{
    // Read by `strtoul` with base 0, so "12", "0x0C" and "014" all give 12.
    Number,
    // Read by `strtof`, and the float's bit pattern is sent as the state value.
    Float,
    Blend,
    Compare,
    Cull,
    Fill,
    Fog,
    Filter,
    Address,
    TextureOp,
    TextureArg,
    MaterialSource,
};

// Ties a state name from the effect text, matched without regard to case, to a device state id and
// to how its value text is read.
struct StateName
{
    const char* name;
    uint32_t id;
    ValueKind kind;
};

// Searched in order by `FindState`; a name found in none of the three tables is only logged by
// `ApplyState`.
const StateName kRenderStates[] = {
    {"ZEnable", RS_ZENABLE, ValueKind::Number},
    {"FillMode", RS_FILLMODE, ValueKind::Fill},
    {"ShadeMode", RS_SHADEMODE, ValueKind::Number},
    {"ZWriteEnable", RS_ZWRITEENABLE, ValueKind::Number},
    {"AlphaTestEnable", RS_ALPHATESTENABLE, ValueKind::Number},
    {"SrcBlend", RS_SRCBLEND, ValueKind::Blend},
    {"DestBlend", RS_DESTBLEND, ValueKind::Blend},
    {"CullMode", RS_CULLMODE, ValueKind::Cull},
    {"ZFunc", RS_ZFUNC, ValueKind::Compare},
    {"AlphaRef", RS_ALPHAREF, ValueKind::Number},
    {"AlphaFunc", RS_ALPHAFUNC, ValueKind::Compare},
    {"AlphaBlendEnable", RS_ALPHABLENDENABLE, ValueKind::Number},
    {"FogEnable", RS_FOGENABLE, ValueKind::Number},
    {"SpecularEnable", RS_SPECULARENABLE, ValueKind::Number},
    {"FogColor", RS_FOGCOLOR, ValueKind::Number},
    {"FogTableMode", RS_FOGTABLEMODE, ValueKind::Fog},
    {"FogStart", RS_FOGSTART, ValueKind::Float},
    {"FogEnd", RS_FOGEND, ValueKind::Float},
    {"FogDensity", RS_FOGDENSITY, ValueKind::Float},
    {"RangeFogEnable", RS_RANGEFOGENABLE, ValueKind::Number},
    {"TextureFactor", RS_TEXTUREFACTOR, ValueKind::Number},
    {"Lighting", RS_LIGHTING, ValueKind::Number},
    {"Ambient", RS_AMBIENT, ValueKind::Number},
    {"FogVertexMode", RS_FOGVERTEXMODE, ValueKind::Fog},
    {"ColorVertex", RS_COLORVERTEX, ValueKind::Number},
    {"NormalizeNormals", RS_NORMALIZENORMALS, ValueKind::Number},
    {"DiffuseMaterialSource", RS_DIFFUSEMATERIALSOURCE, ValueKind::MaterialSource},
    {"SpecularMaterialSource", RS_SPECULARMATERIALSOURCE, ValueKind::MaterialSource},
    {"AmbientMaterialSource", RS_AMBIENTMATERIALSOURCE, ValueKind::MaterialSource},
    {"EmissiveMaterialSource", RS_EMISSIVEMATERIALSOURCE, ValueKind::MaterialSource},
    {"VertexBlend", RS_VERTEXBLEND, ValueKind::Number},
    {"MultiSampleAntialias", RS_MULTISAMPLEANTIALIAS, ValueKind::Number},
    {"IndexedVertexBlendEnable", RS_INDEXEDVERTEXBLENDENABLE, ValueKind::Number},
    {"ColorWriteEnable", RS_COLORWRITEENABLE, ValueKind::Number},
    {"SlopeScaleDepthBias", RS_SLOPESCALEDEPTHBIAS, ValueKind::Float},
    {"DepthBias", RS_DEPTHBIAS, ValueKind::Float},
};

// These states go to the stage given by the assignment's index.
const StateName kStageStates[] = {
    {"ColorOp", TSS_COLOROP, ValueKind::TextureOp},
    {"ColorArg1", TSS_COLORARG1, ValueKind::TextureArg},
    {"ColorArg2", TSS_COLORARG2, ValueKind::TextureArg},
    {"AlphaOp", TSS_ALPHAOP, ValueKind::TextureOp},
    {"AlphaArg1", TSS_ALPHAARG1, ValueKind::TextureArg},
    {"AlphaArg2", TSS_ALPHAARG2, ValueKind::TextureArg},
    {"TexCoordIndex", TSS_TEXCOORDINDEX, ValueKind::Number},
    {"TextureTransformFlags", TSS_TEXTURETRANSFORMFLAGS, ValueKind::Number},
};

const StateName kSamplerStates[] = {
    {"AddressU", SAMP_ADDRESSU, ValueKind::Address},  {"AddressV", SAMP_ADDRESSV, ValueKind::Address},
    {"AddressW", SAMP_ADDRESSW, ValueKind::Address},  {"BorderColor", SAMP_BORDERCOLOR, ValueKind::Number},
    {"MagFilter", SAMP_MAGFILTER, ValueKind::Filter}, {"MinFilter", SAMP_MINFILTER, ValueKind::Filter},
    {"MipFilter", SAMP_MIPFILTER, ValueKind::Filter}, {"MaxAnisotropy", SAMP_MAXANISOTROPY, ValueKind::Number},
};

// Value words are scoped by kind, so "None" gives `CULL_NONE`, `FOG_NONE` or `TEXF_NONE` depending
// on the state being set.
struct ValueWord
{
    ValueKind kind;
    const char* word;
    uint32_t value;
};

// Consulted after "true"/"false" and before any numeric parsing; the first entry matching both
// kind and word wins.
const ValueWord kValueWords[] = {
    {ValueKind::Blend, "Zero", BLEND_ZERO},
    {ValueKind::Blend, "One", BLEND_ONE},
    {ValueKind::Blend, "SrcColor", BLEND_SRCCOLOR},
    {ValueKind::Blend, "InvSrcColor", BLEND_INVSRCCOLOR},
    {ValueKind::Blend, "SrcAlpha", BLEND_SRCALPHA},
    {ValueKind::Blend, "InvSrcAlpha", BLEND_INVSRCALPHA},
    {ValueKind::Blend, "DestAlpha", BLEND_DESTALPHA},
    {ValueKind::Blend, "InvDestAlpha", BLEND_INVDESTALPHA},
    {ValueKind::Blend, "DestColor", BLEND_DESTCOLOR},
    {ValueKind::Blend, "InvDestColor", BLEND_INVDESTCOLOR},
    {ValueKind::Compare, "Never", CMP_NEVER},
    {ValueKind::Compare, "Less", CMP_LESS},
    {ValueKind::Compare, "Equal", CMP_EQUAL},
    {ValueKind::Compare, "LessEqual", CMP_LESSEQUAL},
    {ValueKind::Compare, "Greater", CMP_GREATER},
    {ValueKind::Compare, "NotEqual", CMP_NOTEQUAL},
    {ValueKind::Compare, "GreaterEqual", CMP_GREATEREQUAL},
    {ValueKind::Compare, "Always", CMP_ALWAYS},
    {ValueKind::Cull, "None", CULL_NONE},
    {ValueKind::Cull, "CW", CULL_CW},
    {ValueKind::Cull, "CCW", CULL_CCW},
    {ValueKind::Fill, "Point", FILL_POINT},
    {ValueKind::Fill, "Wireframe", FILL_WIREFRAME},
    {ValueKind::Fill, "Solid", FILL_SOLID},
    {ValueKind::Fog, "None", FOG_NONE},
    {ValueKind::Fog, "Exp", FOG_EXP},
    {ValueKind::Fog, "Exp2", FOG_EXP2},
    {ValueKind::Fog, "Linear", FOG_LINEAR},
    {ValueKind::Filter, "None", TEXF_NONE},
    {ValueKind::Filter, "Point", TEXF_POINT},
    {ValueKind::Filter, "Linear", TEXF_LINEAR},
    {ValueKind::Filter, "Anisotropic", TEXF_ANISOTROPIC},
    {ValueKind::Address, "Wrap", TADDRESS_WRAP},
    {ValueKind::Address, "Mirror", TADDRESS_MIRROR},
    {ValueKind::Address, "Clamp", TADDRESS_CLAMP},
    {ValueKind::Address, "Border", TADDRESS_BORDER},
    {ValueKind::TextureOp, "Disable", TOP_DISABLE},
    {ValueKind::TextureOp, "SelectArg1", TOP_SELECTARG1},
    {ValueKind::TextureOp, "SelectArg2", TOP_SELECTARG2},
    {ValueKind::TextureOp, "Modulate", TOP_MODULATE},
    {ValueKind::TextureOp, "Modulate2x", TOP_MODULATE2X},
    {ValueKind::TextureOp, "Add", TOP_ADD},
    {ValueKind::TextureOp, "BlendTextureAlpha", TOP_BLENDTEXTUREALPHA},
    {ValueKind::TextureArg, "Diffuse", TA_DIFFUSE},
    {ValueKind::TextureArg, "Current", TA_CURRENT},
    {ValueKind::TextureArg, "Texture", TA_TEXTURE},
    {ValueKind::TextureArg, "TFactor", TA_TFACTOR},
    {ValueKind::MaterialSource, "Material", MCS_MATERIAL},
    {ValueKind::MaterialSource, "Color1", MCS_COLOR1},
    {ValueKind::MaterialSource, "Color2", MCS_COLOR2},
};

// Whole-string ASCII comparison without regard to case. The lengths must match first, and the cast
// to unsigned char keeps `tolower` defined for bytes above 127.
bool SameWord(const std::string& a, const char* b)
{
    const size_t length = std::strlen(b);
    if (a.size() != length)
        return false;
    for (size_t i = 0; i < length; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Returns the address of the static table entry, or null when no name matches.
template <size_t N> const StateName* FindState(const StateName (&table)[N], const std::string& name)
{
    for (const StateName& entry : table)
        if (SameWord(name, entry.name))
            return &entry;
    return nullptr;
}

// Effect files write states as D3DX's words, numbers or colours.
uint32_t ReadValue(ValueKind kind, const std::string& text)
{
    // "true" and "false" are read the same way for every kind, ahead of the word table.
    if (SameWord(text, "true"))
        return 1;
    if (SameWord(text, "false"))
        return 0;
    for (const ValueWord& word : kValueWords)
        if (word.kind == kind && SameWord(text, word.word))
            return word.value;
    // "1.5" for a fog distance sends the bits of 1.5, not the integer 1.
    if (kind == ValueKind::Float)
        return FloatBits(std::strtof(text.c_str(), nullptr));
    // A word unknown for its kind, such as "Solid" given for a blend state, has no digits, so
    // `strtoul` yields 0.
    return uint32_t(std::strtoul(text.c_str(), nullptr, 0));
}

// A float as an integer of a range; values outside it (NaN too) clamp instead of overflowing.
int64_t ToInteger(float value, double lowest, double highest)
{
    const double wide = double(value);
    // NaN fails the first comparison and gives `lowest`. With range 0 to 4294967295, 5e9 gives
    // 4294967295 and -2 gives 0. Conversion truncates toward zero, so -3.7 gives -3.
    return int64_t(wide >= lowest ? (wide <= highest ? wide : highest) : lowest);
}

// Builds a key from the profile, function and arguments, so profile P, function F and arguments a
// and b give "P F,a,b". Identical compile states across passes share one `Shader`.
std::string ShaderKey(const StateValue& value)
{
    std::string key = value.profile + " " + value.function;
    for (const std::string& argument : value.arguments)
        key += "," + argument;
    return key;
}
} // namespace

// The effect holds a reference to the device for its whole life; the destructor releases it.
Effect::Effect(Device* device) : device_(device)
{
    device_->AddRef();
}

// Releases each cached shader, each texture held by a parameter, each texture saved for a restore
// that `End` never made, and the saved shader bindings.
Effect::~Effect()
{
    for (auto& entry : shaders_)
        SafeRelease(entry.second);
    for (Parameter& parameter : parameters_)
        SafeRelease(parameter.texture);
    for (Saved& saved : saved_)
        SafeRelease(saved.texture);
    SafeRelease(savedVertex_);
    SafeRelease(savedPixel_);
    device_->Release();
}

// `messages` gathers compiler and build output and is copied to `errors` whether the call succeeds
// or fails. On failure the partly built effect is released and `*effect` stays null.
HRESULT Effect::Create(Device* device, const ShaderCompiler& compiler, const std::string& text,
                       const std::vector<Macro>& macros, IncludeHandler* includes, Effect** effect, std::string* errors)
{
    if (!device || !effect)
        return ERR_INVALIDCALL;
    *effect = nullptr;
    std::string messages;
    Effect* made = new Effect(device);
    // `Build` runs only after `ReadEffect` succeeds, because it reads `description_`.
    if (!compiler.ReadEffect(text, macros, includes, made->description_, messages) || !made->Build(compiler, messages))
    {
        if (errors)
            *errors = messages;
        made->Release();
        return E_FAIL;
    }
    if (errors)
        *errors = messages;
    *effect = made;
    return S_OK;
}

// Declared parameters are added first and sampler parameters after them, which sets the order seen
// by `GetParameter(index)`.
bool Effect::Build(const ShaderCompiler& compiler, std::string& errors)
{
    for (const EffectParameter& declared : description_.parameters)
    {
        Parameter parameter;
        parameter.declared = declared;
        // Object parameters hold no registers; every other parameter starts from its declared
        // initial values.
        if (declared.kind != PC_OBJECT)
            parameter.registers = declared.InitialRegisters();
        parameters_.push_back(std::move(parameter));
    }
    for (const EffectSampler& sampler : description_.samplers)
    {
        Parameter parameter;
        parameter.declared.name = sampler.name;
        parameter.declared.kind = PC_OBJECT;
        parameter.declared.type = sampler.type;
        // Points into `description_.samplers`, so that vector must not change after `Build`.
        parameter.sampler = &sampler;
        parameters_.push_back(std::move(parameter));
    }
    for (const EffectTechnique& declared : description_.techniques)
    {
        Technique technique;
        technique.declared = &declared;
        technique.valid = true;
        for (const EffectPass& declaredPass : declared.passes)
        {
            Pass pass;
            pass.declared = &declaredPass;
            for (const StateAssignment& state : declaredPass.states)
            {
                // Only shader assignments are handled here; every other state is applied at
                // `BeginPass` by `ApplyState`.
                const bool vertex = SameWord(state.name, "VertexShader");
                if (!vertex && !SameWord(state.name, "PixelShader"))
                    continue;
                (vertex ? pass.setsVertex : pass.setsPixel) = true;
                if (!state.value.IsCompile())
                {
                    // NULL leaves the stage to the fixed-function pipeline; assembly is not read here.
                    if (!SameWord(state.value.text, "NULL") && state.value.text != "0")
                    {
                        // An unsupported value marks the technique invalid, but the pass is still
                        // kept and the remaining states are still read.
                        errors += declared.name + ": " + state.name + " = " + state.value.text + " is not supported\n";
                        technique.valid = false;
                    }
                    continue;
                }
                // A null result marks the technique invalid; the pass keeps the null pointer.
                Shader* shader = ShaderFor(compiler, state.value, vertex, errors);
                if (!shader)
                    technique.valid = false;
                (vertex ? pass.vertex : pass.pixel) = shader;
            }
            technique.passes.push_back(pass);
        }
        techniques_.push_back(std::move(technique));
    }
    // An array sized by a name of the text takes its size from the shaders that read it.
    for (const auto& entry : shaders_)
        if (entry.second)
            for (const ShaderConstant& constant : entry.second->Code().constants)
                if (Parameter* parameter = Find(GetParameterByName(constant.name));
                    parameter && constant.set != REGSET_SAMPLER &&
                    parameter->registers.size() < constant.registerCount * 4u)
                    parameter->registers.resize(constant.registerCount * 4u, 0.0f);
    // The loop stops once `current_` is set, so the first valid technique becomes current. `Build`
    // succeeds only if such a technique exists.
    for (size_t index = 0; index < techniques_.size() && current_ < 0; ++index)
        if (techniques_[index].valid)
            current_ = int32_t(index);
    if (current_ < 0)
        errors += "no technique of the effect is valid\n";
    return current_ >= 0;
}

// A profile that is not a shader profile, or is for the other stage, fails here and is not cached.
Shader* Effect::ShaderFor(const ShaderCompiler& compiler, const StateValue& value, bool vertex, std::string& errors)
{
    if (IsVertexProfile(value.profile) != vertex || !IsShaderProfile(value.profile))
    {
        errors += value.function + ": profile " + value.profile + " does not fit\n";
        return nullptr;
    }
    const std::string key = ShaderKey(value);
    // A cache hit returns the earlier result, including a null from a failed compile, and does not
    // report that compile's errors again.
    const auto found = shaders_.find(key);
    if (found != shaders_.end())
        return found->second;
    ShaderCode code;
    Shader* shader = nullptr;
    // The compiled code is serialized and handed to the device, which deserializes it again. If
    // creation fails, `shader` stays null.
    if (compiler.Compile(description_, ShaderEntry{value.function, value.arguments}, value.profile, code, errors))
    {
        const std::vector<uint8_t> bytes = code.Serialize();
        if (vertex)
            device_->CreateVertexShader(bytes.data(), bytes.size(), &shader);
        else
            device_->CreatePixelShader(bytes.data(), bytes.size(), &shader);
    }
    // The cache owns the reference from creation, and the destructor releases it.
    shaders_[key] = shader;
    return shader;
}

EffectDesc Effect::GetDesc() const
{
    // The parameter count includes the sampler parameters that `Build` appended.
    return EffectDesc{uint32_t(parameters_.size()), uint32_t(techniques_.size())};
}

// Handles are element addresses, valid only while `parameters_` does not grow; here only `Build`
// adds to it.
EffectHandle Effect::GetParameter(uint32_t index) const
{
    return index < parameters_.size() ? &parameters_[index] : nullptr;
}

EffectHandle Effect::GetParameterByName(const std::string& name) const
{
    for (const Parameter& parameter : parameters_)
        if (parameter.declared.name == name)
            return &parameter;
    return nullptr;
}

// An empty semantic matches nothing. Otherwise the first parameter whose semantic matches without
// regard to case is returned.
EffectHandle Effect::GetParameterBySemantic(const std::string& semantic) const
{
    for (const Parameter& parameter : parameters_)
        if (!semantic.empty() && SameWord(parameter.declared.semantic, semantic.c_str()))
            return &parameter;
    return nullptr;
}

// Compares addresses instead of casting the handle, so a technique handle, a handle from another
// effect or null all give null.
const Effect::Parameter* Effect::Find(EffectHandle handle) const
{
    for (const Parameter& parameter : parameters_)
        if (handle == &parameter)
            return &parameter;
    return nullptr;
}

// Reuses the const search and removes const only from the result.
Effect::Parameter* Effect::Find(EffectHandle handle)
{
    return const_cast<Parameter*>(static_cast<const Effect*>(this)->Find(handle));
}

const Effect::Technique* Effect::FindTechnique(EffectHandle handle) const
{
    for (const Technique& technique : techniques_)
        if (handle == &technique)
            return &technique;
    return nullptr;
}

HRESULT Effect::GetParameterDesc(EffectHandle handle, EffectParameterDesc* desc) const
{
    const Parameter* parameter = Find(handle);
    if (!parameter || !desc)
        return ERR_INVALIDCALL;
    const EffectParameter& declared = parameter->declared;
    desc->Name = declared.name;
    desc->Semantic = declared.semantic;
    desc->Class = declared.kind;
    desc->Type = declared.type;
    // Object parameters report zero rows and columns, and their byte size is that of a pointer.
    desc->Rows = declared.kind == PC_OBJECT ? 0 : declared.rows;
    desc->Columns = declared.kind == PC_OBJECT ? 0 : declared.columns;
    desc->Elements = declared.elements;
    // Arrays count every element, and a non-array parameter (0 elements) counts as one. A 4x4
    // array of 3 gives 4*4*3*4 = 192 bytes; a 1x3 vector gives 12.
    desc->Bytes = declared.kind == PC_OBJECT ? uint32_t(sizeof(void*))
                                             : declared.rows * declared.columns * std::max(declared.elements, 1u) * 4;
    return S_OK;
}

EffectHandle Effect::GetTechnique(uint32_t index) const
{
    return index < techniques_.size() ? &techniques_[index] : nullptr;
}

EffectHandle Effect::GetTechniqueByName(const std::string& name) const
{
    for (const Technique& technique : techniques_)
        if (technique.declared->name == name)
            return &technique;
    return nullptr;
}

HRESULT Effect::GetTechniqueDesc(EffectHandle handle, EffectTechniqueDesc* desc) const
{
    const Technique* technique = FindTechnique(handle);
    if (!technique || !desc)
        return ERR_INVALIDCALL;
    desc->Name = technique->declared->name;
    desc->Passes = uint32_t(technique->passes.size());
    return S_OK;
}

HRESULT Effect::ValidateTechnique(EffectHandle handle) const
{
    const Technique* technique = FindTechnique(handle);
    return technique && technique->valid ? S_OK : E_FAIL;
}

// A null `after` starts the search at the first technique. With techniques [valid, invalid, valid]
// and `after` being the first, the result is the third. When none remain, the result is null with
// `S_OK`.
HRESULT Effect::FindNextValidTechnique(EffectHandle after, EffectHandle* next) const
{
    if (!next)
        return ERR_INVALIDCALL;
    *next = nullptr;
    size_t start = 0;
    if (after)
    {
        const Technique* technique = FindTechnique(after);
        if (!technique)
            return ERR_INVALIDCALL;
        // The pointer difference is the technique's index, and the search resumes one past it.
        start = size_t(technique - techniques_.data()) + 1;
    }
    for (size_t index = start; index < techniques_.size(); ++index)
        if (techniques_[index].valid)
        {
            *next = &techniques_[index];
            return S_OK;
        }
    return S_OK;
}

// Refused between `Begin` and `End`. Validity is not checked here, so an invalid technique can be
// made current.
HRESULT Effect::SetTechnique(EffectHandle handle)
{
    const Technique* technique = FindTechnique(handle);
    if (!technique || begun_)
        return ERR_INVALIDCALL;
    current_ = int32_t(technique - techniques_.data());
    return S_OK;
}

EffectHandle Effect::GetCurrentTechnique() const
{
    return current_ >= 0 ? &techniques_[size_t(current_)] : nullptr;
}

// Copies at most as many values as the parameter holds; any extra is dropped, and registers past
// `count` keep their values. Two values given to a 4-component vector set only x and y.
HRESULT Effect::SetFloatArray(EffectHandle handle, const float* values, uint32_t count)
{
    Parameter* parameter = Find(handle);
    if (!parameter || !values || parameter->declared.kind == PC_OBJECT)
        return ERR_INVALIDCALL;
    std::copy(values, values + std::min<size_t>(count, parameter->registers.size()), parameter->registers.begin());
    return S_OK;
}

HRESULT Effect::SetFloat(EffectHandle handle, float value)
{
    return SetFloatArray(handle, &value, 1);
}

HRESULT Effect::SetValue(EffectHandle handle, const void* data, uint32_t bytes)
{
    if (!data)
        return ERR_INVALIDCALL;
    // A byte count is read as whole floats, so 10 bytes gives 2 floats and the last 2 bytes are
    // ignored.
    std::vector<float> values(bytes / 4);
    // `memcpy` copies the bytes without requiring `data` to be float-aligned.
    std::memcpy(values.data(), data, values.size() * 4);
    return SetFloatArray(handle, values.data(), uint32_t(values.size()));
}

HRESULT Effect::SetVector(EffectHandle handle, const float vector[4])
{
    return SetFloatArray(handle, vector, 4);
}

// Clears the first element's registers, then writes each matrix entry. A `PC_MATRIX_COLUMNS`
// parameter keeps one column per register: `m[1][2]` lands at index 2*4+1 = 9. A row-major
// parameter puts it at 1*4+2 = 6.
HRESULT Effect::SetMatrix(EffectHandle handle, const Matrix& matrix)
{
    Parameter* parameter = Find(handle);
    if (!parameter || parameter->declared.kind == PC_OBJECT)
        return ERR_INVALIDCALL;
    const EffectParameter& declared = parameter->declared;
    std::vector<float>& registers = parameter->registers;
    // The clearing leaves unused components zero, such as the w of a 3-column row.
    std::fill(registers.begin(),
              registers.begin() + long(std::min<size_t>(registers.size(), declared.RegistersPerElement() * 4)), 0.0f);
    for (uint32_t row = 0; row < declared.rows; ++row)
        for (uint32_t column = 0; column < declared.columns; ++column)
        {
            const uint32_t reg = declared.kind == PC_MATRIX_COLUMNS ? column : row;
            const uint32_t component = declared.kind == PC_MATRIX_COLUMNS ? row : column;
            // Entries beyond the stored registers are dropped rather than written.
            if (reg * 4 + component < registers.size())
                registers[reg * 4 + component] = matrix.m[row][column];
        }
    return S_OK;
}

// The value is stored as a float, so integers above 2^24 lose precision: 16777217 is stored as
// 16777216.
HRESULT Effect::SetInt(EffectHandle handle, int32_t value)
{
    return SetFloat(handle, float(value));
}

HRESULT Effect::SetBool(EffectHandle handle, bool value)
{
    return SetFloat(handle, value ? 1.0f : 0.0f);
}

// Only texture object parameters are accepted; the parameters made for samplers are rejected.
// `textureChanged` lets `CommitChanges` reapply the samplers that read this texture.
HRESULT Effect::SetTexture(EffectHandle handle, Texture* texture)
{
    Parameter* parameter = Find(handle);
    if (!parameter || parameter->declared.kind != PC_OBJECT || parameter->sampler)
        return ERR_INVALIDCALL;
    if (texture)
        texture->AddRef();
    SafeRelease(parameter->texture);
    parameter->texture = texture;
    parameter->textureChanged = true;
    return S_OK;
}

// Zero-fills the output first, so asking for more values than are stored leaves trailing zeros.
HRESULT Effect::GetFloatArray(EffectHandle handle, float* values, uint32_t count) const
{
    const Parameter* parameter = Find(handle);
    if (!parameter || !values || parameter->declared.kind == PC_OBJECT)
        return ERR_INVALIDCALL;
    std::fill(values, values + count, 0.0f);
    std::copy(parameter->registers.begin(),
              parameter->registers.begin() + long(std::min<size_t>(count, parameter->registers.size())), values);
    return S_OK;
}

// The flags argument is not used. `Begin` needs a current technique and discards any states
// recorded earlier.
HRESULT Effect::Begin(uint32_t* passes, uint32_t)
{
    if (begun_ || current_ < 0)
        return ERR_INVALIDCALL;
    begun_ = true;
    saved_.clear();
    shadersSaved_ = false;
    if (passes)
        *passes = uint32_t(techniques_[size_t(current_)].passes.size());
    return S_OK;
}

// Searches linearly. It keeps one record per state, so `End` restores the value from before the
// first change.
bool Effect::IsSaved(Saved::Kind kind, uint32_t index, uint32_t type) const
{
    return std::any_of(saved_.begin(), saved_.end(),
                       [&](const Saved& s) { return s.kind == kind && s.index == index && s.type == type; });
}

void Effect::SaveAndSetRender(uint32_t state, uint32_t value)
{
    uint32_t old = 0;
    // If the device cannot report the current value, nothing is recorded and nothing is set.
    if (Failed(device_->GetRenderState(RenderState(state), &old)))
        return;
    if (!IsSaved(Saved::Render, state, 0))
        saved_.push_back(Saved{Saved::Render, state, 0, old, nullptr});
    device_->SetRenderState(RenderState(state), value);
}

void Effect::SaveAndSetStage(uint32_t stage, uint32_t type, uint32_t value)
{
    uint32_t old = 0;
    if (Failed(device_->GetTextureStageState(stage, TextureStageState(type), &old)))
        return;
    if (!IsSaved(Saved::Stage, stage, type))
        saved_.push_back(Saved{Saved::Stage, stage, type, old, nullptr});
    device_->SetTextureStageState(stage, TextureStageState(type), value);
}

void Effect::SaveAndSetSampler(uint32_t stage, uint32_t type, uint32_t value)
{
    uint32_t old = 0;
    if (Failed(device_->GetSamplerState(stage, SamplerState(type), &old)))
        return;
    if (!IsSaved(Saved::Sampler, stage, type))
        saved_.push_back(Saved{Saved::Sampler, stage, type, old, nullptr});
    device_->SetSamplerState(stage, SamplerState(type), value);
}

void Effect::SaveAndSetTexture(uint32_t stage, Texture* texture)
{
    // Stages at or past `kMaxStages` are ignored entirely.
    if (stage >= uint32_t(kMaxStages))
        return;
    if (!IsSaved(Saved::Texture, stage, 0))
    {
        // The earlier texture gains a reference that is held until `End` restores it, or until the
        // destructor releases it.
        Texture* old = device_->StageTexture(stage);
        if (old)
            old->AddRef();
        saved_.push_back(Saved{Saved::Texture, stage, 0, 0, old});
    }
    device_->SetTexture(stage, texture);
}

// Runs at most once between `Begin` and `End`, so it keeps the bindings from before the first
// pass. The getters add references, which `End` or the destructor releases.
void Effect::SaveShaders()
{
    if (shadersSaved_)
        return;
    shadersSaved_ = true;
    SafeRelease(savedVertex_);
    SafeRelease(savedPixel_);
    device_->GetVertexShader(&savedVertex_);
    device_->GetPixelShader(&savedPixel_);
}

// A value naming a parameter uses that parameter's first register, clamped into the unsigned
// range: 2.9 gives 2 and -1 gives 0. A parameter without registers gives 0.
uint32_t Effect::StateValueOf(const StateValue& value) const
{
    // A state may name a parameter: its first value, as a number.
    const EffectHandle named = GetParameterByName(value.text);
    if (const Parameter* parameter = Find(named); parameter && !parameter->registers.empty())
        return uint32_t(ToInteger(parameter->registers[0], 0.0, 4294967295.0));
    return 0;
}

// The stage comes from the caller: the assignment's index, or the sampler's register index in the
// shader.
void Effect::ApplySampler(const EffectSampler& sampler, uint32_t stage)
{
    for (const StateAssignment& state : sampler.states)
    {
        if (SameWord(state.name, "Texture"))
        {
            const Parameter* texture = Find(GetParameterByName(state.value.text));
            SaveAndSetTexture(stage, texture ? texture->texture : nullptr);
        }
        else if (const StateName* name = FindState(kSamplerStates, state.name))
            SaveAndSetSampler(stage, name->id, ReadValue(name->kind, state.value.text));
    }
}

// Shader assignments are skipped because `BeginPass` binds them. Other names are looked up in the
// render, stage and sampler tables, in that order.
void Effect::ApplyState(const StateAssignment& state)
{
    if (SameWord(state.name, "VertexShader") || SameWord(state.name, "PixelShader"))
        return;
    if (SameWord(state.name, "Texture"))
    {
        const Parameter* texture = Find(GetParameterByName(state.value.text));
        SaveAndSetTexture(state.index, texture ? texture->texture : nullptr);
        return;
    }
    if (SameWord(state.name, "Sampler"))
    {
        for (const EffectSampler& sampler : description_.samplers)
            if (sampler.name == state.value.text)
                ApplySampler(sampler, state.index);
        return;
    }
    // Value text naming a parameter takes that parameter's value instead of being parsed as a word
    // or number.
    const bool named = GetParameterByName(state.value.text) != nullptr;
    if (const StateName* render = FindState(kRenderStates, state.name))
    {
        uint32_t value = named ? StateValueOf(state.value) : ReadValue(render->kind, state.value.text);
        // Float-kind render states named by a parameter send the raw float's bits, so 100.5 stays
        // 100.5 instead of being truncated to 100.
        if (named && render->kind == ValueKind::Float)
            value = FloatBits(Find(GetParameterByName(state.value.text))->registers[0]);
        SaveAndSetRender(render->id, value);
    }
    else if (const StateName* stage = FindState(kStageStates, state.name))
        SaveAndSetStage(state.index, stage->id,
                        named ? StateValueOf(state.value) : ReadValue(stage->kind, state.value.text));
    else if (const StateName* sampler = FindState(kSamplerStates, state.name))
        SaveAndSetSampler(state.index, sampler->id,
                          named ? StateValueOf(state.value) : ReadValue(sampler->kind, state.value.text));
    else
        SDL_LogWarn(SDL_LOG_CATEGORY_RENDER, "Effect state %s is not supported", state.name.c_str());
}

// One pass may be active at a time. Shaders are bound before the states, and constants are
// uploaded last with every sampler applied in full.
HRESULT Effect::BeginPass(uint32_t pass)
{
    if (!begun_ || activePass_ >= 0 || pass >= techniques_[size_t(current_)].passes.size())
        return ERR_INVALIDCALL;
    activePass_ = int32_t(pass);
    const Pass& current = techniques_[size_t(current_)].passes[pass];
    if (current.setsVertex || current.setsPixel)
        SaveShaders();
    if (current.setsVertex)
        device_->SetVertexShader(current.vertex);
    if (current.setsPixel)
        device_->SetPixelShader(current.pixel);
    for (const StateAssignment& state : current.declared->states)
        ApplyState(state);
    UploadConstants(false);
    return S_OK;
}

// Only the first Texture assignment of the sampler is consulted.
bool Effect::SamplerTextureChanged(const EffectSampler& sampler) const
{
    for (const StateAssignment& state : sampler.states)
        if (SameWord(state.name, "Texture"))
            if (const Parameter* texture = Find(GetParameterByName(state.value.text)))
                return texture->textureChanged;
    return false;
}

// Each constant the compiled shader declares is matched to a parameter by name. The register count
// is capped by the parameter's size: a 4-register constant whose parameter holds 8 floats uploads
// 2 registers.
void Effect::UploadShaderConstants(const Shader& shader, bool changedSamplersOnly)
{
    const bool vertex = shader.Code().vertex;
    for (const ShaderConstant& constant : shader.Code().constants)
    {
        const Parameter* parameter = Find(GetParameterByName(constant.name));
        if (!parameter)
            continue;
        if (constant.set == REGSET_SAMPLER)
        {
            // A sampler constant reapplies the sampler's states at its register index: always from
            // `BeginPass`, and from `CommitChanges` only when its texture changed.
            if (parameter->sampler && (!changedSamplersOnly || SamplerTextureChanged(*parameter->sampler)))
                ApplySampler(*parameter->sampler, constant.registerIndex);
            continue;
        }
        const uint32_t count = std::min<uint32_t>(constant.registerCount, uint32_t(parameter->registers.size() / 4));
        if (constant.set == REGSET_FLOAT4)
        {
            if (vertex)
                device_->SetVertexShaderConstantF(constant.registerIndex, parameter->registers.data(), count);
            else
                device_->SetPixelShaderConstantF(constant.registerIndex, parameter->registers.data(), count);
            continue;
        }
        // Bools take one register an element, ints four components.
        std::vector<int32_t> values;
        for (uint32_t reg = 0; reg < count; ++reg)
        {
            if (constant.set == REGSET_BOOL)
                values.push_back(parameter->registers[reg * 4] != 0.0f);
            else
                for (int component = 0; component < 4; ++component)
                    values.push_back(
                        int32_t(ToInteger(parameter->registers[reg * 4 + component], -2147483648.0, 2147483647.0)));
        }
        if (constant.set == REGSET_BOOL)
            vertex ? device_->SetVertexShaderConstantB(constant.registerIndex, values.data(), count)
                   : device_->SetPixelShaderConstantB(constant.registerIndex, values.data(), count);
        else
            vertex ? device_->SetVertexShaderConstantI(constant.registerIndex, values.data(), count)
                   : device_->SetPixelShaderConstantI(constant.registerIndex, values.data(), count);
    }
}

// After uploading, every parameter's `textureChanged` is cleared, so a texture change triggers a
// sampler update only once.
void Effect::UploadConstants(bool changedSamplersOnly)
{
    const Pass& pass = techniques_[size_t(current_)].passes[size_t(activePass_)];
    for (const Shader* shader : {pass.vertex, pass.pixel})
        if (shader)
            UploadShaderConstants(*shader, changedSamplersOnly);
    for (Parameter& parameter : parameters_)
        parameter.textureChanged = false;
}

HRESULT Effect::CommitChanges()
{
    if (activePass_ < 0)
        return ERR_INVALIDCALL;
    // As D3DX: a sampler is set again only when its texture changed, so a texture the caller
    // bound to the sampler's stage inside the pass stays.
    UploadConstants(true);
    return S_OK;
}

// The pass's states stay applied until `End` restores them.
HRESULT Effect::EndPass()
{
    if (activePass_ < 0)
        return ERR_INVALIDCALL;
    activePass_ = -1;
    return S_OK;
}

// Refused unless `Begin` ran. Any active pass ends here as well.
HRESULT Effect::End()
{
    if (!begun_)
        return ERR_INVALIDCALL;
    begun_ = false;
    activePass_ = -1;
    // Later changes of one state were made over the first; undo in reverse order.
    for (auto saved = saved_.rbegin(); saved != saved_.rend(); ++saved)
    {
        switch (saved->kind)
        {
        case Saved::Render:
            device_->SetRenderState(RenderState(saved->index), saved->value);
            break;
        case Saved::Stage:
            device_->SetTextureStageState(saved->index, TextureStageState(saved->type), saved->value);
            break;
        case Saved::Sampler:
            device_->SetSamplerState(saved->index, SamplerState(saved->type), saved->value);
            break;
        case Saved::Texture:
            // The saved texture is bound again, and the reference taken when it was saved is
            // dropped.
            device_->SetTexture(saved->index, saved->texture);
            SafeRelease(saved->texture);
            break;
        }
    }
    saved_.clear();
    // Shaders are restored only if a pass bound some, and the references taken by `SaveShaders`
    // are dropped.
    if (shadersSaved_)
    {
        device_->SetVertexShader(savedVertex_);
        device_->SetPixelShader(savedPixel_);
        SafeRelease(savedVertex_);
        SafeRelease(savedPixel_);
        shadersSaved_ = false;
    }
    return S_OK;
}
} // namespace GPU

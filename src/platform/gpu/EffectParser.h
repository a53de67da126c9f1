#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace GPU
{
// Numbered as D3DX numbers them, so the display reads them as it would there.
enum RegisterSet : int32_t
{
    REGSET_BOOL = 0,
    REGSET_INT4 = 1,
    REGSET_FLOAT4 = 2,
    REGSET_SAMPLER = 3,
    REGSET_NONE = 4,
};

enum ParameterClass : uint32_t
{
    PC_SCALAR = 0,
    PC_VECTOR = 1,
    PC_MATRIX_ROWS = 2,
    PC_MATRIX_COLUMNS = 3,
    PC_OBJECT = 4,
    PC_STRUCT = 5,
};

enum ParameterType : uint32_t
{
    PT_VOID = 0,
    PT_BOOL = 1,
    PT_INT = 2,
    PT_FLOAT = 3,
    PT_STRING = 4,
    PT_TEXTURE = 5,
    PT_TEXTURE2D = 7,
    PT_TEXTURE3D = 8,
    PT_TEXTURECUBE = 9,
    PT_SAMPLER = 10,
    PT_SAMPLER2D = 12,
    PT_SAMPLER3D = 13,
    PT_SAMPLERCUBE = 14,
    PT_PIXELSHADER = 15,
    PT_VERTEXSHADER = 16,
};

// A global of the effect file as declared: numeric values in declaration order
// (rows first), registers as Direct3D 9 gives them.
struct EffectParameter
{
    std::string name, semantic;
    ParameterClass kind = PC_SCALAR;
    ParameterType type = PT_FLOAT;
    uint32_t rows = 1, columns = 1, elements = 0;
    bool rowMajor = false;
    // -1 unless the declaration names its register.
    int32_t explicitRegister = -1;
    std::vector<float> initial;
    // What glslang reads in its place.
    std::string declaration;

    // Float4 registers one element takes: a column-major matrix one per column.
    uint32_t RegistersPerElement() const { return kind == PC_MATRIX_COLUMNS ? columns : rows; }
    uint32_t RegisterCount() const { return RegistersPerElement() * (elements ? elements : 1); }
    // The initial values as the registers hold them, four floats a register.
    std::vector<float> InitialRegisters() const;
};

// A right-hand side of a state assignment: a shader compilation, a name in
// <> or (), or a plain expression.
struct StateValue
{
    std::string text;
    std::string profile, function;
    std::vector<std::string> arguments;
    bool IsCompile() const { return !profile.empty(); }
};

struct StateAssignment
{
    std::string name;
    uint32_t index = 0;
    StateValue value;
};

struct EffectPass
{
    std::string name;
    std::vector<StateAssignment> states;
};

struct EffectTechnique
{
    std::string name;
    std::vector<EffectPass> passes;
};

struct EffectSampler
{
    std::string name;
    ParameterType type = PT_SAMPLER2D;
    int32_t explicitRegister = -1;
    std::vector<StateAssignment> states;
    std::string declaration;
};

struct FunctionParameter
{
    std::string declaration;
    std::string type, name, semantic;
    bool isUniform = false, isOut = false;
};

struct EffectFunction
{
    std::string name, returnType, semantic;
    std::vector<FunctionParameter> parameters;
};

// "vertexfragment Name = compile_fragment vs_1_1 Function(arguments);"
struct EffectFragment
{
    std::string name;
    bool vertex = true;
    StateValue value;
};

// What glslang cannot read, taken out of an effect file. The globals are
// declared apart from the rest of the text, so that effects can be joined.
struct EffectDescription
{
    // The text without the globals, with the same line numbers.
    std::string hlsl;
    std::vector<EffectParameter> parameters;
    std::vector<EffectSampler> samplers;
    std::vector<EffectTechnique> techniques;
    std::vector<EffectFragment> fragments;
    std::vector<EffectFunction> functions;

    // The globals, then the text: what glslang compiles.
    std::string Source() const;
    // Several effects as one: each global and sampler once, the first declaration winning.
    static EffectDescription Merge(const std::vector<const EffectDescription*>& parts);
    const EffectFunction* FindFunction(const std::string& name) const;
    const EffectParameter* FindParameter(const std::string& name) const;
};

// Parses preprocessed effect text. False with a message naming the line when
// the text is not an effect file.
bool ParseEffect(const std::string& text, EffectDescription& description, std::string& error);

// Profile stage: true for vs_*, false for ps_*; false from IsShaderProfile for anything else.
bool IsShaderProfile(const std::string& profile);
bool IsVertexProfile(const std::string& profile);
} // namespace GPU

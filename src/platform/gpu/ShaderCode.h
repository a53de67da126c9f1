#pragma once

#include "platform/gpu/EffectParser.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace GPU
{
// One entry of a shader's constant table, as D3DX describes it; defaults are
// four floats per register in register order.
struct ShaderConstant
{
    std::string name;
    RegisterSet set = REGSET_FLOAT4;
    uint32_t registerIndex = 0, registerCount = 0;
    ParameterClass kind = PC_VECTOR;
    ParameterType type = PT_FLOAT;
    uint32_t rows = 1, columns = 4, elements = 0;
    std::vector<float> defaults;
};

// A GLSL uniform of the translated shader and the registers it mirrors.
struct ShaderUniform
{
    std::string name;
    RegisterSet set = REGSET_FLOAT4;
    uint32_t first = 0, count = 0;
};

// A compiled shader: GLSL 330 of one stage, what it reads and writes by
// semantic, and its constant table. Its bytes are what CreateVertexShader and
// CreatePixelShader take, and what the disk cache keeps.
struct ShaderCode
{
    bool vertex = true;
    std::string profile;
    std::string glsl;
    std::vector<std::string> inputs, outputs;
    std::vector<ShaderConstant> constants;
    std::vector<ShaderUniform> uniforms;

    bool Writes(const std::string& semantic) const;
    const ShaderConstant* FindConstant(const std::string& name) const;

    std::vector<uint8_t> Serialize() const;
    // False for anything that is not whole, well-formed code.
    bool Deserialize(const uint8_t* data, size_t size);
};
} // namespace GPU

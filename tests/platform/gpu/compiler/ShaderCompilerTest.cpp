/*
 * Tests ShaderCompiler on one sample effect. A helper reads the text and compiles one entry
 * function for a profile, turning any errors into a test failure. ExpectTable looks up each
 * expected constant by name and compares its register set, first register and count. The tests
 * cover register assignment for each stage, the GLSL declarations produced, errors for bad
 * entries, profiles and sources, arrays sized by a name, and serialization that reads back whole.
 */
#include "platform/gpu/ShaderCompiler.h"

#include <gtest/gtest.h>

using namespace GPU;

namespace
{
// g_Unused is never read, so no constant table lists it.
const char* const kCompiledEffect = R"(
float g_Unused;
float4x4 g_mWorldViewProjection;
float g_fScale = 2;
row_major float4x3 g_Bones[2];
float4x3 g_Columns;
float2 g_Offset : register(c30);
bool g_bFlag = true;
int g_Count;
sampler2D DiffuseSampler;
sampler2D Second : register(s2);
struct VS_OUT { float4 pos : POSITION; float2 uv : TEXCOORD0; float fog : FOG; };
VS_OUT VS(float4 pos : POSITION, int4 indices : BLENDINDICES, float2 uv : texcoord, uniform float amount)
{
    VS_OUT o;
    o.pos = mul(pos, g_mWorldViewProjection) * g_fScale + float4(mul(pos, g_Bones[indices.x]), 0) * amount
          + float4(mul(pos, g_Columns), 0);
    o.uv = uv + g_Offset;
    o.fog = g_Count;
    return o;
}
float4 PS(float2 uv : TEXCOORD0) : COLOR
{
    return g_bFlag ? tex2D(Second, uv) : tex2D(DiffuseSampler, uv);
}
)";

struct ConstantRow
{
    const char* name;
    RegisterSet set;
    uint32_t first, count;
};

// The size check catches extra constants, and lookups by name make the order of rows irrelevant.
void ExpectTable(const ShaderCode& code, const std::vector<ConstantRow>& rows)
{
    ASSERT_EQ(code.constants.size(), rows.size());
    for (const ConstantRow& row : rows)
    {
        const ShaderConstant* constant = code.FindConstant(row.name);
        ASSERT_NE(constant, nullptr) << row.name;
        EXPECT_EQ(constant->set, row.set) << row.name;
        EXPECT_EQ(constant->registerIndex, row.first) << row.name;
        EXPECT_EQ(constant->registerCount, row.count) << row.name;
    }
}

// text defaults to the sample effect, so most tests pass only an entry and a profile.
bool Compile(const ShaderEntry& entry, const char* profile, ShaderCode& code, const char* text = kCompiledEffect)
{
    ShaderCompiler compiler;
    EffectDescription effect;
    std::string errors;
    if (!compiler.ReadEffect(text, {}, nullptr, effect, errors) ||
        !compiler.Compile(effect, entry, profile, code, errors))
    {
        ADD_FAILURE() << errors;
        return false;
    }
    return true;
}
} // namespace

TEST(ShaderCompiler, VertexConstantTableHasDirect3D9Registers)
{
    ShaderCode code;
    // "0.5" is passed to the uniform amount parameter.
    ASSERT_TRUE(Compile({"VS", {"0.5"}}, "vs_2_0", code));
    // In the table below, g_Bones as row_major float4x3 takes 4 rows × 2 elements = 8 from c5, and
    // the column-major g_Columns takes one register per column, 3 from c13.
    EXPECT_TRUE(code.vertex);
    // Used globals in order of declaration from c0, a named register kept, the unused left out.
    ExpectTable(code, {{"g_mWorldViewProjection", REGSET_FLOAT4, 0, 4},
                       {"g_fScale", REGSET_FLOAT4, 4, 1},
                       {"g_Bones", REGSET_FLOAT4, 5, 8},
                       {"g_Columns", REGSET_FLOAT4, 13, 3},
                       {"g_Offset", REGSET_FLOAT4, 30, 1},
                       {"g_Count", REGSET_INT4, 0, 1}});
    const ShaderConstant* scale = code.FindConstant("g_fScale");
    // A scalar default fills a whole register, with zeros after the value.
    EXPECT_EQ(scale->defaults, (std::vector<float>{2, 0, 0, 0}));
    EXPECT_EQ(scale->kind, PC_SCALAR);
    EXPECT_EQ(code.FindConstant("g_Bones")->kind, PC_MATRIX_ROWS);
    // The lower-case texcoord comes back upper case with index 0.
    EXPECT_EQ(code.inputs, (std::vector<std::string>{"POSITION0", "BLENDINDICES0", "TEXCOORD0"}));
    EXPECT_TRUE(code.Writes("POSITION0"));
    EXPECT_TRUE(code.Writes("FOG0"));
    // The highest register used is c30, so the array holds 31.
    EXPECT_NE(code.glsl.find("uniform vec4 vs_c[31];"), std::string::npos) << code.glsl;
    // The int4 blend indices arrive as a vec4 attribute at location 2.
    EXPECT_NE(code.glsl.find("layout(location = 2) in vec4 a_BLENDINDICES0_f;"), std::string::npos) << code.glsl;
    EXPECT_NE(code.glsl.find("gl_Position"), std::string::npos) << "a returned POSITION is the builtin";
    EXPECT_NE(code.glsl.find("void zeph_main()"), std::string::npos);
}

TEST(ShaderCompiler, PixelConstantTableHasSamplerAndBoolRegisters)
{
    ShaderCode code;
    ASSERT_TRUE(Compile({"PS", {}}, "ps_2_0", code));
    EXPECT_FALSE(code.vertex);
    // Only the bool flag and the two samplers are read by PS; Second keeps its named s2.
    ExpectTable(
        code,
        {{"g_bFlag", REGSET_BOOL, 0, 1}, {"DiffuseSampler", REGSET_SAMPLER, 0, 1}, {"Second", REGSET_SAMPLER, 2, 1}});
    EXPECT_EQ(code.FindConstant("g_bFlag")->defaults[0], 1.0f);
    EXPECT_NE(code.glsl.find("ps_COLOR0"), std::string::npos) << code.glsl;
    EXPECT_NE(code.glsl.find("in vec4 v_TEXCOORD0;\n#define io_TEXCOORD0 v_TEXCOORD0.xy"), std::string::npos)
        << "stages meet as vec4 whatever width each declares: " << code.glsl;
}

TEST(ShaderCompiler, BadSourcesAndEntriesFailWithAMessage)
{
    ShaderCompiler compiler;
    EffectDescription effect;
    std::string errors;
    ASSERT_TRUE(compiler.ReadEffect(kCompiledEffect, {}, nullptr, effect, errors)) << errors;
    ShaderCode code;
    const struct
    {
        ShaderEntry entry;
        const char* profile;
    } cases[] = {
        {{"Missing", {}}, "vs_2_0"},
        {{"VS", {}}, "vs_2_0"},
        {{"PS", {}}, "xs_2_0"},
    };
    for (const auto& c : cases)
    {
        errors.clear();
        EXPECT_FALSE(compiler.Compile(effect, c.entry, c.profile, code, errors))
            << c.entry.function << " " << c.profile;
        EXPECT_FALSE(errors.empty());
    }
    errors.clear();
    // An undefined name and an unfinished function fail in ReadEffect, before any Compile.
    EXPECT_FALSE(compiler.ReadEffect("float4 f() { return oops; }\nfloat4 g(", {}, nullptr, effect, errors));
}

TEST(ShaderCompiler, ArraysSizedByANameOfTheTextCompile)
{
    const char* text = "static const int kCount = 3;\nfloat4 g_Array[kCount];\n"
                       "float4 PS(float2 uv : TEXCOORD0) : COLOR { return g_Array[2] * uv.x; }\n";
    ShaderCode code;
    ASSERT_TRUE(Compile({"PS", {}}, "ps_2_0", code, text));
    const ShaderConstant* array = code.FindConstant("g_Array");
    ASSERT_NE(array, nullptr);
    // kCount = 3 gives 3 float4 registers.
    EXPECT_EQ(array->registerCount, 3u);
}

TEST(ShaderCompiler, SerializedCodeReadsBackWhole)
{
    ShaderCode code, back;
    ASSERT_TRUE(Compile({"VS", {"1"}}, "vs_1_1", code));
    const std::vector<uint8_t> bytes = code.Serialize();
    ASSERT_TRUE(back.Deserialize(bytes.data(), bytes.size()));
    EXPECT_EQ(back.glsl, code.glsl);
    EXPECT_EQ(back.Serialize(), bytes);
    // Empty, 3 bytes, half, and one byte short must all be refused.
    for (size_t cut : {size_t(0), size_t(3), bytes.size() / 2, bytes.size() - 1})
        EXPECT_FALSE(back.Deserialize(bytes.data(), cut)) << cut;
}

/*
 * Tests ParseEffect on effect-file text. One sample file uses annotations, register bindings,
 * initializers, sampler states, shader objects, fragments and techniques, and its parameter,
 * sampler, technique, fragment and function tables are checked entry by entry. Another test checks
 * the HLSL left once effect syntax is cut out and the declarations Source() puts back. The last
 * tests cover declarations that span lines and parse errors that report their line.
 */
#include "platform/gpu/EffectParser.h"

#include <gtest/gtest.h>

using namespace GPU;

namespace
{
// The raw string starts with a newline, so each declaration sits on the line number the parser
// counts for it; the static float, the string and both samplers stay out of the parameter table.
const char* const kParsedEffect = R"(
float4x4 g_mWorldViewProjection : WORLDVIEWPROJECTION;
row_major float4x3 g_Bones[2] : register(c20);
float g_fScale < string UIName = "Scale"; > = 0.5;
float4 g_cTint = { 1, -0.5, 0.25, 1e1 };
static float kHalf = 0.5;
bool g_bFlag = true;
texture g_tDiffuse : DIFFUSE;
sampler DiffuseSampler = sampler_state { Texture = <g_tDiffuse>; MinFilter = Linear; AddressU = Wrap; };
sampler CubeSampler : register(s3);
string g_Name = "skip me";
struct VS_OUT { float4 pos : POSITION; float2 uv : TEXCOORD0; };
VS_OUT VS(float4 pos : POSITION, uniform int bones, out float fog : FOG) { VS_OUT o = (VS_OUT)0; o.pos = pos; fog = 1; return o; }
float4 PS(float2 uv : TEXCOORD0) : COLOR { return tex2D(DiffuseSampler, uv) * texCUBE(CubeSampler, uv.xyy); }
VertexShader g_vs = compile vs_1_1 VS(2);
vertexfragment VS_frag = compile_fragment vs_2_0 VS(1);
technique Main < string Group = "x"; >
{
    pass P0 { ZEnable = true; AlphaBlendEnable = FALSE; VertexShader = (g_vs); PixelShader = compile ps_2_0 PS(); }
    pass { Texture[1] = <g_tDiffuse>; CullMode = None; PixelShader = asm { ps_1_1 tex t0 mov r0, t0 }; }
}
technique Second { pass One { VertexShader = NULL; } }
)";
} // namespace

TEST(EffectParser, TablesOfAnEffectFile)
{
    EffectDescription effect;
    std::string error;
    ASSERT_TRUE(ParseEffect(kParsedEffect, effect, error)) << error;

    struct ParameterRow
    {
        const char* name;
        ParameterClass kind;
        ParameterType type;
        uint32_t rows, columns, elements, registers;
        int32_t explicitRegister;
        std::vector<float> initial;
    };
    // Expected parameters in declaration order. g_Bones as row_major float4x3 takes one register
    // per row, 4 × 2 elements = 8; the column-major 4x4 takes 4; -1 means no register was named;
    // 1e1 reads as 10 and true as 1.
    const ParameterRow rows[] = {
        {"g_mWorldViewProjection", PC_MATRIX_COLUMNS, PT_FLOAT, 4, 4, 0, 4, -1, {}},
        {"g_Bones", PC_MATRIX_ROWS, PT_FLOAT, 4, 3, 2, 8, 20, {}},
        {"g_fScale", PC_SCALAR, PT_FLOAT, 1, 1, 0, 1, -1, {0.5f}},
        {"g_cTint", PC_VECTOR, PT_FLOAT, 1, 4, 0, 1, -1, {1.0f, -0.5f, 0.25f, 10.0f}},
        {"g_bFlag", PC_SCALAR, PT_BOOL, 1, 1, 0, 1, -1, {1.0f}},
        {"g_tDiffuse", PC_OBJECT, PT_TEXTURE, 1, 1, 0, 1, -1, {}},
    };
    // The size check runs first so the loop below never indexes past the parsed table.
    ASSERT_EQ(effect.parameters.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i)
    {
        const EffectParameter& p = effect.parameters[i];
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(p.name, rows[i].name);
        EXPECT_EQ(p.kind, rows[i].kind);
        EXPECT_EQ(p.type, rows[i].type);
        EXPECT_EQ(p.rows, rows[i].rows);
        EXPECT_EQ(p.columns, rows[i].columns);
        EXPECT_EQ(p.elements, rows[i].elements);
        EXPECT_EQ(p.RegisterCount(), rows[i].registers);
        EXPECT_EQ(p.explicitRegister, rows[i].explicitRegister);
        EXPECT_EQ(p.initial, rows[i].initial);
    }
    EXPECT_EQ(effect.parameters[0].semantic, "WORLDVIEWPROJECTION");

    ASSERT_EQ(effect.samplers.size(), 2u);
    EXPECT_EQ(effect.samplers[0].name, "DiffuseSampler");
    // A sampler declared with plain `sampler` gets its type from how the text reads it: tex2D
    // gives a 2D sampler and texCUBE a cube sampler.
    EXPECT_EQ(effect.samplers[0].type, PT_SAMPLER2D) << "a bare sampler read with tex2D";
    // Texture, MinFilter and AddressU in source order; the angle-bracketed reference keeps only
    // the name inside.
    ASSERT_EQ(effect.samplers[0].states.size(), 3u);
    EXPECT_EQ(effect.samplers[0].states[0].name, "Texture");
    EXPECT_EQ(effect.samplers[0].states[0].value.text, "g_tDiffuse");
    EXPECT_EQ(effect.samplers[1].type, PT_SAMPLERCUBE) << "a bare sampler read with texCUBE";
    EXPECT_EQ(effect.samplers[1].explicitRegister, 3);

    ASSERT_EQ(effect.techniques.size(), 2u);
    const EffectTechnique& main = effect.techniques[0];
    EXPECT_EQ(main.name, "Main");
    ASSERT_EQ(main.passes.size(), 2u);
    EXPECT_EQ(main.passes[0].name, "P0");
    // An unnamed pass gets an empty name rather than failing to parse.
    EXPECT_EQ(main.passes[1].name, "");
    // Four states in P0: ZEnable, AlphaBlendEnable, VertexShader and PixelShader, so index 2 is
    // the VertexShader set from (g_vs).
    ASSERT_EQ(main.passes[0].states.size(), 4u);
    EXPECT_EQ(main.passes[0].states[0].value.text, "true");
    const StateValue& vs = main.passes[0].states[2].value;
    EXPECT_EQ(vs.profile, "vs_1_1") << "a shader object resolves to its compilation";
    EXPECT_EQ(vs.function, "VS");
    EXPECT_EQ(vs.arguments, std::vector<std::string>{"2"});
    EXPECT_EQ(main.passes[0].states[3].value.profile, "ps_2_0");
    EXPECT_EQ(main.passes[1].states[0].name, "Texture");
    // The bracketed number in Texture[1] is kept as the state's index.
    EXPECT_EQ(main.passes[1].states[0].index, 1u);
    // An asm block is kept only as the marker text asm, without its instructions.
    EXPECT_EQ(main.passes[1].states[2].value.text, "asm");
    EXPECT_EQ(effect.techniques[1].passes[0].states[0].value.text, "NULL");

    // Only the compile_fragment declaration counts as a fragment; the VertexShader variable g_vs
    // is not one.
    ASSERT_EQ(effect.fragments.size(), 1u);
    EXPECT_EQ(effect.fragments[0].name, "VS_frag");
    EXPECT_TRUE(effect.fragments[0].vertex);
    EXPECT_EQ(effect.fragments[0].value.profile, "vs_2_0");

    const EffectFunction* function = effect.FindFunction("VS");
    ASSERT_NE(function, nullptr);
    // pos, the uniform bones and the out fog, in order, with their qualifiers recorded.
    ASSERT_EQ(function->parameters.size(), 3u);
    EXPECT_EQ(function->parameters[0].semantic, "POSITION");
    EXPECT_TRUE(function->parameters[1].isUniform);
    EXPECT_TRUE(function->parameters[2].isOut);
    EXPECT_EQ(effect.FindFunction("PS")->semantic, "COLOR");
}

TEST(EffectParser, StrippedTextKeepsLinesAndDropsEffectSyntax)
{
    EffectDescription effect;
    std::string error;
    ASSERT_TRUE(ParseEffect(kParsedEffect, effect, error)) << error;
    const std::string& hlsl = effect.hlsl;
    // The stripped text has as many newlines as the input, so line numbers in compiler messages
    // still point into the effect file.
    EXPECT_EQ(std::count(hlsl.begin(), hlsl.end(), '\n'),
              std::count(kParsedEffect, kParsedEffect + strlen(kParsedEffect), '\n'));
    // Each of these is effect-only syntax or an initializer and must be gone from the text passed
    // on.
    for (const char* gone : {"technique", "sampler_state", "texture g_tDiffuse", "compile", "UIName", "string g_Name",
                             "g_fScale =", "asm"})
        EXPECT_EQ(hlsl.find(gone), std::string::npos) << gone;
    // Static variables and structs are plain HLSL and stay in place.
    for (const char* kept : {"static float kHalf = 0.5;", "struct VS_OUT"})
        EXPECT_NE(hlsl.find(kept), std::string::npos) << kept;
    // Source() adds the globals back as bare declarations: samplers with the type found from use,
    // and the bool in a cbuffer of its own named after it.
    const std::string source = effect.Source();
    for (const char* declared : {"row_major float4x3 g_Bones[2];", "cbuffer zb_g_bFlag { bool g_bFlag; }",
                                 "sampler2D DiffuseSampler;", "samplerCUBE CubeSampler;"})
        EXPECT_NE(source.find(declared), std::string::npos) << declared;
}

TEST(EffectParser, DeclarationsOverSeveralLinesKeepTheLineCount)
{
    // row_major ends its own line, and both array bounds are split over lines; g_b is sized by a
    // name rather than a number.
    const std::string text = "row_major\nfloat4x4 g_m;\nfloat4 g_a[\n2\n];\nfloat4 g_b[kCount\n];\n";
    EffectDescription effect;
    std::string error;
    ASSERT_TRUE(ParseEffect(text, effect, error)) << error;
    EXPECT_EQ(std::count(effect.hlsl.begin(), effect.hlsl.end(), '\n'), std::count(text.begin(), text.end(), '\n'));
    const std::string source = effect.Source();
    // Globals are joined on the first line of Source(), with the newlines inside each declaration
    // turned into spaces.
    EXPECT_EQ(source.substr(0, source.find('\n')), "row_major float4x4 g_m;float4 g_a[ 2 ];") << "one line of globals";
    // An array sized by a name stays where it was in the stripped text, its newline turned into a
    // space.
    EXPECT_NE(effect.hlsl.find("float4 g_b[kCount ];"), std::string::npos) << "kept in place, on its line";
}

TEST(EffectParser, BrokenFilesFailWithTheirLine)
{
    const struct
    {
        const char* text;
        const char* message;
    } cases[] = {
        {"technique T { pass P { ZEnable = true } }", "line 1"},
        {"float4 a;\ntechnique T { pass P { ZEnable = true;", "line 2"},
        {"float4 f(float a { return a; }", "line 1"},
        {"sampler s = sampler_state { Texture = <t>; ", "line 1"},
        {"technique { pass { VertexShader = compile vs_2_0 ; } }", "line 1"},
        {"}", "line 1"},
    };
    for (const auto& c : cases)
    {
        EffectDescription effect;
        std::string error;
        EXPECT_FALSE(ParseEffect(c.text, effect, error)) << c.text;
        // The message must name the line where parsing stopped.
        EXPECT_NE(error.find(c.message), std::string::npos) << c.text << ": " << error;
    }
}

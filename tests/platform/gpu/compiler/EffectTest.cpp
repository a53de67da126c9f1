/*
 * Tests Effect objects made by Effect::Create on a NullDeviceHolder device. The fixture builds one
 * effect whose first technique names a function the text does not define; creation still succeeds,
 * the error is reported and the next technique becomes current. Tests check technique validation,
 * parameter lookup and parameter values, then run Begin, BeginPass, EndPass and End to check that
 * passes push render, texture stage and sampler states, shaders and constants to the device, and
 * that End puts back the earlier states. Calls out of order and creations that fail are covered
 * too.
 */
#include "platform/gpu/Effect.h"
#include "../NullDeviceHolder.h"
#include "platform/gpu/Shader.h"

#include <gtest/gtest.h>

using namespace GPU;

namespace
{
// Five parameters, the sampler among them; Broken calls MissingPS, which the text never defines;
// AlphaRef reads its value from g_Ref instead of a literal.
const char* const kEffect = R"(
float4 g_cConstColor : CONSTCOLOR = { 1, 0.5, 0.25, 1 };
float4x4 g_mWorldViewProjection;
float g_Ref = 128;
texture g_tDiffuse;
sampler Diffuse = sampler_state { Texture = <g_tDiffuse>; MinFilter = Linear; AddressU = Clamp; };
float4 VS(float4 p : POSITION) : POSITION { return mul(p, g_mWorldViewProjection); }
float4 PS() : COLOR { return g_cConstColor; }
float4 TexturedPS(float2 uv : TEXCOORD0) : COLOR { return tex2D(Diffuse, uv) * g_cConstColor; }
technique Broken { pass P0 { PixelShader = compile ps_2_0 MissingPS(); } }
technique Picking
{
    pass P0
    {
        VertexShader = compile vs_1_1 VS();
        PixelShader = compile ps_2_0 PS();
        ZEnable = false;
        CullMode = None;
        AlphaRef = <g_Ref>;
        FogEnable = false;
    }
    pass P1
    {
        PixelShader = compile ps_2_0 TexturedPS();
        ZEnable = true;
        AlphaBlendEnable = TRUE;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;
        ColorOp[1] = Modulate;
    }
}
)";
} // namespace

class EffectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(device, nullptr);
        std::string errors;
        // Create succeeds while at least one technique compiles, and it still writes the failing
        // technique's message into errors.
        ASSERT_EQ(Effect::Create(device, compiler, kEffect, {}, nullptr, &effect, &errors), S_OK) << errors;
        EXPECT_NE(errors.find("MissingPS"), std::string::npos) << "the broken technique is reported: " << errors;
    }
    void TearDown() override
    {
        // Create may have failed in SetUp, leaving effect null.
        if (effect)
            effect->Release();
    }

    uint32_t Render(RenderState state)
    {
        // Starting at 0 means a failed GetRenderState reads as 0 rather than as garbage.
        uint32_t value = 0;
        device->GetRenderState(state, &value);
        return value;
    }

    ShaderCompiler compiler;
    // Declared before device, which is initialized from it.
    NullDeviceHolder null;
    Device* device = null.device;
    Effect* effect = nullptr;
};

TEST_F(EffectTest, FirstValidTechniqueIsCurrentAndParametersAreListed)
{
    EffectTechniqueDesc technique;
    // Broken fails to compile, so Picking is the first valid technique and becomes current.
    ASSERT_EQ(effect->GetTechniqueDesc(effect->GetCurrentTechnique(), &technique), S_OK);
    EXPECT_EQ(technique.Name, "Picking");
    EXPECT_EQ(technique.Passes, 2u);
    EXPECT_EQ(effect->ValidateTechnique(effect->GetTechniqueByName("Broken")), E_FAIL);
    EffectHandle next = nullptr;
    // Nothing valid follows Picking, so the call succeeds and sets next to null.
    EXPECT_EQ(effect->FindNextValidTechnique(effect->GetTechniqueByName("Picking"), &next), S_OK);
    EXPECT_EQ(next, nullptr);

    EXPECT_EQ(effect->GetDesc().Parameters, 5u);
    // Semantics match without regard to case: constcolor finds CONSTCOLOR.
    EXPECT_EQ(effect->GetParameterBySemantic("constcolor"), effect->GetParameterByName("g_cConstColor"));
    EffectParameterDesc desc;
    ASSERT_EQ(effect->GetParameterDesc(effect->GetParameterByName("g_mWorldViewProjection"), &desc), S_OK);
    EXPECT_EQ(desc.Class, PC_MATRIX_COLUMNS);
    // 4 × 4 floats of 4 bytes = 64.
    EXPECT_EQ(desc.Bytes, 64u);
    ASSERT_EQ(effect->GetParameterDesc(effect->GetParameterByName("Diffuse"), &desc), S_OK);
    EXPECT_EQ(desc.Type, PT_SAMPLER2D);
    float color[4];
    ASSERT_EQ(effect->GetFloatArray(effect->GetParameterByName("g_cConstColor"), color, 4), S_OK);
    // Component 1 of the initializer { 1, 0.5, 0.25, 1 }.
    EXPECT_EQ(color[1], 0.5f) << "initial value";
}

TEST_F(EffectTest, PassesSetStatesShadersAndConstantsAndEndPutsThemBack)
{
    // Set before Begin, so these are the values End must restore.
    device->SetRenderState(RS_ZENABLE, 1);
    device->SetRenderState(RS_CULLMODE, CULL_CCW);
    device->SetRenderState(RS_SRCBLEND, BLEND_ONE);
    const float color[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    ASSERT_EQ(effect->SetVector(effect->GetParameterByName("g_cConstColor"), color), S_OK);
    Matrix m;
    // m.m[i][j] = i * 4 + j, so m.m[2][1] = 9.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m.m[i][j] = float(i * 4 + j);
    ASSERT_EQ(effect->SetMatrix(effect->GetParameterByName("g_mWorldViewProjection"), m), S_OK);

    uint32_t passes = 0;
    ASSERT_EQ(effect->Begin(&passes, 0), S_OK);
    ASSERT_EQ(passes, 2u);
    ASSERT_EQ(effect->BeginPass(0), S_OK);
    EXPECT_EQ(Render(RS_ZENABLE), 0u);
    EXPECT_EQ(Render(RS_CULLMODE), uint32_t(CULL_NONE));
    // 128 comes from g_Ref through AlphaRef = <g_Ref>.
    EXPECT_EQ(Render(RS_ALPHAREF), 128u) << "a state read from a parameter";
    ASSERT_NE(device->VertexShaderSet(), nullptr);
    ASSERT_NE(device->PixelShaderSet(), nullptr);
    const ShaderConstant* wvp = device->VertexShaderSet()->Code().FindConstant("g_mWorldViewProjection");
    ASSERT_NE(wvp, nullptr);
    // Vertex stage floats, starting at the matrix's first register.
    const float* registers = device->Registers(true).floats + wvp->registerIndex * 4;
    // A column-major matrix goes up by columns: register 1 holds column 1.
    EXPECT_EQ(registers[4 + 2], m.m[2][1]);
    const ShaderConstant* constColor = device->PixelShaderSet()->Code().FindConstant("g_cConstColor");
    ASSERT_NE(constColor, nullptr);
    // Component 1 of the pixel register is 1 from SetVector, not the initializer's 0.5.
    EXPECT_EQ(device->Registers(false).floats[constColor->registerIndex * 4 + 1], 1.0f);
    EXPECT_EQ(effect->EndPass(), S_OK);

    // P1 sets only a pixel shader and states.
    ASSERT_EQ(effect->BeginPass(1), S_OK);
    EXPECT_EQ(Render(RS_ZENABLE), 1u);
    EXPECT_EQ(Render(RS_SRCBLEND), uint32_t(BLEND_SRCALPHA));
    uint32_t op = 0;
    device->GetTextureStageState(1, TSS_COLOROP, &op);
    EXPECT_EQ(op, uint32_t(TOP_MODULATE));
    uint32_t filter = 0;
    // Diffuse names no register, so its MinFilter lands on sampler stage 0.
    device->GetSamplerState(0, SAMP_MINFILTER, &filter);
    EXPECT_EQ(filter, uint32_t(TEXF_LINEAR)) << "the sampler's states reach its register's stage";
    EXPECT_EQ(effect->EndPass(), S_OK);
    ASSERT_EQ(effect->End(), S_OK);

    // Back to the values from before Begin: ZEnable 1, cull CCW and SrcBlend ONE;
    // AlphaBlendEnable, which P1 turned on, reads 0 again.
    EXPECT_EQ(Render(RS_ZENABLE), 1u);
    EXPECT_EQ(Render(RS_CULLMODE), uint32_t(CULL_CCW));
    EXPECT_EQ(Render(RS_SRCBLEND), uint32_t(BLEND_ONE));
    EXPECT_EQ(Render(RS_ALPHABLENDENABLE), 0u);
    device->GetTextureStageState(1, TSS_COLOROP, &op);
    EXPECT_NE(op, uint32_t(TOP_MODULATE));
    device->GetSamplerState(0, SAMP_MINFILTER, &filter);
    EXPECT_NE(filter, uint32_t(TEXF_LINEAR));
    // No shaders were bound before Begin, so End leaves none bound.
    EXPECT_EQ(device->VertexShaderSet(), nullptr);
    EXPECT_EQ(device->PixelShaderSet(), nullptr);
}

TEST_F(EffectTest, CallsOutOfOrderAreRefused)
{
    // BeginPass and End are refused before Begin.
    EXPECT_EQ(effect->BeginPass(0), ERR_INVALIDCALL);
    EXPECT_EQ(effect->End(), ERR_INVALIDCALL);
    ASSERT_EQ(effect->Begin(nullptr, 0), S_OK);
    // A second Begin before End is refused.
    EXPECT_EQ(effect->Begin(nullptr, 0), ERR_INVALIDCALL);
    // Picking has passes 0 and 1 only.
    EXPECT_EQ(effect->BeginPass(2), ERR_INVALIDCALL);
    // The technique cannot change between Begin and End.
    EXPECT_EQ(effect->SetTechnique(effect->GetTechnique(0)), ERR_INVALIDCALL);
    EXPECT_EQ(effect->End(), S_OK);
    EXPECT_EQ(effect->SetFloat(nullptr, 1.0f), ERR_INVALIDCALL);
    // g_Ref is a float, so a texture cannot be set on it.
    EXPECT_EQ(effect->SetTexture(effect->GetParameterByName("g_Ref"), nullptr), ERR_INVALIDCALL);
}

// The parser leaves g_Array's size as the name kCount, so the effect sizes the parameter from the
// compiled shader's registers, 3 float4 here.
TEST(EffectCreation, ArraysSizedByNamesTakeTheirShadersRegisters)
{
    NullDeviceHolder null;
    ShaderCompiler compiler;
    Effect* effect = nullptr;
    std::string errors;
    ASSERT_EQ(Effect::Create(null.device, compiler,
                             "static const int kCount = 3;\nfloat4 g_Array[kCount];\n"
                             "float4 PS(float2 uv : TEXCOORD0) : COLOR { return g_Array[2] * uv.x; }\n"
                             "technique T { pass { PixelShader = compile ps_2_0 PS(); } }\n",
                             {}, nullptr, &effect, &errors),
              S_OK)
        << errors;
    std::vector<float> values(12);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = float(i);
    // 12 floats fill the 3 registers exactly.
    ASSERT_EQ(effect->SetFloatArray(effect->GetParameterByName("g_Array"), values.data(), 12), S_OK);
    ASSERT_EQ(effect->Begin(nullptr, 0), S_OK);
    ASSERT_EQ(effect->BeginPass(0), S_OK);
    const ShaderConstant* array = null.device->PixelShaderSet()->Code().FindConstant("g_Array");
    ASSERT_NE(array, nullptr);
    // Element 2's last component is values[11] = 11, at register index + 2, component 3.
    EXPECT_EQ(null.device->Registers(false).floats[(array->registerIndex + 2) * 4 + 3], 11.0f) << "the third element";
    effect->EndPass();
    effect->End();
    effect->Release();
}

TEST(EffectCreation, AnEffectWithoutValidTechniqueFails)
{
    NullDeviceHolder null;
    Device* device = null.device;
    ShaderCompiler compiler;
    Effect* effect = nullptr;
    std::string errors;
    // The only technique calls an undefined function, so there is no valid technique, Create
    // fails, and the out pointer stays null.
    EXPECT_EQ(Effect::Create(device, compiler, "technique T { pass { PixelShader = compile ps_2_0 Nowhere(); } }", {},
                             nullptr, &effect, &errors),
              E_FAIL);
    EXPECT_EQ(effect, nullptr);
    EXPECT_NE(errors.find("Nowhere"), std::string::npos) << errors;
    // Text that ends inside a pass fails at parsing.
    EXPECT_EQ(Effect::Create(device, compiler, "technique T { pass { ", {}, nullptr, &effect, &errors), E_FAIL);
}

/*
 * Compiles small effects into vertex and pixel shaders and checks that drawing with them follows
 * Direct3D 9 rules: how matrix constants are laid out in registers, the alpha test and fog after
 * the pixel shader, vertex capture through ProcessVertices, pairing a lone shader with
 * fixed-function stages, and matching stages by semantic. Each test builds shaders with Make,
 * binds them, and reads back one centre pixel through DrawFullScreen. ToArgb turns the expected
 * float colour into the same packed form, and results may differ by at most one per channel to
 * allow for rounding. Shaders are unbound before they are released.
 */
#include "../GLDeviceFixture.h"

#include "platform/gpu/GLDevice.h"
#include "platform/gpu/Shader.h"
#include "platform/gpu/ShaderCompiler.h"

using namespace GPU;

namespace
{
// Three floats, 12 bytes, which is the layout FVF_XYZ describes. Draws and stream sources use
// sizeof(XyzVertex) as the stride.
struct XyzVertex
{
    float x, y, z;
};

// Two triangles over the whole target, in clip space.
const XyzVertex kFullScreen[6] = {{-1, -1, 0.5f}, {1, -1, 0.5f}, {-1, 1, 0.5f},
                                  {-1, 1, 0.5f},  {1, -1, 0.5f}, {1, 1, 0.5f}};
} // namespace

class ShaderDrawTest : public GLDeviceTest
{
protected:
    // Reads the effect, then compiles one entry point for the given profile. If either step fails,
    // the compiler's error text is reported and nullptr is returned. The shader's kind comes from
    // code.vertex, not from the profile string. A failed create is only an EXPECT, so the result
    // can still be nullptr. The caller owns the returned shader and must Release it.
    Shader* Make(const char* text, const ShaderEntry& entry, const char* profile)
    {
        ShaderCompiler compiler;
        EffectDescription effect;
        std::string errors;
        ShaderCode code;
        // The || short-circuits, so Compile runs only after ReadEffect succeeds, and errors holds
        // the text from whichever step failed.
        if (!compiler.ReadEffect(text, {}, nullptr, effect, errors) || !compiler.Compile(effect, entry, profile, code, errors))
        {
            ADD_FAILURE() << errors;
            return nullptr;
        }
        const std::vector<uint8_t> bytes = code.Serialize();
        Shader* shader = nullptr;
        const HRESULT result = code.vertex ? device->CreateVertexShader(bytes.data(), bytes.size(), &shader)
                                           : device->CreatePixelShader(bytes.data(), bytes.size(), &shader);
        EXPECT_EQ(result, S_OK);
        return shader;
    }

    // Clears to opaque black, draws the two triangles, and returns only the centre pixel. A
    // fragment that is discarded, or a draw that fails, therefore reads 0xFF000000.
    uint32_t DrawFullScreen()
    {
        device->Clear(0, nullptr, CLEAR_TARGET, 0xFF000000, 1.0f, 0);
        device->SetFVF(FVF_XYZ);
        EXPECT_EQ(device->DrawPrimitiveUP(PT_TRIANGLELIST, 2, kFullScreen, sizeof(XyzVertex)), S_OK);
        // The read-back is row-major, so index y * kSize + x with x = y = kSize / 2 is the centre,
        // well inside both triangles.
        return ReadBackBuffer()[kSize / 2 * kSize + kSize / 2];
    }

    // Clamps each channel to [0, 1] and rounds v * 255 to the nearest integer. For example 0.5
    // gives lround(127.5) = 128 and 0.25 gives lround(63.75) = 64. c is RGBA, while Argb takes
    // alpha first.
    static uint32_t ToArgb(const float c[4])
    {
        const auto byte = [](float v) { return int(std::lround(std::min(1.0f, std::max(0.0f, v)) * 255.0f)); };
        return Argb(byte(c[3]), byte(c[0]), byte(c[1]), byte(c[2]));
    }
};

// mul(v, M) with Direct3D 9's uploads: a column-major matrix by columns, row_major by rows.
TEST_F(ShaderDrawTest, MatrixProductsMatchDirect3D9RegisterLayouts)
{
    const char* text = R"(
float4x4 g_M;
float4x3 g_N;
row_major float4x3 g_R;
float4 g_v;
struct O { float4 pos : POSITION; float4 a : TEXCOORD0; float4 b : TEXCOORD1; float4 c : TEXCOORD2; };
O VS(float4 p : POSITION) { O o; o.pos = p; o.a = mul(g_v, g_M); o.b = float4(mul(g_v, g_N), 1); o.c = float4(mul(g_v, g_R), 1); return o; }
float4 PS(float4 a : TEXCOORD0, float4 b : TEXCOORD1, float4 c : TEXCOORD2, uniform int which) : COLOR
{ return which == 0 ? a : which == 1 ? b : c; }
)";
    float m[4][4], n[4][3], r[4][3];
    const float v[4] = {0.9f, 0.5f, 0.25f, 1.0f};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
        {
            // m[i][j] = 0.005 * (4i + j). With v = (0.9, 0.5, 0.25, 1), column 0 of mul(v, M) is
            // 0.005 * (0 + 2 + 2 + 12) = 0.08, which ToArgb gives as 20.
            m[i][j] = 0.02f * float(i * 4 + j) / 4.0f;
            if (j < 3)
                n[i][j] = 0.25f - 0.015f * float(i * 3 + j), r[i][j] = 0.01f * float((i * 5 + j * 3) % 11);
        }
    Shader* vs = Make(text, {"VS", {}}, "vs_2_0");
    ASSERT_NE(vs, nullptr);
    const ShaderCode& code = vs->Code();
    const ShaderConstant *cm = code.FindConstant("g_M"), *cn = code.FindConstant("g_N"), *cr = code.FindConstant("g_R"),
                         *cv = code.FindConstant("g_v");
    ASSERT_TRUE(cm && cn && cr && cv);
    // A zeroed copy of the constant file. Only the first 64 registers are uploaded below, so each
    // constant's registerIndex, plus its rows, must stay under 64.
    std::vector<float> registers(256 * 4, 0.0f);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
        {
            // Column-major g_M keeps column j in register base + j, with row i as component i.
            registers[(cm->registerIndex + j) * 4 + i] = m[i][j];
            if (j < 3)
            {
                registers[(cn->registerIndex + j) * 4 + i] = n[i][j];
                // row_major g_R instead keeps row i in register base + i, with column j as
                // component j. The same numbers in the other layout would give a different
                // product.
                registers[(cr->registerIndex + i) * 4 + j] = r[i][j];
            }
        }
    std::copy(v, v + 4, &registers[cv->registerIndex * 4]);
    // One upload of all 64 registers, so the register indexes the compiler chose need no separate
    // calls.
    ASSERT_EQ(device->SetVertexShaderConstantF(0, registers.data(), 64), S_OK);
    device->SetVertexShader(vs);
    float expected[3][4] = {};
    // The reference products on the CPU, the same sum over i of v[i] * X[i][j] that mul(v, X)
    // computes.
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
        {
            expected[0][j] += v[i] * m[i][j];
            if (j < 3)
                expected[1][j] += v[i] * n[i][j], expected[2][j] += v[i] * r[i][j];
        }
    // The shader widens each float3 product with w = 1, so the expected alpha is 1 as well.
    expected[1][3] = expected[2][3] = 1.0f;
    for (int which = 0; which < 3; ++which)
    {
        // The entry's argument sets the uniform `which`, so each value compiles a separate pixel
        // shader that returns one of the three products.
        Shader* ps = Make(text, {"PS", {std::to_string(which)}}, "ps_2_0");
        ASSERT_NE(ps, nullptr);
        device->SetPixelShader(ps);
        const uint32_t got = DrawFullScreen();
        EXPECT_LE(Difference(got, ToArgb(expected[which])), 1)
            << "product " << which << ": " << std::hex << got << " for " << ToArgb(expected[which]);
        device->SetPixelShader(nullptr);
        ps->Release();
    }
    device->SetVertexShader(nullptr);
    vs->Release();
}

namespace
{
const char* const kColorEffect = R"(
float4 g_Color;
float4 g_Scale;
struct O { float4 pos : POSITION; float fog : FOG; };
O VS(float4 p : POSITION) { O o; o.pos = float4(p.xy * g_Scale.xy, p.z, 1); o.fog = g_Scale.z; return o; }
float4 PS() : COLOR { return g_Color; }
)";
} // namespace

// What Direct3D 9 does after a pixel shader: the alpha test, then fog from the vertex shader's FOG.
TEST_F(ShaderDrawTest, AlphaTestAndFogFollowThePixelShader)
{
    Shader* vs = Make(kColorEffect, {"VS", {}}, "vs_2_0");
    Shader* ps = Make(kColorEffect, {"PS", {}}, "ps_2_0");
    ASSERT_TRUE(vs && ps);
    device->SetVertexShader(vs);
    device->SetPixelShader(ps);
    // The scale keeps positions as they are and writes 0.25 to FOG. g_Scale.w is never read.
    // Colour alpha 0.5 becomes 128 through ToArgb.
    const float scale[4] = {1.0f, 1.0f, 0.25f, 0.0f}, color[4] = {1.0f, 0.5f, 0.0f, 0.5f};
    device->SetVertexShaderConstantF(vs->Code().FindConstant("g_Scale")->registerIndex, scale, 1);
    device->SetPixelShaderConstantF(ps->Code().FindConstant("g_Color")->registerIndex, color, 1);
    struct Case
    {
        const char* name;
        uint32_t alphaTest, alphaFunc, alphaRef, fog;
        uint32_t expected;
    };
    // Alpha 0.5 is 128 of 255; fog 0.25 keeps a quarter of the colour over the fog colour 0x0000FF.
    const Case cases[] = {
        {"no test, no fog", 0, CMP_ALWAYS, 0, 0, Argb(128, 255, 128, 0)},
        {"passes greater than 100", 1, CMP_GREATER, 100, 0, Argb(128, 255, 128, 0)},
        {"fails greater than 200", 1, CMP_GREATER, 200, 0, 0xFF000000},
        {"fails equal to 127", 1, CMP_EQUAL, 127, 0, 0xFF000000},
        {"passes equal to 128", 1, CMP_EQUAL, 128, 0, Argb(128, 255, 128, 0)},
        {"fog", 0, CMP_ALWAYS, 0, 1, Argb(128, 64, 32, 191)},
    };
    // Fog colour 0x0000FF. The fog case's expected colour is 0.25 * (255, 128, 0) + 0.75 * (0, 0,
    // 255), which rounds to (64, 32, 191).
    device->SetRenderState(RS_FOGCOLOR, 0xFF0000FF);
    for (const Case& c : cases)
    {
        device->SetRenderState(RS_ALPHATESTENABLE, c.alphaTest);
        device->SetRenderState(RS_ALPHAFUNC, c.alphaFunc);
        device->SetRenderState(RS_ALPHAREF, c.alphaRef);
        device->SetRenderState(RS_FOGENABLE, c.fog);
        // Alpha is forced to 0xFF on both sides, so only the colour is compared. A failed alpha
        // test leaves the cleared black.
        EXPECT_LE(Difference(DrawFullScreen() | 0xFF000000u, c.expected | 0xFF000000u), 1) << c.name;
    }
    // The six cases need four programs: test off without fog, GREATER, EQUAL, and fog. Changing
    // only the reference value or the enable does not add a program.
    EXPECT_EQ(static_cast<GLDevice*>(device)->ShaderProgramCount(), 4u) << "one program per alpha function and fog state";
    device->SetRenderState(RS_ALPHATESTENABLE, 0);
    device->SetRenderState(RS_FOGENABLE, 0);
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    vs->Release();
    ps->Release();
    // The render states are reset before the shaders go, so nothing builds a new program in
    // between.
    EXPECT_EQ(static_cast<GLDevice*>(device)->ShaderProgramCount(), 0u) << "released shaders take their programs";
}

// ProcessVertices keeps the shader's own positions, before the device's fix-ups.
TEST_F(ShaderDrawTest, ProcessVerticesCapturesTheShadersPositions)
{
    Shader* vs = Make(kColorEffect, {"VS", {}}, "vs_1_1");
    ASSERT_NE(vs, nullptr);
    // x is doubled and y multiplied by -3, so captured values such as -2 or 3 lie outside clip
    // space. This shows the positions are not clipped or fixed up. Both factors are exact in
    // float, so EXPECT_EQ can compare exactly.
    const float scale[4] = {2.0f, -3.0f, 0.5f, 0.0f};
    device->SetVertexShaderConstantF(vs->Code().FindConstant("g_Scale")->registerIndex, scale, 1);
    VertexBuffer* source = nullptr;
    VertexBuffer* destination = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(sizeof kFullScreen, 0, FVF_XYZ, POOL_MANAGED, &source), S_OK);
    // FVF 0 with 16 bytes per vertex, so each destination slot takes the shader's four-component
    // position. There are 8 slots.
    ASSERT_EQ(device->CreateVertexBuffer(8 * 16, 0, 0, POOL_SYSTEMMEM, &destination), S_OK);
    void* data = nullptr;
    source->Lock(0, 0, &data, 0);
    std::memcpy(data, kFullScreen, sizeof kFullScreen);
    source->Unlock();
    device->SetFVF(FVF_XYZ);
    device->SetStreamSource(0, source, 0, sizeof(XyzVertex));
    // With no vertex shader bound, the call is refused.
    EXPECT_EQ(device->ProcessVertices(0, 0, 3, destination, 0), ERR_INVALIDCALL) << "no vertex shader";
    device->SetVertexShader(vs);
    // Source vertices 1 to 5 go to destination slots 2 to 6.
    ASSERT_EQ(device->ProcessVertices(1, 2, 5, destination, 0), S_OK);
    // 4 + 5 = 9 slots are needed but the buffer has 8, so the call is refused.
    EXPECT_EQ(device->ProcessVertices(0, 4, 5, destination, 0), ERR_INVALIDCALL) << "past the destination's end";
    destination->Lock(0, 0, &data, LOCK_READONLY);
    const float* positions = static_cast<const float*>(data);
    for (int i = 0; i < 5; ++i)
    {
        const XyzVertex& v = kFullScreen[1 + i];
        // Destination slot 2 + i holds source vertex 1 + i, four floats apart.
        const float* p = positions + (2 + i) * 4;
        EXPECT_EQ(p[0], v.x * 2.0f) << i;
        EXPECT_EQ(p[1], v.y * -3.0f) << i;
        EXPECT_EQ(p[2], v.z) << i;
        EXPECT_EQ(p[3], 1.0f) << i;
    }
    destination->Unlock();

    // An XYZ destination takes x, y and z of each, in its own stride.
    VertexBuffer* xyz = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(6 * 12, 0, FVF_XYZ, POOL_SYSTEMMEM, &xyz), S_OK);
    ASSERT_EQ(device->ProcessVertices(0, 0, 6, xyz, 0), S_OK);
    // Starting at slot 1, six vertices would need 7 slots of the buffer's 6.
    EXPECT_EQ(device->ProcessVertices(0, 1, 6, xyz, 0), ERR_INVALIDCALL);
    xyz->Lock(0, 0, &data, LOCK_READONLY);
    for (int i = 0; i < 6; ++i)
    {
        const float* p = static_cast<const float*>(data) + i * 3;
        EXPECT_EQ(p[0], kFullScreen[i].x * 2.0f) << i;
        EXPECT_EQ(p[2], kFullScreen[i].z) << i;
    }
    xyz->Unlock();
    xyz->Release();
    device->SetStreamSource(0, nullptr, 0, 0);
    device->SetVertexShader(nullptr);
    source->Release();
    destination->Release();
    vs->Release();
}

// A lone shader draws with the fixed-function pipeline's other half, joined by semantic.
TEST_F(ShaderDrawTest, ALoneShaderMeetsTheFixedFunctionPipeline)
{
    const char* text = R"(
float4 g_Color;
struct O { float4 pos : POSITION; float4 color : COLOR0; };
O VS(float4 p : POSITION) { O o; o.pos = p; o.color = g_Color; return o; }
float4 PS(float4 color : COLOR0, float2 uv : TEXCOORD0) : COLOR { return float4(color.r, uv.x, 0.25, 1); }
)";
    Shader* ps = Make(text, {"PS", {}}, "ps_2_0");
    ASSERT_NE(ps, nullptr);
    device->SetPixelShader(ps);
    device->Clear(0, nullptr, CLEAR_TARGET, 0xFF000000, 1.0f, 0);
    // Only a pixel shader is bound, so the quad goes through fixed-function vertex processing.
    // COLOR0 carries the diffuse 0x80 into red. TEXCOORD0's u, sampled at pixel centres (x + 0.5)
    // / kSize, becomes the green ramp, and the constant 0.25 gives blue 64.
    DrawScreenQuad(0, 0, kSize, kSize, 0xFF806040);
    ExpectImage(
        ReadBackBuffer(),
        [](uint32_t x, uint32_t) { return Argb(255, 0x80, int(std::lround((x + 0.5f) / kSize * 255.0f)), 64); }, 1,
        "fixed-function vertices into a pixel shader");
    device->SetPixelShader(nullptr);
    ps->Release();

    Shader* vs = Make(text, {"VS", {}}, "vs_2_0");
    ASSERT_NE(vs, nullptr);
    const float color[4] = {0.25f, 0.5f, 1.0f, 1.0f};
    device->SetVertexShaderConstantF(vs->Code().FindConstant("g_Color")->registerIndex, color, 1);
    device->SetVertexShader(vs);
    // Stage 0 passes the diffuse colour through unchanged. With the vertex shader bound, that is
    // its COLOR0, g_Color (0.25, 0.5, 1), which reads as (64, 128, 255).
    device->SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG2);
    device->SetTextureStageState(0, TSS_COLORARG2, TA_DIFFUSE);
    EXPECT_LE(Difference(DrawFullScreen(), Argb(255, 64, 128, 255)), 1) << "a vertex shader into fixed-function stages";
    device->SetVertexShader(nullptr);
    vs->Release();
}

// Direct3D 9 matches stages by semantic whatever the widths: a float4 output read as
// float2, and an input no output writes reading (0, 0, 0, 1).
TEST_F(ShaderDrawTest, StagesMeetBySemanticWhateverTheirWidths)
{
    const char* text = R"(
struct O { float4 pos : POSITION; float4 uv : TEXCOORD0; };
O VS(float4 p : POSITION) { O o; o.pos = p; o.uv = float4(0.25, 0.5, 0.75, 1); return o; }
float4 PS(float2 uv : TEXCOORD0, float4 unwritten : TEXCOORD3) : COLOR { return float4(uv, unwritten.x, unwritten.w); }
)";
    Shader* vs = Make(text, {"VS", {}}, "vs_2_0");
    Shader* ps = Make(text, {"PS", {}}, "ps_2_0");
    ASSERT_TRUE(vs && ps);
    device->SetVertexShader(vs);
    device->SetPixelShader(ps);
    // uv.xy = (0.25, 0.5) gives 64 and 128. TEXCOORD3, which nothing writes, reads (0, 0, 0, 1),
    // so blue is 0 and alpha is 255.
    EXPECT_LE(Difference(DrawFullScreen(), Argb(255, 64, 128, 0)), 1);
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    vs->Release();
    ps->Release();
}

/*
 * Draws built-in shader fragments from BuiltInShaderPool on the GL device. The read-back image is
 * compared with the fixed-function pipeline drawing the same vertices, or with a computed rule for
 * the error checkerboard and the depth-shadow sample. SetUp loads the pool and compiles a pixel
 * shader that outputs white. This lets vertex fragments be compared with fixed-function drawings
 * that select the diffuse colour. Each test draws with fixed function and reads the back buffer,
 * then links shaders, uploads constants through SetConstant in the layout Columns builds, and
 * draws again. Shaders are unbound before release, and TearDown does the same for whitePixel.
 */
#include "../BuiltInShaderPool.h"
#include "core/SYS/DiskFileSystem.h"
#include "platform/gpu/GLDeviceFixture.h"
#include "platform/gpu/Shader.h"

#include <filesystem>
#include <fstream>
#include <iterator>

using namespace GPU;

// The built-in fragments drawn on the GL device against the fixed-function
// pipeline doing the same work, and the error checkerboard against its rule.
class BuiltInShadersDrawTest : public GLDeviceTest
{
protected:
    void SetUp() override
    {
        GLDeviceTest::SetUp();
        // Load returns its error text; an empty string means every fragment loaded.
        ASSERT_EQ(pool.Load(), "");
        std::string errors;
        EffectDescription white;
        // The white effect is inline source with no macros and no include handler.
        ASSERT_TRUE(pool.compiler.ReadEffect("float4 White() : COLOR { return float4(1, 1, 1, 1); }", {}, nullptr,
                                             white, errors));
        ShaderCode code;
        ASSERT_TRUE(pool.compiler.Compile(white, {"White", {}}, "ps_2_0", code, errors)) << errors;
        whitePixel = Create(code);
    }
    void TearDown() override
    {
        // Unbinds before the release, so the device keeps no pointer to a freed shader.
        device->SetVertexShader(nullptr);
        device->SetPixelShader(nullptr);
        SafeRelease(whitePixel);
        GLDeviceTest::TearDown();
    }

    Shader* Create(const ShaderCode& code)
    {
        const std::vector<uint8_t> bytes = code.Serialize();
        Shader* shader = nullptr;
        // The shader kind follows code.vertex. A failed creation is recorded as a test failure,
        // and the shader stays null.
        EXPECT_EQ(code.vertex ? device->CreateVertexShader(bytes.data(), bytes.size(), &shader)
                              : device->CreatePixelShader(bytes.data(), bytes.size(), &shader),
                  S_OK);
        return shader;
    }

    Shader* LinkVertex(const std::vector<std::string>& names)
    {
        ShaderCode code;
        std::string errors;
        // Joins the named fragments, in the order given, into one vertex program.
        if (!pool.LinkVertex(names, code, errors))
        {
            ADD_FAILURE() << errors;
            return nullptr;
        }
        return Create(code);
    }

    // Registers of a constant as the global storage holds them: matrices by columns.
    static void SetConstant(Device* device, const Shader& shader, const char* name, const float* registers)
    {
        // A constant may be absent from the compiled code. It is then skipped silently, which lets
        // a test set more constants than a given fragment uses.
        const ShaderConstant* constant = shader.Code().FindConstant(name);
        if (!constant)
            return;
        if (shader.Code().vertex)
            device->SetVertexShaderConstantF(constant->registerIndex, registers, constant->registerCount);
        else
            device->SetPixelShaderConstantF(constant->registerIndex, registers, constant->registerCount);
    }

    // Register j receives column j. Bones pass 3 columns, giving 12 floats per bone in the array
    // constant.
    static std::vector<float> Columns(const Matrix& m, int columns)
    {
        std::vector<float> registers;
        for (int j = 0; j < columns; ++j)
            for (int i = 0; i < 4; ++i)
                registers.push_back(m.m[i][j]);
        return registers;
    }

    // Plain row-by-column product, r = a * b. Multiply(Bone(0), projection) applies the bone
    // first, matching translations stored in row 3.
    static Matrix Multiply(const Matrix& a, const Matrix& b)
    {
        Matrix r;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
            {
                r.m[i][j] = 0.0f;
                for (int k = 0; k < 4; ++k)
                    r.m[i][j] += a.m[i][k] * b.m[k][j];
            }
        return r;
    }

    // Gives each index its own scale, shear and translation, so a wrong bone index changes the
    // picture. For example, index 1 gives m00 0.8, m11 0.64, m01 0.1 and translation (-0.05, 0,
    // 0.1).
    static Matrix Bone(int index)
    {
        Matrix m = Matrix::Identity();
        const float scale = 0.7f + 0.1f * float(index);
        m.m[0][0] = scale;
        m.m[1][1] = scale * (index % 2 ? 0.8f : 1.1f);
        m.m[2][2] = 1.0f;
        m.m[0][1] = 0.1f * float(index);
        m.m[3][0] = 0.15f * float(index) - 0.2f;
        m.m[3][1] = -0.1f * float(index) + 0.1f;
        m.m[3][2] = 0.1f * float(index);
        return m;
    }

    BuiltInShaderPool pool;
    Shader* whitePixel = nullptr;
};

TEST_F(BuiltInShadersDrawTest, ErrorShadersDrawTheCheckerboard)
{
    Shader* vertex = LinkVertex({"VertexTransform_vs_1_1", "Error_vs_1_1_ps_2_0"});
    ShaderCode code;
    std::string errors;
    ASSERT_TRUE(pool.CompilePixel("Error_ps_2_0", code, errors)) << errors;
    Shader* pixel = Create(code);
    ASSERT_TRUE(vertex && pixel);
    // Both matrices are the identity, so the quad's clip-space vertices reach the screen
    // unchanged.
    const std::vector<float> identity = Columns(Matrix::Identity(), 4);
    SetConstant(device, *vertex, "g_mWorldViewProjection", identity.data());
    SetConstant(device, *vertex, "g_mWorldView", identity.data());
    const float viewport[4] = {float(kSize), float(kSize), 0.0f, 0.0f}, screen[4] = {0.5f, -0.5f, 0.5f, 0.5f};
    SetConstant(device, *pixel, "g_Viewport", viewport);
    SetConstant(device, *pixel, "g_TexcoordScreenTransform", screen);
    device->SetVertexShader(vertex);
    device->SetPixelShader(pixel);
    // Two triangles covering the whole clip square, so every pixel shows the pattern.
    const float quad[6][3] = {{-1, -1, 0.5f}, {1, -1, 0.5f}, {-1, 1, 0.5f}, {-1, 1, 0.5f}, {1, -1, 0.5f}, {1, 1, 0.5f}};
    device->Clear(0, nullptr, CLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device->SetFVF(FVF_XYZ);
    ASSERT_EQ(device->DrawPrimitiveUP(PT_TRIANGLELIST, 2, quad, sizeof quad[0]), S_OK);
    ExpectImage(
        ReadBackBuffer(),
        [](uint32_t x, uint32_t y) { return (x / 16 + y / 16) % 2 == 0 ? 0xFFFF0000u : 0xFF00FF00u; }, 0,
        "16-pixel squares, red at the top left");
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    vertex->Release();
    pixel->Release();
}

// Skinned triangles: the transform fragment for k bones against fixed-function indexed blending.
TEST_F(BuiltInShadersDrawTest, BoneTransformsMatchFixedFunctionBlending)
{
    // The index into this array is the number of bones the fragment blends.
    const char* const transforms[] = {"VertexTransform_vs_1_1", "VertexTransform_1Bone_vs_1_1",
                                      "VertexTransform_2Bones_vs_1_1", "VertexTransform_3Bones_vs_2_0",
                                      "VertexTransform_4Bones_vs_2_0"};
    Matrix projection = Matrix::Identity();
    // Only z is scaled and offset, so x and y match between the two paths.
    projection.m[2][2] = 0.5f;
    projection.m[3][2] = 0.25f;
    device->SetTransform(TS_PROJECTION, projection);
    device->SetTransform(TS_VIEW, Matrix::Identity());
    std::vector<float> bones;
    for (int index = 0; index < 4; ++index)
    {
        // Fixed-function world matrix i is bone i. The shader gets the same bones as 3 columns
        // each in one array.
        device->SetTransform(TS_WORLDMATRIX(uint32_t(index)), Bone(index));
        const std::vector<float> registers = Columns(Bone(index), 3);
        bones.insert(bones.end(), registers.begin(), registers.end());
    }
    // The fixed-function stage outputs the diffuse colour, to be compared with the white pixel
    // shader.
    device->SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG2);
    device->SetTextureStageState(0, TSS_COLORARG2, TA_DIFFUSE);
    for (int count = 0; count <= 4; ++count)
    {
        SCOPED_TRACE(transforms[count]);
        // Position, count - 1 weights, packed indices: nine vertices of three triangles.
        std::vector<float> vertices;
        // A vertex with count bones carries count - 1 weights; the blend derives the last weight.
        const int weights = count > 0 ? count - 1 : 0;
        for (int v = 0; v < 9; ++v)
        {
            const float angle = float(v) * 0.7f;
            // Nine points on a circle at 0.7-radian steps, with every third point pulled inward in
            // x or y.
            vertices.push_back(0.8f * std::cos(angle) * (v % 3 == 0 ? 0.3f : 1.0f));
            vertices.push_back(0.8f * std::sin(angle) * (v % 3 == 1 ? 0.5f : 1.0f));
            vertices.push_back(0.2f + 0.05f * float(v));
            float left = 1.0f;
            for (int w = 0; w < weights; ++w)
            {
                // Weights lie between 0.15 and 0.35.
                const float weight = 0.15f + 0.1f * float((v + w) % 3);
                vertices.push_back(weight);
                left -= weight;
            }
            if (count > 0)
            {
                uint32_t packed = 0;
                // Byte b holds bone index (v + b) % count. For example, count 3 and v 1 give bytes
                // 1, 2, 0, 1.
                for (int b = 0; b < 4; ++b)
                    packed |= uint32_t((v + b) % count) << (8 * b);
                float bits;
                // memcpy moves the index bytes into the float slot bit for bit, as UBYTE4 expects.
                std::memcpy(&bits, &packed, 4);
                vertices.push_back(bits);
            }
        }
        // The position codes XYZB1 to XYZB5 step by 2, so count bones select XYZB{count}. The last
        // beta carries the packed indices.
        const uint32_t fvf = count == 0 ? FVF_XYZ : (FVF_XYZB1 + 2u * uint32_t(count - 1)) | FVF_LASTBETA_UBYTE4;
        // One float each for position, weights and index slot. For example, count 3 gives 3 + 2 +
        // 1 = 6 floats, which is 24 bytes.
        const uint32_t stride = uint32_t(3 + weights + (count > 0 ? 1 : 0)) * 4;
        device->SetFVF(fvf);

        // The blend uses one matrix per weight plus the implied last one. Indexed blending is on
        // only when indices are present.
        device->SetRenderState(RS_VERTEXBLEND, uint32_t(weights));
        device->SetRenderState(RS_INDEXEDVERTEXBLENDENABLE, count > 0);
        device->Clear(0, nullptr, CLEAR_TARGET, 0xFF000000, 1.0f, 0);
        ASSERT_EQ(device->DrawPrimitiveUP(PT_TRIANGLELIST, 3, vertices.data(), stride), S_OK);
        const std::vector<uint32_t> fixed = ReadBackBuffer();

        Shader* vertex = LinkVertex({transforms[count], "Error_vs_1_1_ps_2_0"});
        ASSERT_NE(vertex, nullptr);
        // With no bones, fixed function uses world matrix 0, which is Bone(0), so the plain
        // transform gets that bone and its product with the projection.
        const std::vector<float> worldView = Columns(Bone(0), 4);
        const std::vector<float> worldViewProjection = Columns(Multiply(Bone(0), projection), 4);
        const std::vector<float> projectionRegisters = Columns(projection, 4);
        SetConstant(device, *vertex, "g_mWorldView", worldView.data());
        SetConstant(device, *vertex, "g_mWorldViewProjection", worldViewProjection.data());
        SetConstant(device, *vertex, "g_mProjection", projectionRegisters.data());
        SetConstant(device, *vertex, "g_mWorldViewMatrixArray", bones.data());
        device->SetVertexShader(vertex);
        device->SetPixelShader(whitePixel);
        device->Clear(0, nullptr, CLEAR_TARGET, 0xFF000000, 1.0f, 0);
        ASSERT_EQ(device->DrawPrimitiveUP(PT_TRIANGLELIST, 3, vertices.data(), stride), S_OK);
        device->SetVertexShader(nullptr);
        device->SetPixelShader(nullptr);
        vertex->Release();
        ExpectImage(ReadBackBuffer(), [&](uint32_t x, uint32_t y) { return fixed[y * kSize + x]; }, 0,
                    "shader against fixed function");
        // Requiring at least 20 white pixels keeps two blank images from passing as a match.
        EXPECT_GT(std::count(fixed.begin(), fixed.end(), 0xFFFFFFFFu), 20) << "the triangles cover pixels";
    }
}

TEST_F(BuiltInShadersDrawTest, ExponentialVertexFogMatchesFixedFunctionFog)
{
    device->SetTransform(TS_VIEW, Matrix::Identity());
    Matrix projection = Matrix::Identity();
    projection.m[2][2] = 0.25f;
    device->SetTransform(TS_PROJECTION, projection);
    device->SetTransform(TS_WORLD, Matrix::Identity());
    device->SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG2);
    device->SetTextureStageState(0, TSS_COLORARG2, TA_DIFFUSE);
    device->SetRenderState(RS_FOGENABLE, 1);
    device->SetRenderState(RS_FOGVERTEXMODE, FOG_EXP);
    device->SetRenderState(RS_FOGCOLOR, 0xFF2040C0);
    const float density = 0.6f;
    uint32_t densityBits;
    // Render states take 32-bit integers, so the float density is passed as its bits.
    std::memcpy(&densityBits, &density, 4);
    device->SetRenderState(RS_FOGDENSITY, densityBits);
    // A strip from near to far: depth 0.2 at the left edge to 3.8 at the right.
    const float strip[4][3] = {{-1, -1, 0.2f}, {-1, 1, 0.2f}, {1, -1, 3.8f}, {1, 1, 3.8f}};
    device->SetFVF(FVF_XYZ);
    device->Clear(0, nullptr, CLEAR_TARGET, 0xFF000000, 1.0f, 0);
    // The strip runs from depth 0.2 at the left edge to 3.8 at the right, so each column sees a
    // different fog amount.
    ASSERT_EQ(device->DrawPrimitiveUP(PT_TRIANGLESTRIP, 2, strip, sizeof strip[0]), S_OK);
    const std::vector<uint32_t> fixed = ReadBackBuffer();

    Shader* vertex = LinkVertex({"VertexTransform_vs_1_1", "VertexFogExp_vs_1_1", "Error_vs_1_1_ps_2_0"});
    ASSERT_NE(vertex, nullptr);
    const std::vector<float> identity = Columns(Matrix::Identity(), 4), wvp = Columns(projection, 4);
    // The first component carries the same density given to fixed-function fog.
    const float fog[4] = {density, 0.0f, 1.0f, 1.0f};
    SetConstant(device, *vertex, "g_mWorldView", identity.data());
    SetConstant(device, *vertex, "g_mWorldViewProjection", wvp.data());
    SetConstant(device, *vertex, "g_FogParameters", fog);
    device->SetVertexShader(vertex);
    device->SetPixelShader(whitePixel);
    device->Clear(0, nullptr, CLEAR_TARGET, 0xFF000000, 1.0f, 0);
    ASSERT_EQ(device->DrawPrimitiveUP(PT_TRIANGLESTRIP, 2, strip, sizeof strip[0]), S_OK);
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    vertex->Release();
    // A tolerance of 2 per channel allows for rounding differences between the two fog paths.
    ExpectImage(ReadBackBuffer(), [&](uint32_t x, uint32_t y) { return fixed[y * kSize + x]; }, 2,
                "fogged strip against fixed-function fog");
    // Column 1 and column 30 must differ by more than 60, so the comparison covers real fog
    // variation rather than a flat colour.
    EXPECT_GT(Difference(fixed[16 * kSize + 1], fixed[16 * kSize + 30]), 60) << "the fog changes along the strip";
}

namespace
{
// Returns the whole file as a string, or an empty string when it cannot be opened.
std::string ReadSample(const char* name)
{
    std::ifstream file(std::string(ZEPH_DATA) + "/Shaders/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}
} // namespace

// The sample "DepthShadow" effect: an occluder over the left half of the light's view
// writes its depth into a float target; the receiver behind it is lit only on the right.
TEST_F(BuiltInShadersDrawTest, DepthShadowMapAndItsReceiver)
{
    // Its includes are found beside it when the sample game's folder is the data folder.
    const std::filesystem::path saved = std::filesystem::current_path();
    // The sample's includes resolve against the working directory. Restore's destructor switches
    // back even when an ASSERT leaves the test early.
    std::filesystem::current_path(ZEPH_DATA);
    struct Restore
    {
        ~Restore() { std::filesystem::current_path(folder); }
        std::filesystem::path folder;
    } restore{saved};
    // Initialized after the directory change, so the file system starts from the sample data
    // folder.
    SYS::InitializeFileSystem();
    const struct
    {
        const char* name;
        std::vector<Macro> macros;
        uint32_t stage;
        // Lightness of pixel column x: 0 in shadow, 1 lit.
        float (*lightness)(uint32_t x);
    } cases[] = {
        {"hard shadows on stage 5", {}, 5, [](uint32_t x) { return x < 16 ? 0.0f : 1.0f; }},
        {"PCF on stage 3",
         {{"ENABLE_SHADOW_PCF", "1"}, {"SHADOW_SAMPLER_REGISTER", "3"}},
         3,
         [](uint32_t x) { return x < 15 ? 0.0f : x == 15 ? 0.5f : 1.0f; }},
    };
    Texture* map = nullptr;
    // A single-level 32-bit float render target the size of the back buffer, which receives the
    // occluder's depth.
    ASSERT_EQ(device->CreateTexture(kSize, kSize, 1, USAGE_RENDERTARGET, FMT_R32F, POOL_DEFAULT, &map), S_OK);
    Surface* mapSurface = nullptr;
    // The references taken by GetSurfaceLevel and GetBackBuffer are released after the loop.
    map->GetSurfaceLevel(0, &mapSurface);
    Surface* backBuffer = nullptr;
    device->GetBackBuffer(0, 0, &backBuffer);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EffectDescription effect;
        std::string errors;
        ASSERT_TRUE(pool.compiler.ReadEffect(ReadSample("DepthShadow.fx"), c.macros, &pool.include, effect, errors))
            << errors;
        const EffectDescription* transformSource = nullptr;
        // The transform fragment and the effect it belongs to, which Link needs as a pair.
        const EffectFragment* transform = pool.Find("VertexTransform_vs_1_1", &transformSource);
        ASSERT_NE(transform, nullptr);
        // Links the shared transform fragment ahead of the sample's vertex function into one
        // vs_1_1 shader.
        const auto link = [&](const char* function) {
            ShaderCode code;
            EXPECT_TRUE(pool.compiler.Link({{transformSource, {transform->value.function, transform->value.arguments}},
                                            {&effect, {function, {}}}},
                                           "vs_1_1", code, errors))
                << errors;
            return Create(code);
        };
        const auto compile = [&](const char* function) {
            ShaderCode code;
            EXPECT_TRUE(pool.compiler.Compile(effect, {function, {}}, "ps_2_0", code, errors)) << errors;
            return Create(code);
        };
        Shader* depthVertex = link("DepthShadowVS");
        Shader* depthPixel = compile("DepthShadowPS");
        Shader* receiverVertex = link("DepthShadowReceiverVS");
        Shader* receiverPixel = compile("DepthShadowReceiverPS");
        ASSERT_TRUE(depthVertex && depthPixel && receiverVertex && receiverPixel);
        // The shadow sampler's register must match the stage the map is bound to: 5 by default, or
        // 3 when the macro moves it.
        EXPECT_EQ(receiverPixel->Code().FindConstant("ShadowMap")->registerIndex, c.stage);

        // Light and camera share one clip space: every transform is the identity.
        const std::vector<float> identity = Columns(Matrix::Identity(), 4);
        for (Shader* shader : {depthVertex, receiverVertex, receiverPixel})
            for (const char* matrix : {"g_mWorldView", "g_mWorldViewProjection", "g_mViewToLightProj"})
                SetConstant(device, *shader, matrix, identity.data());
        const float bias[4] = {0.01f, 0, 0, 0}, size[4] = {float(kSize), float(kSize), 0, 0};
        const float ambient[4] = {0.2f, 0.2f, 0.2f, 1}, light[4] = {0.6f, 0.6f, 0.6f, 1}, direction[4] = {0, 0, 1, 0};
        SetConstant(device, *receiverPixel, "g_DepthBias", bias);
        SetConstant(device, *receiverPixel, "g_ShadowMapSize", size);
        SetConstant(device, *receiverPixel, "g_cLightAmbient", ambient);
        SetConstant(device, *receiverVertex, "g_cLightDirectional", light);
        SetConstant(device, *receiverVertex, "g_vLightDirection", direction);

        struct Vertex
        {
            float x, y, z, nx, ny, nz;
        };
        // The occluder at depth 0.3 spans x from -1 to 0. The receiver at 0.6 spans the whole view
        // behind it.
        const Vertex occluder[4] = {{-1, -1, 0.3f, 0, 0, -1}, {-1, 1, 0.3f, 0, 0, -1}, {0, -1, 0.3f, 0, 0, -1},
                                    {0, 1, 0.3f, 0, 0, -1}};
        const Vertex receiver[4] = {{-1, -1, 0.6f, 0, 0, -1}, {-1, 1, 0.6f, 0, 0, -1}, {1, -1, 0.6f, 0, 0, -1},
                                    {1, 1, 0.6f, 0, 0, -1}};
        device->SetFVF(FVF_XYZ | FVF_NORMAL);
        device->SetRenderTarget(0, mapSurface);
        // Cleared to white, so map texels the occluder does not cover hold the far value.
        device->Clear(0, nullptr, CLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0);
        device->SetVertexShader(depthVertex);
        device->SetPixelShader(depthPixel);
        ASSERT_EQ(device->DrawPrimitiveUP(PT_TRIANGLESTRIP, 2, occluder, sizeof(Vertex)), S_OK);

        device->SetRenderTarget(0, backBuffer);
        device->Clear(0, nullptr, CLEAR_TARGET, 0xFF000000, 1.0f, 0);
        // The map is bound at the stage the case expects, matching the shader's sampler register.
        device->SetTexture(c.stage, map);
        // Filtering taps past the map's edge read the edge.
        device->SetSamplerState(c.stage, SAMP_ADDRESSU, TADDRESS_CLAMP);
        device->SetSamplerState(c.stage, SAMP_ADDRESSV, TADDRESS_CLAMP);
        device->SetVertexShader(receiverVertex);
        device->SetPixelShader(receiverPixel);
        ASSERT_EQ(device->DrawPrimitiveUP(PT_TRIANGLESTRIP, 2, receiver, sizeof(Vertex)), S_OK);
        device->SetTexture(c.stage, nullptr);
        device->SetVertexShader(nullptr);
        device->SetPixelShader(nullptr);
        ExpectImage(
            ReadBackBuffer(),
            [&](uint32_t x, uint32_t) {
                // Ambient 0.2 plus light 0.6 scaled by lightness: shadow gives 51, lit gives 204,
                // and the PCF edge at 0.5 gives about 128.
                const int level = int(std::lround((0.2f + 0.6f * c.lightness(x)) * 255.0f));
                return Argb(255, level, level, level);
            },
            1, "shadowed on the left");
        // Shaders are created again for each case with its own macros, so they are released inside
        // the loop.
        for (Shader* shader : {depthVertex, depthPixel, receiverVertex, receiverPixel})
            shader->Release();
    }
    backBuffer->Release();
    mapSurface->Release();
    map->Release();
}

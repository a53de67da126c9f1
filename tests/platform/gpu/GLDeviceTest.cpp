/*
 * Checks the GL device against Direct3D's fixed-function rules, one feature per test. The features
 * include rasterisation and texel mapping, texture stage arithmetic, fog, vertex blending and
 * generated coordinates, lighting, render-target orientation and copies, texture formats, device
 * loss, culling and depth bias. Each test sets state on the fixture's fresh device, draws with
 * DrawScreenQuad or with DrawPrimitiveUP on its own vertex layout, reads the pixels back and
 * compares them with a reference computed on the CPU. Nothing restores state between draws inside
 * a test, so cases that share a test either redraw the whole target or clear it first.
 */
#include "platform/gpu/GLDevice.h"

#include "GLDeviceFixture.h"

using namespace GPU;

TEST_F(GLDeviceTest, PixelExactScreenQuadCoversExactlyItsPixels)
{
    device->Clear(0, nullptr, CLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device->SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG2);
    device->SetTextureStageState(0, TSS_COLORARG2, TA_DIFFUSE);
    // With a tolerance of zero, a half-pixel error in the device's pixel-centre handling would add
    // or drop a whole column or row at one edge of the 3..19 by 5..27 rectangle.
    DrawScreenQuad(3, 5, 19, 27, 0xFF20C040);
    ExpectImage(
        ReadBackBuffer(),
        [](uint32_t x, uint32_t y) { return x >= 3 && x < 19 && y >= 5 && y < 27 ? 0xFF20C040u : 0xFF000000u; }, 0,
        "quad coverage");
}

TEST_F(GLDeviceTest, TexelsMapOneToOneOntoPixelsWithPointFiltering)
{
    // Each channel is at most 31 * 8 = 248, so nothing clamps, and neighbouring texels differ by 8
    // in some channel, so sampling one texel off fails at a tolerance of zero.
    const auto pattern = [](uint32_t x, uint32_t y) { return Argb(255, x * 8, y * 8, (x ^ y) * 8); };
    Texture* texture = MakeTexture(kSize, kSize, pattern);
    device->SetTexture(0, texture);
    device->SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG1);
    DrawScreenQuad(0, 0, kSize, kSize, 0xFFFFFFFF);
    ExpectImage(ReadBackBuffer(), pattern, 0, "texel per pixel");
    device->SetTexture(0, nullptr);
    texture->Release();
}

namespace
{
// One row per operation. A null reference marks the blend-by-texture-alpha case, whose formula
// also needs the texel's alpha and is written out inline.
struct StageCase
{
    const char* name;
    uint32_t colorOp, colorArg1, colorArg2;
    // Reference of one channel from texture t, diffuse d and factor f (0..255).
    int (*reference)(int t, int d, int f);
};

// Rounded product scaled to 0..255: Modulate(128, 64) = (8192 + 127) / 255 = 32.
int Modulate(int a, int b)
{
    return (a * b + 127) / 255;
}
} // namespace

TEST_F(GLDeviceTest, StageOperationsMatchTheirFormulas)
{
    // Alpha and red both grow with x, so the blend case sees its weight change across the columns,
    // while blue is fixed at 200.
    const auto texel = [](uint32_t x, uint32_t y) { return Argb(int(x * 8), int(x * 8), int(y * 8), 200); };
    // Diffuse channels are 0x80, 0x60, 0x40 and factor channels 0x40, 0xC0, 0xFF. Adding them
    // overflows in blue, which exercises the min(255, ...) in the add reference.
    const uint32_t diffuse = 0xFF806040, factor = 0xFF40C0FF;
    const StageCase cases[] = {
        {"select texture", TOP_SELECTARG1, TA_TEXTURE, TA_DIFFUSE, [](int t, int, int) { return t; }},
        {"select diffuse", TOP_SELECTARG2, TA_TEXTURE, TA_DIFFUSE, [](int, int d, int) { return d; }},
        {"modulate", TOP_MODULATE, TA_TEXTURE, TA_DIFFUSE, [](int t, int d, int) { return Modulate(t, d); }},
        {"modulate 2x", TOP_MODULATE2X, TA_TEXTURE, TA_DIFFUSE,
         [](int t, int d, int) { return std::min(255, 2 * Modulate(t, d)); }},
        {"add", TOP_ADD, TA_TEXTURE, TA_DIFFUSE, [](int t, int d, int) { return std::min(255, t + d); }},
        {"factor", TOP_MODULATE, TA_TFACTOR, TA_CURRENT, [](int, int d, int f) { return Modulate(f, d); }},
        {"blend by texture alpha", TOP_BLENDTEXTUREALPHA, TA_TFACTOR, TA_DIFFUSE, nullptr},
    };
    Texture* texture = MakeTexture(kSize, kSize, texel);
    device->SetTexture(0, texture);
    // Set once for all cases. In stage 0, TA_CURRENT is the diffuse colour, which is why the
    // "factor" case's reference modulates f with d.
    device->SetRenderState(RS_TEXTUREFACTOR, factor);
    for (const StageCase& c : cases)
    {
        device->SetTextureStageState(0, TSS_COLOROP, c.colorOp);
        device->SetTextureStageState(0, TSS_COLORARG1, c.colorArg1);
        device->SetTextureStageState(0, TSS_COLORARG2, c.colorArg2);
        // Every case covers the whole target, so the previous case's pixels need no clear.
        DrawScreenQuad(0, 0, kSize, kSize, diffuse);
        ExpectImage(
            ReadBackBuffer(),
            [&](uint32_t x, uint32_t y)
            {
                const uint32_t t = texel(x, y);
                int channels[3];
                for (int i = 0; i < 3; ++i)
                {
                    // i = 0, 1, 2 gives shifts 16, 8, 0, that is red, green and blue, matching
                    // Argb's argument order below.
                    const int shift = 16 - 8 * i;
                    const int tc = Channel(t, shift), dc = Channel(diffuse, shift), fc = Channel(factor, shift);
                    if (c.reference)
                        channels[i] = c.reference(tc, dc, fc);
                    else
                    {
                        // Factor weighted by texture alpha, diffuse by its complement. At x = 16
                        // the alpha is 128/255, about 0.502, so red is 64 * 0.502 + 128 * 0.498,
                        // about 96.
                        const float alpha = float(Channel(t, 24)) / 255.0f;
                        channels[i] = int(std::lround(fc * alpha + dc * (1.0f - alpha)));
                    }
                }
                return Argb(255, channels[0], channels[1], channels[2]);
            },
            2, c.name);
    }
    device->SetTexture(0, nullptr);
    texture->Release();
}

TEST_F(GLDeviceTest, SecondStageWorksOnTheFirstStageResult)
{
    device->SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG1);
    device->SetTextureStageState(0, TSS_COLORARG1, TA_DIFFUSE);
    // Stage 1 adds the factor to stage 0's output: 0x40 + 0x10, 0x50 + 0x20, 0x60 + 0x30 gives
    // 0x507090. Without the chaining, the result would differ.
    device->SetTextureStageState(1, TSS_COLOROP, TOP_ADD);
    device->SetTextureStageState(1, TSS_COLORARG1, TA_CURRENT);
    device->SetTextureStageState(1, TSS_COLORARG2, TA_TFACTOR);
    device->SetRenderState(RS_TEXTUREFACTOR, 0xFF102030);
    DrawScreenQuad(0, 0, kSize, kSize, 0xFF405060);
    ExpectImage(
        ReadBackBuffer(), [](uint32_t, uint32_t) { return 0xFF507090u; }, 1, "two stages");
}

TEST_F(GLDeviceTest, AlphaTestKeepsPixelsThatPassTheReference)
{
    device->Clear(0, nullptr, CLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
    // Alpha is x * 8 + 4, so column 16 carries exactly 132, the reference, and passes
    // GREATEREQUAL, while column 15 carries 124 and keeps the blue clear colour. This makes the
    // comparison's boundary exact.
    const auto texel = [](uint32_t x, uint32_t) { return Argb(int(x * 8 + 4), 255, 255, 255); };
    Texture* texture = MakeTexture(kSize, kSize, texel);
    device->SetTexture(0, texture);
    device->SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG1);
    device->SetRenderState(RS_ALPHATESTENABLE, 1);
    device->SetRenderState(RS_ALPHAREF, 132);
    device->SetRenderState(RS_ALPHAFUNC, CMP_GREATEREQUAL);
    DrawScreenQuad(0, 0, kSize, kSize, 0xFFFFFFFF);
    ExpectImage(
        ReadBackBuffer(), [](uint32_t x, uint32_t) { return x * 8 + 4 >= 132 ? 0xFFFFFFFFu : 0xFF0000FFu; }, 0,
        "alpha test");
    device->SetTexture(0, nullptr);
    texture->Release();
}

TEST_F(GLDeviceTest, ViewportLimitsTheClear)
{
    device->Clear(0, nullptr, CLEAR_TARGET, 0xFF000000, 1.0f, 0);
    // X 8 and Y 4 with a size of 16 by 20 cover columns 8..23 and rows 4..23. A Clear with no
    // rectangles then changes only that area.
    device->SetViewport(Viewport{8, 4, 16, 20, 0.0f, 1.0f});
    device->Clear(0, nullptr, CLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
    ExpectImage(
        ReadBackBuffer(),
        [](uint32_t x, uint32_t y) { return x >= 8 && x < 24 && y >= 4 && y < 24 ? 0xFFFF0000u : 0xFF000000u; }, 0,
        "viewport clear");
}

namespace
{
// Untransformed position followed by diffuse, matching FVF_XYZ | FVF_DIFFUSE.
struct Vertex
{
    float x, y, z;
    uint32_t diffuse;
};

// Row-vector convention: the translation lives in the fourth row.
Matrix Translation(float x, float y, float z)
{
    Matrix m = Matrix::Identity();
    m.m[3][0] = x, m.m[3][1] = y, m.m[3][2] = z;
    return m;
}

// Left-handed orthographic projection of [-1, 1]^2 x [0, depth] onto the target.
Matrix Orthographic(float depth)
{
    // Only z is scaled, so x and y in [-1, 1] span the target and a depth of 5 maps to 0.5.
    Matrix m = Matrix::Identity();
    m.m[2][2] = 1.0f / depth;
    return m;
}
} // namespace

TEST_F(GLDeviceTest, VertexFogFollowsEachMode)
{
    struct FogCase
    {
        const char* name;
        uint32_t mode;
        float (*factor)(float distance);
    };
    const FogCase cases[] = {
        {"linear", FOG_LINEAR, [](float d) { return (8.0f - d) / (8.0f - 2.0f); }},
        {"exp", FOG_EXP, [](float d) { return std::exp(-d * 0.25f); }},
        {"exp2", FOG_EXP2, [](float d) { return std::exp(-(d * 0.25f) * (d * 0.25f)); }},
    };
    // The expected fog factors at this distance are (8 - 5) / 6 = 0.5 for linear, e^-1.25 ≈ 0.287
    // for exp and e^-1.5625 ≈ 0.210 for exp2.
    const float distance = 5.0f;
    const uint32_t color = 0xFFF08020, fogColor = 0xFF2040A0;
    device->SetTransform(TS_PROJECTION, Orthographic(10.0f));
    device->SetRenderState(RS_FOGENABLE, 1);
    device->SetRenderState(RS_FOGCOLOR, fogColor);
    const float start = 2.0f, end = 8.0f, density = 0.25f;
    // The float fog parameters pass through the 32-bit render-state interface as their bit
    // patterns, so they are copied with memcpy instead of converted.
    uint32_t bits;
    std::memcpy(&bits, &start, 4);
    device->SetRenderState(RS_FOGSTART, bits);
    std::memcpy(&bits, &end, 4);
    device->SetRenderState(RS_FOGEND, bits);
    std::memcpy(&bits, &density, 4);
    device->SetRenderState(RS_FOGDENSITY, bits);
    device->SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG2);
    device->SetTextureStageState(0, TSS_COLORARG2, TA_DIFFUSE);
    const Vertex quad[4] = {
        {-1, 1, distance, color}, {1, 1, distance, color}, {-1, -1, distance, color}, {1, -1, distance, color}};
    device->SetFVF(FVF_XYZ | FVF_DIFFUSE);
    for (const FogCase& c : cases)
    {
        // Each mode redraws the same full-target quad over the last result. Only the vertex fog
        // mode changes between cases.
        device->SetRenderState(RS_FOGVERTEXMODE, c.mode);
        ASSERT_EQ(device->DrawPrimitiveUP(PT_TRIANGLESTRIP, 2, quad, sizeof(Vertex)), S_OK);
        // f = 1 means no fog. For linear, f = 0.5, so red is 240 * 0.5 + 32 * 0.5 = 136.
        const float f = std::min(1.0f, std::max(0.0f, c.factor(distance)));
        const auto mix = [&](int shift)
        { return int(std::lround(Channel(color, shift) * f + Channel(fogColor, shift) * (1.0f - f))); };
        const uint32_t expected = Argb(255, mix(16), mix(8), mix(0));
        ExpectImage(
            ReadBackBuffer(), [&](uint32_t, uint32_t) { return expected; }, 2, c.name);
    }
}

TEST_F(GLDeviceTest, ScreenVerticesTakeFogFromSpecularAlpha)
{
    device->SetRenderState(RS_FOGENABLE, 1);
    device->SetRenderState(RS_FOGCOLOR, 0xFF000000);
    device->SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG2);
    device->SetTextureStageState(0, TSS_COLORARG2, TA_DIFFUSE);
    // Pre-transformed vertices carry their fog factor in the specular alpha: 0x40 / 255 of white
    // over black fog gives 0x40 in each channel.
    DrawScreenQuad(0, 0, kSize, kSize, 0xFFFFFFFF, 0x40000000);
    ExpectImage(
        ReadBackBuffer(), [](uint32_t, uint32_t) { return 0xFF404040u; }, 1, "specular-alpha fog");
}

TEST_F(GLDeviceTest, TwoWeightBlendingMixesTheWorldMatrices)
{
    struct BlendVertex
    {
        float x, y, z, weight;
        uint32_t diffuse;
    };
    // The quad covers [-1, 0] x [-1, 1]; the two matrices move it by +0.5 and by -0.25 in x.
    const float weight = 0.3f;
    const uint32_t color = 0xFF00FF00;
    const BlendVertex quad[4] = {{-1, 1, 0.5f, weight, color},
                                 {0, 1, 0.5f, weight, color},
                                 {-1, -1, 0.5f, weight, color},
                                 {0, -1, 0.5f, weight, color}};
    device->Clear(0, nullptr, CLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device->SetTransform(TS_WORLDMATRIX(0), Translation(0.5f, 0, 0));
    device->SetTransform(TS_WORLDMATRIX(1), Translation(-0.25f, 0, 0));
    // One blend weight per vertex: world matrix 0 takes the weight and matrix 1 takes the
    // remaining 1 - weight.
    device->SetRenderState(RS_VERTEXBLEND, 1);
    device->SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG2);
    device->SetTextureStageState(0, TSS_COLORARG2, TA_DIFFUSE);
    device->SetFVF(FVF_XYZB1 | FVF_DIFFUSE);
    ASSERT_EQ(device->DrawPrimitiveUP(PT_TRIANGLESTRIP, 2, quad, sizeof(BlendVertex)), S_OK);
    // Blended shift: 0.3 * 0.5 + 0.7 * -0.25 = -0.025, between two pixel centres.
    const float shift = weight * 0.5f + (1.0f - weight) * -0.25f;
    ExpectImage(
        ReadBackBuffer(),
        [&](uint32_t x, uint32_t)
        {
            // This reduces to 2x / kSize - 1, the NDC of Direct3D's integer pixel centre. Pixel 15
            // sits at -0.0625, left of the -0.025 edge, and pixel 16 sits at 0, right of it, so
            // exactly columns 0..15 are covered.
            const float ndc = (float(x) + 0.5f) / kSize * 2.0f - 1.0f - 1.0f / kSize;
            return ndc < shift ? color : 0xFF000000u;
        },
        0, "blended position");
}

TEST_F(GLDeviceTest, IndexedBlendingPicksTheMatricesNamedByTheVertex)
{
    struct IndexedVertex
    {
        float x, y, z, weight;
        uint8_t indices[4];
        uint32_t diffuse;
    };
    const uint32_t color = 0xFFFF00FF;
    // The weight is 1, so index 7 takes the whole weight and matrix 3, at weight 0, leaves no
    // trace. Picking matrices by position instead of index would move the quad elsewhere.
    const IndexedVertex quad[4] = {{-1, 1, 0.5f, 1.0f, {7, 3, 0, 0}, color},
                                   {0, 1, 0.5f, 1.0f, {7, 3, 0, 0}, color},
                                   {-1, -1, 0.5f, 1.0f, {7, 3, 0, 0}, color},
                                   {0, -1, 0.5f, 1.0f, {7, 3, 0, 0}, color}};
    device->Clear(0, nullptr, CLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device->SetTransform(TS_WORLDMATRIX(7), Translation(1.0f, 0, 0));
    device->SetTransform(TS_WORLDMATRIX(3), Translation(-5.0f, 0, 0));
    device->SetRenderState(RS_VERTEXBLEND, 1);
    device->SetRenderState(RS_INDEXEDVERTEXBLENDENABLE, 1);
    device->SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG2);
    device->SetTextureStageState(0, TSS_COLORARG2, TA_DIFFUSE);
    device->SetFVF(FVF_XYZB2 | FVF_LASTBETA_UBYTE4 | FVF_DIFFUSE);
    ASSERT_EQ(device->DrawPrimitiveUP(PT_TRIANGLESTRIP, 2, quad, sizeof(IndexedVertex)), S_OK);
    ExpectImage(
        ReadBackBuffer(), [&](uint32_t x, uint32_t) { return x >= kSize / 2 ? color : 0xFF000000u; }, 0,
        "matrix 7 moves the left half to the right");
}

TEST_F(GLDeviceTest, CameraSpaceNormalsGenerateTextureCoordinates)
{
    struct NormalVertex
    {
        float x, y, z, nx, ny, nz;
    };
    // A 2x2 texture; the transform maps a normal's x and y from [-1, 1] to [0, 1].
    const uint32_t texels[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    Texture* texture = MakeTexture(2, 2, [&](uint32_t x, uint32_t y) { return texels[y * 2 + x]; });
    Matrix transform = Matrix::Identity();
    // In row-vector form, u = 0.5 nx + 0.5 and v = -0.5 ny + 0.5. The left normal (0.6, 0.48)
    // gives (0.8, 0.26) and the right normal (-0.6, -0.48) gives (0.2, 0.74). The normals have
    // unit length (0.36 + 0.2304 + 0.4096 = 1).
    transform.m[0][0] = 0.5f, transform.m[1][1] = -0.5f, transform.m[3][0] = 0.5f, transform.m[3][1] = 0.5f;
    device->SetTransform(TS_TEXTURE0, transform);
    device->SetTextureStageState(0, TSS_TEXCOORDINDEX, TSS_TCI_CAMERASPACENORMAL);
    // Only u and v come out of the transform, matching the 2D texture.
    device->SetTextureStageState(0, TSS_TEXTURETRANSFORMFLAGS, TTFF_COUNT2);
    device->SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG1);
    device->SetTexture(0, texture);
    device->SetFVF(FVF_XYZ | FVF_NORMAL);
    // Left half faces up-right (texel 1, 0), right half down-left (texel 0, 1).
    const NormalVertex left[4] = {{-1, 1, 0.5f, 0.6f, 0.48f, 0.64f},
                                  {0, 1, 0.5f, 0.6f, 0.48f, 0.64f},
                                  {-1, -1, 0.5f, 0.6f, 0.48f, 0.64f},
                                  {0, -1, 0.5f, 0.6f, 0.48f, 0.64f}};
    const NormalVertex right[4] = {{0, 1, 0.5f, -0.6f, -0.48f, 0.64f},
                                   {1, 1, 0.5f, -0.6f, -0.48f, 0.64f},
                                   {0, -1, 0.5f, -0.6f, -0.48f, 0.64f},
                                   {1, -1, 0.5f, -0.6f, -0.48f, 0.64f}};
    device->DrawPrimitiveUP(PT_TRIANGLESTRIP, 2, left, sizeof(NormalVertex));
    device->DrawPrimitiveUP(PT_TRIANGLESTRIP, 2, right, sizeof(NormalVertex));
    ExpectImage(
        ReadBackBuffer(), [&](uint32_t x, uint32_t) { return x < kSize / 2 ? texels[1] : texels[2]; }, 0,
        "generated coordinates");
    device->SetTexture(0, nullptr);
    texture->Release();
}

TEST_F(GLDeviceTest, DirectionalLightShadesByTheNormal)
{
    struct NormalVertex
    {
        float x, y, z, nx, ny, nz;
    };
    Light light;
    light.Type = LIGHT_DIRECTIONAL;
    light.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    // The light travels along +z, so the surface is lit by the reverse direction (0, 0, -1). A
    // normal's z of -0.5 then gives the 0.5 in the comment below.
    light.Direction = {0.0f, 0.0f, 1.0f};
    Material material;
    material.Diffuse = {0.8f, 0.4f, 0.2f, 1.0f};
    material.Ambient = {1.0f, 1.0f, 1.0f, 1.0f};
    device->SetLight(0, light);
    device->LightEnable(0, true);
    device->SetMaterial(material);
    device->SetRenderState(RS_LIGHTING, 1);
    device->SetRenderState(RS_AMBIENT, 0xFF202020);
    device->SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG2);
    device->SetTextureStageState(0, TSS_COLORARG2, TA_DIFFUSE);
    device->SetFVF(FVF_XYZ | FVF_NORMAL);
    // Facing the light at 60 degrees: N.L = 0.5.
    const float s = std::sqrt(0.75f);
    const NormalVertex quad[4] = {
        {-1, 1, 0.5f, 0, s, -0.5f}, {1, 1, 0.5f, 0, s, -0.5f}, {-1, -1, 0.5f, 0, s, -0.5f}, {1, -1, 0.5f, 0, s, -0.5f}};
    device->DrawPrimitiveUP(PT_TRIANGLESTRIP, 2, quad, sizeof(NormalVertex));
    // Ambient 0x20 times material ambient 1, plus material diffuse times 0.5. Red gives 32 + 102 =
    // 134 and blue 32 + 25.5, whose rounding the tolerance of 2 covers.
    const auto lit = [](float diffuse) { return int(std::lround((0x20 / 255.0f + diffuse * 0.5f) * 255.0f)); };
    const uint32_t expected = Argb(255, lit(0.8f), lit(0.4f), lit(0.2f));
    ExpectImage(
        ReadBackBuffer(), [&](uint32_t, uint32_t) { return expected; }, 2, "lit quad");
}

TEST_F(GLDeviceTest, RenderTargetTextureReadsBackTopRowFirst)
{
    Texture* target = nullptr;
    ASSERT_EQ(device->CreateTexture(kSize, kSize, 1, USAGE_RENDERTARGET, FMT_A8R8G8B8, POOL_DEFAULT, &target), S_OK);
    Surface* targetSurface = nullptr;
    target->GetSurfaceLevel(0, &targetSurface);
    Surface* backBuffer = nullptr;
    // Kept so that drawing can return to the back buffer later; the reference is released at the
    // end.
    device->GetRenderTarget(0, &backBuffer);
    ASSERT_EQ(device->SetRenderTarget(0, targetSurface), S_OK);
    device->Clear(0, nullptr, CLEAR_TARGET, 0xFF000080, 1.0f, 0);
    device->SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG2);
    device->SetTextureStageState(0, TSS_COLORARG2, TA_DIFFUSE);
    DrawScreenQuad(0, 0, kSize, 8, 0xFF00FF00);
    const auto expected = [](uint32_t, uint32_t y) { return y < 8 ? 0xFF00FF00u : 0xFF000080u; };
    // Reading the target directly catches rows stored upside down, since the green band must come
    // first.
    ExpectImage(ReadTarget(targetSurface), expected, 0, "target read back");

    // Drawn as a texture into the back buffer, the top rows stay on top.
    device->SetRenderTarget(0, backBuffer);
    device->SetTexture(0, target);
    device->SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG1);
    device->SetTextureStageState(0, TSS_COLORARG1, TA_TEXTURE);
    // The quad's v runs from 0 at the top, so a flipped texture would put the green band at the
    // bottom of the back buffer.
    DrawScreenQuad(0, 0, kSize, kSize, 0xFFFFFFFF);
    ExpectImage(ReadBackBuffer(), expected, 0, "target as texture");
    device->SetTexture(0, nullptr);
    backBuffer->Release();
    targetSurface->Release();
    target->Release();
}

TEST_F(GLDeviceTest, TextureFormatsDecodeAsDirect3DLaysThemOut)
{
    struct FormatCase
    {
        const char* name;
        Format format;
        std::vector<uint8_t> bytes; // one 4x4 level
        uint32_t (*texel)(uint32_t x, uint32_t y);
    };
    // Builds one 4x4 level by repeating a single texel's bytes 16 times, or 16 one-byte texels for
    // L8.
    const auto repeat = [](std::vector<uint8_t> unit, size_t times)
    {
        std::vector<uint8_t> bytes;
        for (size_t i = 0; i < times; ++i)
            bytes.insert(bytes.end(), unit.begin(), unit.end());
        return bytes;
    };
    // 565 0xF800 red, 1555 0x83E0 opaque green, 4444 0xF00F opaque blue, L8 0x80 grey.
    const FormatCase cases[] = {
        {"A8R8G8B8", FMT_A8R8G8B8, repeat({0x30, 0x20, 0x10, 0xFF}, 16),
         [](uint32_t, uint32_t) { return 0xFF102030u; }},
        {"X8R8G8B8", FMT_X8R8G8B8, repeat({0x30, 0x20, 0x10, 0x00}, 16),
         [](uint32_t, uint32_t) { return 0xFF102030u; }},
        {"R5G6B5", FMT_R5G6B5, repeat({0x00, 0xF8}, 16), [](uint32_t, uint32_t) { return 0xFFFF0000u; }},
        {"A1R5G5B5", FMT_A1R5G5B5, repeat({0xE0, 0x83}, 16), [](uint32_t, uint32_t) { return 0xFF00FF00u; }},
        {"A4R4G4B4", FMT_A4R4G4B4, repeat({0x0F, 0xF0}, 16), [](uint32_t, uint32_t) { return 0xFF0000FFu; }},
        {"L8", FMT_L8, repeat({0x80}, 16), [](uint32_t, uint32_t) { return 0xFF808080u; }},
        {"R8G8B8", FMT_R8G8B8, repeat({0x30, 0x20, 0x10}, 16), [](uint32_t, uint32_t) { return 0xFF102030u; }},
        // One block: colour 0 red, colour 1 blue, left two columns index 0, right two index 1.
        {"DXT1",
         FMT_DXT1,
         {0x00, 0xF8, 0x1F, 0x00, 0x50, 0x50, 0x50, 0x50},
         [](uint32_t x, uint32_t) { return x < 2 ? 0xFFFF0000u : 0xFF0000FFu; }},
    };
    device->SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG1);
    for (const FormatCase& c : cases)
    {
        Texture* texture = nullptr;
        ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, c.format, POOL_MANAGED, &texture), S_OK) << c.name;
        LockedRect locked;
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), S_OK) << c.name;
        // The level is copied in one block, so the bytes are laid out as tightly packed rows of
        // four texels.
        std::memcpy(locked.Bits, c.bytes.data(), c.bytes.size());
        texture->UnlockRect(0);
        device->SetTexture(0, texture);
        DrawScreenQuad(0, 0, kSize, kSize, 0xFFFFFFFF);
        // The 4x4 texture is stretched over 32 pixels, so each texel covers an 8x8 block of pixels
        // and x / 8 picks the texel.
        ExpectImage(
            ReadBackBuffer(), [&](uint32_t x, uint32_t y) { return c.texel(x / 8, y / 8); }, 1, c.name);
        device->SetTexture(0, nullptr);
        texture->Release();
    }
}

TEST_F(GLDeviceTest, ProgramsAreCachedPerStateKey)
{
    device->SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG2);
    device->SetTextureStageState(0, TSS_COLORARG2, TA_DIFFUSE);
    DrawScreenQuad(0, 0, 8, 8, 0xFFFFFFFF);
    DrawScreenQuad(8, 8, 16, 16, 0xFF000000);
    // ProgramCount exists only on the GL device, hence the cast.
    auto* gl = static_cast<GLDevice*>(device);
    // The second quad changes only vertex colour and position, which do not form part of the key,
    // so no new program is built.
    EXPECT_EQ(gl->ProgramCount(), 1u);
    device->SetRenderState(RS_ALPHATESTENABLE, 1);
    // Enabling the alpha test changes the key, so the third draw needs a second program.
    device->SetRenderState(RS_ALPHAFUNC, CMP_GREATER);
    DrawScreenQuad(0, 0, 8, 8, 0xFFFFFFFF);
    EXPECT_EQ(gl->ProgramCount(), 2u);
}

TEST_F(GLDeviceTest, PresentReportsALostDeviceUntilTheBackBufferFitsTheWindow)
{
    EXPECT_EQ(device->Present(), S_OK);
    // After the window grows, the back buffer no longer matches it. Present must report the device
    // as lost until Reset gives it the window's 48 by 40 size.
    SDL_SetWindowSize(window, 48, 40);
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(window, &width, &height);
    // Some offscreen video drivers keep the old drawable size, in which case there is no mismatch
    // to test.
    if (width != 48)
        GTEST_SKIP() << "the video driver does not resize its windows";
    EXPECT_EQ(device->Present(), ERR_DEVICELOST);
    EXPECT_EQ(device->TestCooperativeLevel(), ERR_DEVICENOTRESET);
    PresentParameters parameters = device->Parameters();
    parameters.BackBufferWidth = 48;
    parameters.BackBufferHeight = 40;
    ASSERT_EQ(device->Reset(parameters), S_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), S_OK);
    EXPECT_EQ(device->Present(), S_OK);
}

TEST_F(GLDeviceTest, ResourcesReleasedAfterTheDeviceForgetTheirHandles)
{
    Texture* texture = MakeTexture(4, 4, [](uint32_t, uint32_t) { return 0xFFFFFFFFu; });
    device->SetTexture(0, texture);
    device->SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG1);
    // The draw makes sure the texture has a GL object, so the non-zero handle below is really in
    // use when the device goes away.
    DrawScreenQuad(0, 0, 4, 4, 0xFFFFFFFF);
    device->SetTexture(0, nullptr);
    EXPECT_NE(texture->Handle(), 0u);
    device->Release();
    // Nulled so TearDown does not release the device a second time.
    device = nullptr;
    // The texture outlives the device and must still drop its last reference cleanly, reaching
    // zero.
    EXPECT_EQ(texture->Release(), 0u);
}

TEST_F(GLDeviceTest, MultisampledBackBufferResolvesOnReadBack)
{
    PresentParameters parameters = device->Parameters();
    parameters.MultiSampleType = 4;
    ASSERT_EQ(device->Reset(parameters), S_OK);
    // Lighting and culling are set again after Reset, in case SetUp's values did not survive it.
    device->SetRenderState(RS_LIGHTING, 0);
    device->SetRenderState(RS_CULLMODE, CULL_NONE);
    device->Clear(0, nullptr, CLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device->SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG2);
    device->SetTextureStageState(0, TSS_COLORARG2, TA_DIFFUSE);
    DrawScreenQuad(0, 0, 16, kSize, 0xFFFFFFFF);
    // The boundary lies on a pixel edge, so every sample of a pixel agrees and the resolve must
    // give pure white or black at a tolerance of zero.
    ExpectImage(
        ReadBackBuffer(), [](uint32_t x, uint32_t) { return x < 16 ? 0xFFFFFFFFu : 0xFF000000u; }, 0,
        "resolved halves");
    EXPECT_EQ(device->Present(), S_OK);
}

TEST_F(GLDeviceTest, StretchRectScalesBetweenTargetsKeepingRowOrder)
{
    Texture* target = nullptr;
    ASSERT_EQ(device->CreateTexture(16, 16, 1, USAGE_RENDERTARGET, FMT_A8R8G8B8, POOL_DEFAULT, &target), S_OK);
    Surface* targetSurface = nullptr;
    target->GetSurfaceLevel(0, &targetSurface);
    Surface* backBuffer = nullptr;
    device->GetRenderTarget(0, &backBuffer);
    device->SetRenderTarget(0, targetSurface);
    device->Clear(0, nullptr, CLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
    // Left, top, right, bottom: the top four rows of the 16-wide target.
    const Rect topRows{0, 0, 16, 4};
    device->Clear(1, &topRows, CLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
    device->SetRenderTarget(0, backBuffer);
    // Stretching 16 to 32 doubles each row, so four red rows become eight. A flipped copy would
    // put red at the bottom, and point filtering keeps the edge sharp.
    ASSERT_EQ(device->StretchRect(targetSurface, nullptr, backBuffer, nullptr, TEXF_POINT), S_OK);
    ExpectImage(
        ReadBackBuffer(), [](uint32_t, uint32_t y) { return y < 8 ? 0xFFFF0000u : 0xFF0000FFu; }, 0, "doubled target");
    backBuffer->Release();
    targetSurface->Release();
    target->Release();
}

TEST_F(GLDeviceTest, UpdateSurfaceWritesAreaIntoADefaultTexture)
{
    const auto pattern = [](uint32_t x, uint32_t y) { return Argb(255, x * 16, y * 16, 0); };
    Texture* source = nullptr;
    ASSERT_EQ(device->CreateTexture(8, 8, 1, 0, FMT_A8R8G8B8, POOL_SYSTEMMEM, &source), S_OK);
    LockedRect locked;
    source->LockRect(0, &locked, nullptr, 0);
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x)
            static_cast<uint32_t*>(locked.Bits)[y * 8 + x] = pattern(x, y);
    source->UnlockRect(0);
    Texture* target = nullptr;
    ASSERT_EQ(device->CreateTexture(kSize, kSize, 1, USAGE_RENDERTARGET, FMT_A8R8G8B8, POOL_DEFAULT, &target), S_OK);
    Surface* from = nullptr;
    Surface* to = nullptr;
    source->GetSurfaceLevel(0, &from);
    target->GetSurfaceLevel(0, &to);
    Surface* backBuffer = nullptr;
    device->GetRenderTarget(0, &backBuffer);
    device->SetRenderTarget(0, to);
    // The target is cleared through a temporary binding, then the back buffer is bound again, so
    // later steps do not draw into the target.
    device->Clear(0, nullptr, CLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device->SetRenderTarget(0, backBuffer);
    // A 4x4 area starting at texel (2, 1); only the left and top fields of the destination
    // rectangles count.
    const Rect area{2, 1, 6, 5};
    const Rect corner{20, 10, 0, 0};
    ASSERT_EQ(device->UpdateSurface(from, &area, to, &corner), S_OK);
    const Rect outside{30, 30, 0, 0};
    // Placed at (30, 30), a 4x4 area would end at 34, beyond the 32-texel destination.
    EXPECT_EQ(device->UpdateSurface(from, &area, to, &outside), ERR_INVALIDCALL) << "beyond the destination";
    ExpectImage(
        ReadTarget(to),
        [&](uint32_t x, uint32_t y)
        {
            const bool inside = x >= 20 && x < 24 && y >= 10 && y < 14;
            return inside ? pattern(x - 20 + 2, y - 10 + 1) : 0xFF000000u;
        },
        0, "updated area");
    backBuffer->Release();
    from->Release();
    to->Release();
    source->Release();
    target->Release();
}

TEST_F(GLDeviceTest, CameraSpaceNormalsPickTheirCubeFace)
{
    struct NormalVertex
    {
        float x, y, z, nx, ny, nz;
    };
    // Colours in face order +X, -X, +Y, -Y, +Z, -Z, so the expected faces 0, 3 and 4 are +X, -Y
    // and +Z.
    const uint32_t faceColors[6] = {0xFFFF0000, 0xFF00FFFF, 0xFF00FF00, 0xFFFF00FF, 0xFF0000FF, 0xFFFFFF00};
    Texture* cube = nullptr;
    ASSERT_EQ(device->CreateCubeTexture(4, 1, 0, FMT_A8R8G8B8, POOL_MANAGED, &cube), S_OK);
    ASSERT_TRUE(cube->IsCube());
    for (uint32_t face = 0; face < 6; ++face)
    {
        LockedRect locked;
        ASSERT_EQ(cube->LockCubeRect(face, 0, &locked, nullptr, 0), S_OK);
        for (uint32_t i = 0; i < 16; ++i)
            static_cast<uint32_t*>(locked.Bits)[i] = faceColors[face];
        cube->UnlockCubeRect(face, 0);
    }
    device->SetTexture(0, cube);
    device->SetTextureStageState(0, TSS_TEXCOORDINDEX, TSS_TCI_CAMERASPACENORMAL);
    device->SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG1);
    device->SetFVF(FVF_XYZ | FVF_NORMAL);
    // Three strips facing +X, -Y and +Z.
    const float normals[3][3] = {{1, 0, 0}, {0, -1, 0}, {0, 0, 1}};
    // In NDC the edges -0.25 and 0.5 fall on pixel centres 12 and 24. Under the top-left rule each
    // of those columns goes to the strip on its right, giving columns 0..11, 12..23 and 24..31.
    const float edges[4] = {-1.0f, -0.25f, 0.5f, 1.0f};
    for (int strip = 0; strip < 3; ++strip)
    {
        const float* n = normals[strip];
        const float x0 = edges[strip], x1 = edges[strip + 1];
        const NormalVertex quad[4] = {{x0, 1, 0.5f, n[0], n[1], n[2]},
                                      {x1, 1, 0.5f, n[0], n[1], n[2]},
                                      {x0, -1, 0.5f, n[0], n[1], n[2]},
                                      {x1, -1, 0.5f, n[0], n[1], n[2]}};
        device->DrawPrimitiveUP(PT_TRIANGLESTRIP, 2, quad, sizeof(NormalVertex));
    }
    ExpectImage(
        ReadBackBuffer(),
        [&](uint32_t x, uint32_t) { return x < 12   ? faceColors[0]
                                           : x < 24 ? faceColors[3]
                                                    : faceColors[4]; }, 0,
        "cube faces");
    device->SetTexture(0, nullptr);
    cube->Release();
}

TEST_F(GLDeviceTest, CullModesFollowTheWindingOnScreen)
{
    struct Case
    {
        const char* what;
        uint32_t cull;
        bool drawn;
    };
    // DrawScreenQuad's first triangle runs top left, top right, bottom left: clockwise on screen.
    const Case cases[] = {
        {"clockwise culled", CULL_CW, false}, {"counter-clockwise culled", CULL_CCW, true}, {"none", CULL_NONE, true}};
    device->SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG2);
    device->SetTextureStageState(0, TSS_COLORARG2, TA_DIFFUSE);
    for (const Case& c : cases)
    {
        // Cleared for each case, so a fully culled quad shows black instead of the previous case's
        // white.
        device->Clear(0, nullptr, CLEAR_TARGET, 0xFF000000, 1.0f, 0);
        device->SetRenderState(RS_CULLMODE, c.cull);
        DrawScreenQuad(0, 0, kSize, kSize, 0xFFFFFFFF);
        ExpectImage(
            ReadBackBuffer(), [&](uint32_t, uint32_t) { return c.drawn ? 0xFFFFFFFFu : 0xFF000000u; }, 0, c.what);
    }
}

TEST_F(GLDeviceTest, DepthBiasMovesLinesAsItMovesPolygons)
{
    // kRow is the pixel row the line follows, at the same depth as the quad.
    constexpr uint32_t kQuad = 0xFFFF0000u, kLine = 0xFF00FF00u, kRow = 16;
    constexpr float kDepth = 0.5f;
    Surface* depth = nullptr;
    ASSERT_EQ(device->CreateDepthStencilSurface(kSize, kSize, FMT_D24S8, 0, 0, false, &depth), S_OK);
    ASSERT_EQ(device->SetDepthStencilSurface(depth), S_OK);
    device->SetRenderState(RS_ZENABLE, 1);
    device->SetRenderState(RS_ZWRITEENABLE, 1);
    device->SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG2);
    device->SetTextureStageState(0, TSS_COLORARG2, TA_DIFFUSE);
    const auto bits = [](float value)
    {
        uint32_t result;
        std::memcpy(&result, &value, sizeof result);
        return result;
    };
    // A line along pixel row 16 from column 6 to 26, at the quad's depth: on screen, or in
    // the world through identity transforms, where Direct3D puts pixel centres on integers.
    const auto drawLine = [&](bool screen)
    {
        if (screen)
        {
            const ScreenVertex line[2] = {{6.0f, float(kRow), kDepth, 1.0f, kLine, 0, 0.0f, 0.0f},
                                          {26.0f, float(kRow), kDepth, 1.0f, kLine, 0, 0.0f, 0.0f}};
            device->SetFVF(kScreenFvf);
            return device->DrawPrimitiveUP(PT_LINELIST, 1, line, sizeof(ScreenVertex));
        }
        struct WorldVertex
        {
            float x, y, z;
            uint32_t diffuse;
        };
        // Maps a Direct3D pixel coordinate to NDC: pixel 6 becomes -0.625, pixel 26 becomes 0.625,
        // and row 16 becomes y = 0.
        const auto ndcX = [](float pixel) { return pixel * 2.0f / float(kSize) - 1.0f; };
        const float ndcY = 1.0f - float(kRow) * 2.0f / float(kSize);
        const WorldVertex line[2] = {{ndcX(6.0f), ndcY, kDepth, kLine}, {ndcX(26.0f), ndcY, kDepth, kLine}};
        device->SetFVF(FVF_XYZ | FVF_DIFFUSE);
        return device->DrawPrimitiveUP(PT_LINELIST, 1, line, sizeof(WorldVertex));
    };
    struct Case
    {
        const char* what;
        bool screen;
        uint32_t comparison;
        float bias;
    };
    // The bias is applied to the line only. For example, -0.01 gives 0.49, which passes LESS
    // against the quad's 0.5, and 0.2 gives 0.7, which fails LESSEQUAL.
    const Case cases[] = {
        {"equal depth passes less-or-equal", false, CMP_LESSEQUAL, 0.0f},
        {"equal depth fails less", false, CMP_LESS, 0.0f},
        {"a negative bias brings the line in front", false, CMP_LESS, -0.01f},
        {"a positive bias puts the line behind", false, CMP_LESSEQUAL, 0.01f},
        {"the physics lines' bias puts them behind", false, CMP_LESSEQUAL, 0.2f},
        {"screen line, equal depth fails less", true, CMP_LESS, 0.0f},
        {"screen line, a negative bias brings it in front", true, CMP_LESS, -0.01f},
        {"screen line, a positive bias puts it behind", true, CMP_LESSEQUAL, 0.01f},
    };
    for (const Case& c : cases)
    {
        // Colour and depth are both cleared, so each case compares against this case's quad alone.
        device->Clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        device->SetRenderState(RS_ZFUNC, c.comparison);
        device->SetRenderState(RS_DEPTHBIAS, bits(0.0f));
        // The quad is always drawn without bias, so only the line's depth moves.
        DrawScreenQuad(4, 4, 28, 28, kQuad, 0xFF000000, kDepth);
        device->SetRenderState(RS_DEPTHBIAS, bits(c.bias));
        ASSERT_EQ(drawLine(c.screen), S_OK) << c.what;
        // The depth test as Direct3D states it, on the biased depth of the line.
        const float lineDepth = kDepth + c.bias;
        const bool passes = c.comparison == CMP_LESS ? lineDepth < kDepth : lineDepth <= kDepth;
        const std::vector<uint32_t> pixels = ReadBackBuffer();
        // The line's ends are left to the rasteriser's rules.
        for (uint32_t x = 8; x < 24; ++x)
            ASSERT_EQ(pixels[kRow * kSize + x], passes ? kLine : kQuad) << c.what << ": pixel (" << x << ", 16)";
        // Row 12 lies inside the quad but off the line, so it must show the quad in every case.
        EXPECT_EQ(pixels[12 * kSize + 16], kQuad) << c.what << ": the quad is drawn";
        EXPECT_EQ(pixels[2 * kSize + 2], 0xFF000000u) << c.what << ": outside the quad";
    }
    // The bias is reset and the depth surface unbound before it is released, so the device holds
    // no pointer to the freed surface.
    device->SetRenderState(RS_DEPTHBIAS, bits(0.0f));
    device->SetDepthStencilSurface(nullptr);
    depth->Release();
}

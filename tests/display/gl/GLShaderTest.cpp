// Each fixed-function preset, the quad batch and a polygon drawn on the GL device at 64x64, compared
// with the stage formulas worked here on the CPU over the same texels.
#include "GLDisplayFixture.h"
#include "display/Api.h"
#include "display/D3DXEffect.h"
#include "display/Driver.h"
#include "display/FixedFunctionEffect.h"
#include "display/Im2dPolygon.h"
#include "display/Image.h"
#include "display/Immediate2dQuad.h"
#include "display/Mesh.h"
#include "display/ProgrammableEffect.h"
#include "display/RenderTarget.h"
#include "display/ShaderConstants.h"
#include "display/ShaderDefHandler.h"
#include "display/ShaderHandler.h"
#include "display/ShadowMap.h"
#include "display/Surface.h"
#include "display/TextureHandler.h"
#include "math/SPM/Camera.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <map>

using namespace GPU;

namespace
{
// Every test draws into a 64x64 target, the same size as each texture MakeTexture builds. Texel
// (x, y) can therefore line up with pixel (x, y).
constexpr uint32_t kSize = 64;
// This is the allowed difference per 8-bit channel between the drawn colour and the computed one.
// ExpectImage takes a different value per call when sampling is less exact.
constexpr int kTolerance = 3;

struct Rgba
{
    float r, g, b, a;
};

// Splits a packed 0xAARRGGBB value into channels from 0 to 1. For example, 0xFFFFC080 gives r 1, g
// about 0.753, b about 0.502 and a 1.
Rgba FromArgb(uint32_t argb)
{
    return Rgba{float((argb >> 16) & 255) / 255.0f, float((argb >> 8) & 255) / 255.0f, float(argb & 255) / 255.0f,
                float(argb >> 24) / 255.0f};
}

// Expected channels are kept in 0 to 1 before they are scaled to bytes, so unclamped sums in the
// formulas saturate the way the framebuffer does.
float Clamp(float value)
{
    return std::min(1.0f, std::max(0.0f, value));
}

// Texel (x, y) of the first texture: 8-pixel squares of two opaque colours.
uint32_t CheckerTexel(uint32_t x, uint32_t y)
{
    // An odd (x / 8 + y / 8) picks the first colour. Texel (8, 0) gives 1 and so 0xFF20C040, while
    // texel (0, 0) gives 0xFFE08020.
    return ((x / 8 + y / 8) % 2) ? 0xFF20C040u : 0xFFE08020u;
}

// Texel (x, y) of the second: red rising to the right, alpha falling downwards.
uint32_t RampTexel(uint32_t x, uint32_t y)
{
    // For x and y in 0 to 63, x * 4 stays within 0 to 252 and 255 - y * 4 within 3 to 255. No
    // channel spills into its neighbour, and green and blue stay fixed.
    return uint32_t(255 - y * 4) << 24 | (x * 4) << 16 | 0x6090;
}

// What a texel keeps in the storage format the texture chose.
uint32_t Stored(uint32_t argb, DPY::PixelFormat format)
{
    // keep truncates a channel to its top bits and scales it back to 8 bits. For 5 bits, 224
    // becomes 224 >> 3 = 28, then 28 * 255 / 31 = 230.
    const auto keep = [](uint32_t channel, int bits) { return (channel >> (8 - bits)) * 255 / ((1u << bits) - 1); };
    const uint32_t a = argb >> 24, r = (argb >> 16) & 255, g = (argb >> 8) & 255, b = argb & 255;
    switch (format)
    {
    case DPY::kFormat565:
        return 0xFF000000u | keep(r, 5) << 16 | keep(g, 6) << 8 | keep(b, 5);
    case DPY::kFormat4444:
        return keep(a, 4) << 24 | keep(r, 4) << 16 | keep(g, 4) << 8 | keep(b, 4);
    case DPY::kFormat1555:
        // With only one alpha bit, an alpha of 128 or more becomes fully opaque and anything below
        // becomes 0.
        return (a >= 128 ? 0xFF000000u : 0u) | keep(r, 5) << 16 | keep(g, 5) << 8 | keep(b, 5);
    default:
        // 8888 and every other format keep the texel unchanged.
        return argb;
    }
}

// The field order follows kQuadFvf: a position with rhw, then the diffuse colour, then one UV
// pair.
struct QuadVertex
{
    float x, y, z, rhw;
    uint32_t color;
    float u, v;
};

// The whole target through pre-transformed vertices, texel centres on pixel centres.
constexpr uint32_t kQuadFvf = FVF_XYZRHW | FVF_DIFFUSE | (1u << FVF_TEXCOUNT_SHIFT);
// This diffuse colour is on every quad vertex. The formulas of presets that modulate by diffuse
// multiply each texel by it.
constexpr uint32_t kVertexColor = 0xFFFFC080;

class GLShaderTest : public GLDisplayFixture
{
protected:
    void SetUp() override
    {
        ZephTest::FileTest::SetUp();
        // StartDrawing also creates the display handlers and the quad batch. The handler taken
        // next and the batch test depend on both.
        StartDrawing(kSize, kSize);
        ASSERT_FALSE(HasFatalFailure());
        handler = DPY_ShaderHandler::InstancePointer();
        checker = MakeTexture(CheckerTexel);
        ramp = MakeTexture(RampTexel);
        // Corners at -0.5 and 63.5 with UV 0 and 1 put pixel centre x at u = (x + 0.5) / 64, the
        // centre of texel x. Point sampling then reads texel (x, y) at pixel (x, y).
        const float low = -0.5f, high = float(kSize) - 0.5f;
        const QuadVertex corners[4] = {{low, low, 0.5f, 1.0f, kVertexColor, 0.0f, 0.0f},
                                       {high, low, 0.5f, 1.0f, kVertexColor, 1.0f, 0.0f},
                                       {low, high, 0.5f, 1.0f, kVertexColor, 0.0f, 1.0f},
                                       {high, high, 0.5f, 1.0f, kVertexColor, 1.0f, 1.0f}};
        mesh = MakeQuadMesh(kQuadFvf, corners, sizeof corners);
    }

    // Four vertices drawn as two triangles, (0, 1, 2) and (2, 1, 3).
    static std::unique_ptr<DPY_Mesh> MakeQuadMesh(uint32_t fvf, const void* corners, size_t bytes)
    {
        auto quadMesh = std::make_unique<DPY_Mesh>(DPY_Mesh::kTriangleList, 4, fvf, 0);
        quadMesh->CreateIndexBuffer(6);
        void* vertices = quadMesh->VertexBuffer().Lock(0, 0);
        EXPECT_NE(vertices, nullptr);
        // If the lock fails, the expectation records the failure and the copy is skipped. Unlock
        // is still called to close the lock.
        if (vertices)
            std::memcpy(vertices, corners, bytes);
        quadMesh->VertexBuffer().Unlock();
        auto* indices = static_cast<uint16_t*>(quadMesh->IndexBuffer()->Lock(0, 0, 0));
        const uint16_t quad[6] = {0, 1, 2, 2, 1, 3};
        std::copy(quad, quad + 6, indices);
        quadMesh->IndexBuffer()->Unlock();
        quadMesh->MeshShaders()[0].SetSingleRange(4, 2);
        return quadMesh;
    }

    void TearDown() override
    {
        // The mesh is dropped before the fixture shuts the display down, so its buffers are
        // released while the device still exists.
        mesh.reset();
        GLDisplayFixture::TearDown();
    }

    static DPY::TextureDX9* MakeTexture(uint32_t (*texel)(uint32_t, uint32_t))
    {
        DPY::Image image;
        image.Create(DPY::kFormat8888, kSize, kSize);
        for (uint32_t y = 0; y < kSize; ++y)
            for (uint32_t x = 0; x < kSize; ++x)
                image.SetPixel(x, y, texel(x, y));
        auto* texture = new DPY::TextureDX9;
        // Clamp addressing and point filtering keep each pixel on its own texel, with no blending
        // across texels or wrapping at the edges.
        EXPECT_TRUE(texture->CreateFromImage(image, TADDRESS_CLAMP, DPY::kFilterPoint));
        return texture;
    }

    void SetConstColor(uint32_t argb)
    {
        const Rgba c = FromArgb(argb);
        // g_cConstColor is global storage, so the colour stays set for later draws until it is
        // changed. DrawPreset sets it before every frame.
        DPY_ShaderGlobalConstantStorage::InstancePointer()->SetFloat4(DPY::g_cConstColor, c.r, c.g, c.b, c.a);
    }

    // The geometry drawn in a frame of its own with the preset, the first texture and the ramp.
    DPY::Image DrawMesh(DPY_Mesh& geometry, int32_t preset, DPY::AbstractTexture* first)
    {
        return Frame(
            [&]
            {
                // The world transform is reset for every frame, so a transform left by an earlier
                // draw cannot move the geometry.
                DPY::Driver::InstancePointer()->SetTransform(TS_WORLD, SPM::Mtx4::GetIdentity());
                DPY_ShaderDef definition(preset);
                // Culling is turned off whatever the preset's default, so winding never hides the
                // quad.
                definition.culling = DPY::kCullNone;
                // A new shader is built from the definition for each frame and deleted after
                // Render. The first texture goes to constant slot 0 and the ramp always to slot 1.
                DPY_Shader* shader = handler->CreateShaderFromDef(&definition);
                DPY::ShaderConstants constants;
                constants.SetTexture(0, first);
                constants.SetTexture(1, ramp);
                // An ASSERT here returns only from the lambda. Frame still ends the frame and
                // reads it back, and the test is already marked as failed.
                ASSERT_TRUE(geometry.Activate());
                DPY_Shader* shaders[1] = {shader};
                geometry.Render(shaders, &constants);
                delete shader;
            });
    }

    DPY::Image DrawPreset(int32_t preset, uint32_t color)
    {
        SetConstColor(color);
        return DrawMesh(*mesh, preset, checker);
    }

    // Every pixel's colour against the formula (a negative alpha: any colour), one report per differing pixel
    // up to a few.
    static void ExpectImage(const DPY::Image& image, const std::function<Rgba(uint32_t, uint32_t)>& expected,
                            const std::string& label, int tolerance = kTolerance)
    {
        // The loops below index up to kSize, so a narrower image stops the check here.
        ASSERT_EQ(image.width, kSize) << label;
        int reported = 0;
        // The loops stop after five failing pixels, so a wholly wrong frame gives five reports
        // instead of 4096.
        for (uint32_t y = 0; y < kSize && reported < 5; ++y)
            for (uint32_t x = 0; x < kSize && reported < 5; ++x)
            {
                const Rgba want = expected(x, y);
                // A negative expected alpha marks a pixel allowed to hold any colour, such as a
                // shape edge that may round either way. Alpha is never compared otherwise.
                if (want.a < 0.0f)
                    continue;
                const uint32_t got = image.GetPixel(x, y);
                // Each pair holds a drawn channel and the expected channel, clamped and rounded.
                // For example, want.r 0.5 gives lround(127.5) = 128, and a drawn 126 passes within
                // kTolerance 3.
                const int channels[3][2] = {{int((got >> 16) & 255), int(std::lround(Clamp(want.r) * 255))},
                                            {int((got >> 8) & 255), int(std::lround(Clamp(want.g) * 255))},
                                            {int(got & 255), int(std::lround(Clamp(want.b) * 255))}};
                for (const auto& channel : channels)
                    if (std::abs(channel[0] - channel[1]) > tolerance)
                    {
                        ADD_FAILURE() << label << " at " << x << ", " << y << ": got " << std::hex << got << " channel "
                                      << std::dec << channel[0] << " want " << channel[1];
                        ++reported;
                        // Each pixel gets one report at most: the first channel that differs ends
                        // the check for that pixel.
                        break;
                    }
            }
    }

    DPY_ShaderHandler* handler = nullptr;
    std::unique_ptr<DPY_Mesh> mesh;
    DPY::TextureDX9* checker = nullptr;
    DPY::TextureDX9* ramp = nullptr;
};

Rgba Mul(Rgba a, Rgba b)
{
    return Rgba{a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}
} // namespace

TEST_F(GLShaderTest, TexturePresetsOnAQuad)
{
    const Rgba diffuse = FromArgb(kVertexColor);
    // The tint is used both as the constant colour and as the expected factor. The rows that pass
    // white expect no change from it and get no " tinted" label.
    const uint32_t tint = 0xFF80C0FF;
    struct Row
    {
        int32_t preset;
        uint32_t color;
        // A formula maps the stored checker texel t0 and the ramp texel t1 at a pixel to the
        // expected colour. Only its RGB is compared.
        std::function<Rgba(Rgba t0, Rgba t1)> formula;
    };
    const auto withTint = [&](Rgba c) { return Mul(c, FromArgb(tint)); };
    const Row rows[] = {
        {DPY_ShaderDef::kPresetDiffuse, 0xFFFFFFFF, [&](Rgba t0, Rgba) { return Mul(t0, diffuse); }},
        {DPY_ShaderDef::kPresetDiffuse, tint, [&](Rgba t0, Rgba) { return withTint(Mul(t0, diffuse)); }},
        {DPY_ShaderDef::kPresetRaster, 0xFFFFFFFF, [&](Rgba t0, Rgba) { return Mul(t0, diffuse); }},
        {DPY_ShaderDef::kPresetDepthShadow, tint, [&](Rgba t0, Rgba) { return withTint(Mul(t0, diffuse)); }},
        {DPY_ShaderDef::kPresetAdd2Textures, 0xFFFFFFFF,
         [&](Rgba t0, Rgba t1)
         {
             const Rgba c = Mul(t0, diffuse);
             // The sum is left unclamped here. ExpectImage clamps each channel, which models a
             // saturating add.
             return Rgba{c.r + t1.r, c.g + t1.g, c.b + t1.b, 1};
         }},
        {DPY_ShaderDef::kPresetModulate2Textures, 0xFFFFFFFF,
         [&](Rgba t0, Rgba t1) { return Mul(Mul(t0, diffuse), t1); }},
        {DPY_ShaderDef::kPresetModulate2Textures2X, 0xFFFFFFFF,
         [&](Rgba t0, Rgba t1)
         {
             const Rgba c = Mul(Mul(t0, diffuse), t1);
             // The doubling comes after the modulation and is also clamped later, so 0.6 becomes
             // 1.2 and then 1.
             return Rgba{2 * c.r, 2 * c.g, 2 * c.b, 1};
         }},
        {DPY_ShaderDef::kPresetModulateTextures, 0xFFFFFFFF,
         [&](Rgba t0, Rgba t1)
         {
             const Rgba c = Mul(t0, diffuse);
             // This is a blend by the ramp's alpha. The top row, with alpha 255, shows the ramp
             // alone, and each lower row shows more of the lit checker.
             return Rgba{t1.r * t1.a + c.r * (1 - t1.a), t1.g * t1.a + c.g * (1 - t1.a), t1.b * t1.a + c.b * (1 - t1.a),
                         1};
         }},
        {DPY_ShaderDef::kPresetConstColor, tint, [&](Rgba, Rgba) { return FromArgb(tint); }},
    };
    for (const Row& row : rows)
    {
        const DPY::Image image = DrawPreset(row.preset, row.color);
        ExpectImage(
            image,
            [&](uint32_t x, uint32_t y)
            {
                // Both texels pass through Stored with the format their texture chose. The
                // comparison is then against what a texture kept in fewer bits can return.
                return row.formula(FromArgb(Stored(CheckerTexel(x, y), checker->Format())),
                                   FromArgb(Stored(RampTexel(x, y), ramp->Format())));
            },
            std::string(DPY_ShaderDef::PresetName(row.preset)) + (row.color != 0xFFFFFFFF ? " tinted" : ""));
    }
}

TEST_F(GLShaderTest, PickingDrawsItsColour)
{
    const DPY::Image image = DrawPreset(DPY_ShaderDef::kPresetInterfacePicking, 0xFFFFFFFF);
    // Stage 0 as the previous draw left it is not part of the picture: stage 1 selects the factor.
    ExpectImage(
        image,
        [](uint32_t, uint32_t) {
            // An alpha of 0 is not negative, so every pixel is checked, but only its blue channel
            // against full and the others against zero.
            return Rgba{0, 0, 1, 0};
        },
        "interface_picking");
}

TEST_F(GLShaderTest, EnvmapAndToonTakeTheirCoordinatesFromTheNormal)
{
    // A quad facing the camera through the camera's own transforms: every normal is (0, 0, -1) in camera
    // space, so the sphere map reads the ramp's centre texel and the toon ramp its u = -1 end (clamped: 0).
    struct Vertex
    {
        float x, y, z, nx, ny, nz, u, v;
    };
    DPY_Mesh quad(DPY_Mesh::kTriangleList, 4, FVF_XYZ | FVF_NORMAL | (1u << FVF_TEXCOUNT_SHIFT), 0);
    quad.CreateIndexBuffer(6);
    auto* vertices = static_cast<Vertex*>(quad.VertexBuffer().Lock(0, 0));
    ASSERT_NE(vertices, nullptr);
    const float s = 100.0f, z = 50.0f;
    vertices[0] = {-s, -s, z, 0, 0, -1, 0, 0};
    vertices[1] = {s, -s, z, 0, 0, -1, 1, 0};
    vertices[2] = {-s, s, z, 0, 0, -1, 0, 1};
    vertices[3] = {s, s, z, 0, 0, -1, 1, 1};
    quad.VertexBuffer().Unlock();
    auto* indices = static_cast<uint16_t*>(quad.IndexBuffer()->Lock(0, 0, 0));
    const uint16_t order[6] = {0, 1, 2, 2, 1, 3};
    std::copy(order, order + 6, indices);
    quad.IndexBuffer()->Unlock();
    quad.MeshShaders()[0].SetSingleRange(4, 2);
    // Plain textures where the quad's own coordinates land, so that only the generated ones matter.
    DPY::TextureDX9* flat = MakeTexture([](uint32_t, uint32_t) { return 0xFF406080u; });
    SetConstColor(0xFFFFFFFF);

    const auto draw = [&](int32_t preset) { return DrawMesh(quad, preset, flat); };
    const DPY::Image envmap = draw(DPY_ShaderDef::kPresetEnvmap);
    // With point sampling on the 64-texel ramp, u = v = 0.5 lands on texel 32 in both directions.
    const Rgba centre = FromArgb(Stored(RampTexel(32, 32), ramp->Format()));
    const Rgba flatColor = FromArgb(Stored(0xFF406080, flat->Format()));
    ExpectImage(
        envmap,
        [&](uint32_t, uint32_t) {
            // The envmap is expected to add the ramp texel to the flat texture. The sum is clamped
            // by ExpectImage, and the tolerance is widened to 6.
            return Rgba{flatColor.r + centre.r, flatColor.g + centre.g, flatColor.b + centre.b, 1};
        },
        "envmap", 6);
    // Toon: the ramp at (0, 0) plus an unlit diffuse of black, times the flat texture.
    const DPY::Image toon = draw(DPY_ShaderDef::kPresetToon);
    const Rgba edge = FromArgb(Stored(RampTexel(0, 0), ramp->Format()));
    ExpectImage(
        toon, [&](uint32_t, uint32_t) { return Mul(edge, flatColor); }, "toon");
}

TEST_F(GLShaderTest, QuadBatchLinesAndPolygon)
{
    const DPY::Image image = Frame(
        [&]
        {
            DPY::Immediate2dQuad& quads = *DPY::Immediate2dQuad::InstancePointer();
            // The first rect is untextured red over (0, 0) to (32, 32). The second puts the
            // checker over (32, 0) to (64, 32) with a UV extent of 0.5, so pixel x lands on texel
            // x - 32, as the expected image below reads it.
            quads.AddRect(SPM::V2d(0, 0), SPM::V2d(32, 32), SPM::V2d(0, 0), nullptr, 0xFFFF0000, SPM::V2d(1, 1), 0.5f);
            quads.AddRect(SPM::V2d(32, 0), SPM::V2d(64, 32), SPM::V2d(0, 0), checker, 0xFFFFFFFF, SPM::V2d(0.5f, 0.5f),
                          0.5f);
            quads.AddLine(SPM::V2d(0, 48), SPM::V2d(64, 48), 4.0f, nullptr, 0xFF00FF00, SPM::V2d(1, 1), SPM::V2d(0, 0),
                          0.5f);
            // Flush draws the batched rects and line before the polygon, which renders on its own.
            quads.Flush();
            DPY::Im2dPolygon polygon;
            polygon.points = {{8, 36}, {24, 36}, {24, 44}, {8, 44}};
            polygon.geometryValid = false;
            polygon.color = 0xFF0000FF;
            polygon.Render();
        });
    ExpectImage(
        image,
        [this](uint32_t x, uint32_t y) -> Rgba
        {
            // Edges of the shapes may fall either way.
            const auto near = [](uint32_t value, std::initializer_list<uint32_t> edges) {
                return std::any_of(edges.begin(), edges.end(),
                                   [&](uint32_t edge) { return value + 1 >= edge && value <= edge; });
            };
            // near(value, edges) is true when a value equals an edge or sits one below it. The
            // rows skipped are 32, where the rects end; 36 and 44, which bound the polygon; and 46
            // and 50, which bound the 4-wide line centred on 48. The columns skipped are 8, 24 and
            // 32.
            if (near(y, {32, 36, 44, 46, 50}) || near(x, {8, 24, 32}))
                return Rgba{0, 0, 0, -1};
            if (y < 32)
                return x < 32 ? Rgba{1, 0, 0, 1} : FromArgb(Stored(CheckerTexel(x - 32, y), checker->Format()));
            if (y >= 46 && y < 50)
                return Rgba{0, 1, 0, 1};
            if (x >= 8 && x < 24 && y >= 36 && y < 44)
                return Rgba{0, 0, 1, 1};
            return Rgba{0, 0, 0, 1};
        },
        "quads, line and polygon");
}

// Programmable and D3DX effects through the shader handler on the GL device.
class GLEffectTest : public GLShaderTest
{
protected:
    void SetUp() override
    {
        GLShaderTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        // Every effect test needs at least this pixel shader level. Below it, the handler draws
        // with the preset's fixed-function effect, as the last test checks.
        ASSERT_GE(DPY_Api::InstancePointer()->PixelShaderLevel(), 5) << "the GL device runs ps_2_0";
        // The sample game's folder is the data folder, as when the game runs.
        saved_ = std::filesystem::current_path();
        // saved_ is restored in TearDown only when it is set, so a SetUp that stopped before this
        // line leaves the directory unchanged.
        std::filesystem::current_path(ZEPH_DATA);
        // Empty.fx exists only as an in-memory source that includes the shared header. The Error
        // technique is taken from it in the checkerboard test.
        handler->context.sources["Empty.fx"] = "#include \"DPY_DX9.fxh\"\n";
        // The corners lie at the clip-space extremes, -1 and 1 in x and y, at z 0.5. With identity
        // transforms, the two triangles fill the whole target.
        const float corners[12] = {-1, 1, 0.5f, 1, 1, 0.5f, -1, -1, 0.5f, 1, -1, 0.5f};
        clipQuad = MakeQuadMesh(FVF_XYZ, corners, sizeof corners);
    }

    void TearDown() override
    {
        clipQuad.reset();
        if (!saved_.empty())
            std::filesystem::current_path(saved_);
        GLShaderTest::TearDown();
    }

    // The clip-space quad over the whole target drawn with the definition's shader, every transform identity.
    DPY::Image DrawClipQuad(DPY_ShaderDef& definition) { return DrawQuad(definition, *clipQuad); }

    DPY::Image DrawQuad(DPY_ShaderDef& definition, DPY_Mesh& quad)
    {
        return Frame(
            [&]
            {
                DPY::Driver::InstancePointer()->SetTransform(TS_WORLD, SPM::Mtx4::GetIdentity());
                DPY_ShaderGlobalConstantStorage& globals = *DPY_ShaderGlobalConstantStorage::InstancePointer();
                // All three global matrices are set to identity, so vertex positions reach clip
                // space unchanged.
                for (const int32_t matrix : {DPY::g_mWorldViewProjection, DPY::g_mWorldView, DPY::g_mProjection})
                    globals.SetMatrix(matrix, SPM::Mtx4::GetIdentity());
                definition.culling = DPY::kCullNone;
                DPY_Shader* shader = handler->CreateShaderFromDef(&definition);
                ASSERT_TRUE(quad.Activate());
                DPY_Shader* shaders[1] = {shader};
                // The constants are null because these draws take their textures from the
                // definition, or use none.
                quad.Render(shaders, nullptr);
                delete shader;
            });
    }

    std::unique_ptr<DPY_Mesh> clipQuad;

private:
    std::filesystem::path saved_;
};

TEST_F(GLEffectTest, ErrorTechniqueDrawsTheCheckerboard)
{
    DPY_ShaderDef definition(DPY_ShaderDef::kPresetDiffuse);
    definition.effect = "Empty:Error";
    const DPY::Image image = DrawClipQuad(definition);
    ExpectImage(
        image,
        [](uint32_t x, uint32_t y) {
            return (x / 16 + y / 16) % 2 == 0 ? Rgba{1, 0, 0, 1} : Rgba{0, 1, 0, 1};
        },
        "16-pixel squares, red at the top left");
    // The effect is cached under the full "Empty:Error" key as a programmable effect, not as a
    // fixed-function fallback.
    EXPECT_NE(dynamic_cast<DPY_ProgrammableEffectDefDx9*>(handler->context.effects.at("Empty:Error")), nullptr);
}

TEST_F(GLEffectTest, PickingEffectDrawsTheConstantColour)
{
    SetConstColor(0xFF4080C0);
    DPY_ShaderDef definition(DPY_ShaderDef::kPresetDiffuse);
    definition.effect = "Picking";
    const DPY::Image image = DrawClipQuad(definition);
    ExpectImage(
        image, [](uint32_t, uint32_t) { return FromArgb(0xFF4080C0); }, "g_cConstColor everywhere");
}

TEST_F(GLEffectTest, EverySampleEffectLoadsWithoutFallback)
{
    for (const char* name : {"Picking", "Highlight", "DepthShadow", "DepthShadow:DepthShadowReceiver", "Material",
                             "Glass"})
    {
        DPY_ShaderDef definition(DPY_ShaderDef::kPresetDiffuse);
        definition.effect = name;
        DPY_Shader* shader = handler->CreateShaderFromDef(&definition);
        ASSERT_NE(shader, nullptr);
        EXPECT_NE(dynamic_cast<DPY_ProgrammableEffectDefDx9*>(shader->effect), nullptr) << name;
        delete shader;
    }
    // Water is described as a D3DX effect definition with one technique of two passes. The check
    // is that the handler builds a D3DX effect from it.
    DPY::ShaderDef_D3DXEffect water;
    water.effect = "Water";
    water.techniques.resize(1);
    water.techniques[0].passes.resize(2);
    DPY_Shader* shader = handler->CreateShaderFromDef(&water);
    ASSERT_NE(shader, nullptr);
    EXPECT_TRUE(shader->effect->IsD3DXEffect()) << "Water";
    delete shader;
}

// A pass texture of the definition reaches the sampler although the effect's sampler names a
// texture parameter nobody set: each texel lands on its pixel, point-sampled.
TEST_F(GLEffectTest, D3DXEffectDrawsThePassTextureOfItsDefinition)
{
    handler->context.sources["PassTexture.fx"] = R"(#include "DPY_DX9.fxh"
texture g_tSurface;
sampler Surface = sampler_state
{
    Texture = <g_tSurface>;
    MinFilter = Point;
    MagFilter = Point;
    MipFilter = None;
    AddressU = Clamp;
    AddressV = Clamp;
};
struct TexturedVertex
{
    float4 position : POSITION;
    float2 uv : TEXCOORD0;
};
TexturedVertex PassVS(float4 position : POSITION, float2 uv : TEXCOORD0)
{
    TexturedVertex o;
    o.position = mul(position, g_mWorldViewProjection);
    o.uv = uv;
    return o;
}
float4 PassPS(float2 uv : TEXCOORD0) : COLOR { return tex2D(Surface, uv); }
technique Textured { pass Only { VertexShader = compile vs_1_1 PassVS(); PixelShader = compile ps_2_0 PassPS(); } }
)";
    struct Corner
    {
        float x, y, z, u, v;
    };
    // Half a pixel up and left, so that pixel centres (on whole coordinates, as in Direct3D 9) meet texel centres.
    const float left = -1.0f - 1.0f / kSize, right = 1.0f - 1.0f / kSize, top = 1.0f + 1.0f / kSize,
                bottom = -1.0f + 1.0f / kSize;
    // Clip space spans 2 units over 64 pixels, so half a pixel is 1 / 64. For example, left is -1
    // - 1 / 64 and top is 1 + 1 / 64.
    const Corner corners[4] = {
        {left, top, 0.5f, 0, 0}, {right, top, 0.5f, 1, 0}, {left, bottom, 0.5f, 0, 1}, {right, bottom, 0.5f, 1, 1}};
    const std::unique_ptr<DPY_Mesh> quad = MakeQuadMesh(FVF_XYZ | (1u << FVF_TEXCOUNT_SHIFT), corners, sizeof corners);
    const struct
    {
        const char* why;
        DPY::TextureDX9* texture;
        uint32_t (*texel)(uint32_t, uint32_t);
    } rows[] = {{"the checkerboard", checker, CheckerTexel}, {"the ramp", ramp, RampTexel}};
    // The effect stays bound to the definition that made it.
    DPY::ShaderDef_D3DXEffect definition;
    definition.effect = "PassTexture";
    definition.techniques.resize(1);
    definition.techniques[0].passes.resize(1);
    for (const auto& row : rows)
    {
        // Only the pass texture changes between rows, and the same definition object is drawn
        // again each time.
        definition.techniques[0].passes[0].textures = {row.texture};
        const DPY::Image image = DrawQuad(definition, *quad);
        ExpectImage(
            image, [&](uint32_t x, uint32_t y) { return FromArgb(Stored(row.texel(x, y), row.texture->Format())); },
            row.why);
    }
}

// The sample's lit effects on a quad facing the light (ambient 0.2, directional 0.6): the texture times 0.8; their
// shadow families take the directional light away where the shadow map (the extra texture, the light's clip space
// equal to the camera's) holds a depth nearer than the quad's.
TEST_F(GLEffectTest, LitSampleEffectsAndTheirShadowFamilies)
{
    struct Vertex
    {
        float x, y, z, nx, ny, nz, u, v;
    };
    // The normals (0, 0, -1) face the light direction (0, 0, 1). Depth 0.6 lies beyond the map's
    // 0.3 on the left and before its 1 on the right.
    const Vertex corners[4] = {{-1, 1, 0.6f, 0, 0, -1, 0, 0},
                               {1, 1, 0.6f, 0, 0, -1, 1, 0},
                               {-1, -1, 0.6f, 0, 0, -1, 0, 1},
                               {1, -1, 0.6f, 0, 0, -1, 1, 1}};
    const std::unique_ptr<DPY_Mesh> litQuad =
        MakeQuadMesh(FVF_XYZ | FVF_NORMAL | (1u << FVF_TEXCOUNT_SHIFT), corners, sizeof corners);
    DPY_ShaderGlobalConstantStorage& globals = *DPY_ShaderGlobalConstantStorage::InstancePointer();
    globals.SetFloat4(DPY::g_cLightAmbient, 0.2f, 0.2f, 0.2f, 1);
    globals.SetFloat4(DPY::g_cLightDirectional, 0.6f, 0.6f, 0.6f, 1);
    globals.SetFloat4(DPY::g_LightDirectionalBackColor, 0, 0, 0, 0);
    globals.SetFloat4(DPY::g_vLightDirection, 0, 0, 1, 0);
    globals.SetFloat4(DPY::g_FogParameters, 0, 0, 1, 1);
    globals.SetFloat4(DPY::g_DepthBias, 0.01f, 0, 0, 0);
    globals.SetFloat4(DPY::g_ShadowMapSize, float(kSize), float(kSize), 1.0f / float(kSize), 1.0f / float(kSize));
    globals.SetMatrix(DPY::g_mViewToLightProj, SPM::Mtx4::GetIdentity());
    // The occluder's depth 0.3 over the left half, nothing (1) over the right.
    DPY::TextureDX9* map = MakeTexture([](uint32_t x, uint32_t) { return x < kSize / 2 ? 0xFF4D4D4Du : 0xFFFFFFFFu; });
    DPY::TextureDX9* surface = MakeTexture([](uint32_t, uint32_t) { return 0xFF80C0FFu; });
    DPY::TextureDX9* glass = MakeTexture([](uint32_t, uint32_t) { return 0xFFFF8040u; });
    // The shadow map is the handler's extra texture on stage 5. It is reset to null at the end so
    // later shaders in the fixture do not receive it.
    handler->extraTextureStage = 5;
    handler->extraTexture = map;
    // The expected texture colours come from stored texels, and Glass multiplies the surface
    // texture by the glass texture.
    const Rgba a = FromArgb(Stored(0xFF80C0FF, surface->Format())), b = FromArgb(Stored(0xFFFF8040, glass->Format()));
    const struct
    {
        const char* effect;
        Rgba texture;
        bool shadows;
    } cases[] = {
        {"Material", a, false},
        {"Material:MaterialShadows", a, true},
        {"Glass", {a.r * b.r, a.g * b.g, a.b * b.b, 1}, false},
        {"Glass:GlassShadows", {a.r * b.r, a.g * b.g, a.b * b.b, 1}, true},
    };
    for (const auto& c : cases)
    {
        DPY_ShaderDef definition(DPY_ShaderDef::kPresetDiffuse);
        definition.effect = c.effect;
        definition.constants.SetTexture(0, surface);
        definition.constants.SetTexture(1, glass);
        const DPY::Image image = DrawQuad(definition, *litQuad);
        ExpectImage(
            image,
            [&](uint32_t x, uint32_t) {
                // The two columns at the map's split may sample either depth, so in the shadow
                // cases they are not checked.
                if (c.shadows && (x == kSize / 2 - 1 || x == kSize / 2))
                    return Rgba{0, 0, 0, -1};
                // In shadow only the 0.2 ambient remains; when lit, the light is 0.2 + 0.6 = 0.8.
                // A channel of 1 therefore draws as 51 or 204.
                const float light = c.shadows && x < kSize / 2 ? 0.2f : 0.8f;
                return Rgba{c.texture.r * light, c.texture.g * light, c.texture.b * light, 1};
            },
            c.effect);
    }
    handler->extraTexture = nullptr;
}

// The physics debug triangles' effect: the vertex colour times the texture, unlit.
TEST_F(GLEffectTest, DebugSnowModulatesTheVertexColourByItsTexture)
{
    struct Vertex
    {
        float x, y, z;
        uint32_t color;
        float u, v;
    };
    const uint32_t color = 0xFF3366CC;
    const Vertex corners[4] = {
        {-1, 1, 0.5f, color, 0, 0}, {1, 1, 0.5f, color, 1, 0}, {-1, -1, 0.5f, color, 0, 1}, {1, -1, 0.5f, color, 1, 1}};
    const std::unique_ptr<DPY_Mesh> quad =
        MakeQuadMesh(FVF_XYZ | FVF_DIFFUSE | (1u << FVF_TEXCOUNT_SHIFT), corners, sizeof corners);
    DPY::TextureDX9* snow = MakeTexture([](uint32_t, uint32_t) { return 0x80FF8040u; });
    DPY_ShaderDef definition(DPY_ShaderDef::kPresetDiffuse);
    definition.effect = "DebugSnow";
    definition.constants.SetTexture(0, snow);
    // The texel's alpha 0x80 plays no part in the expectation, because only RGB is compared.
    const Rgba texel = FromArgb(Stored(0x80FF8040, snow->Format())), vertex = FromArgb(color);
    ExpectImage(
        DrawQuad(definition, *quad),
        [&](uint32_t, uint32_t) {
            return Rgba{texel.r * vertex.r, texel.g * vertex.g, texel.b * vertex.b, 1};
        },
        "texture times vertex colour");
}

namespace
{
// Every ".sha" of the sample game: {texture folder relative to the data folder, shader name}.
std::vector<std::pair<std::string, std::string>> SampleShaderFiles()
{
    std::vector<std::pair<std::string, std::string>> found;
    // Only files directly inside a folder named Shaders count. Each entry keeps the folder above
    // Shaders, relative to the data folder, and the file name without its extension.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(ZEPH_DATA))
        if (entry.path().extension() == ".sha" && entry.path().parent_path().filename() == "Shaders")
            found.emplace_back(
                std::filesystem::relative(entry.path().parent_path().parent_path(), ZEPH_DATA).generic_string(),
                entry.path().stem().string());
    // Sorting makes the order of the shaders the same on every run.
    std::sort(found.begin(), found.end());
    return found;
}
} // namespace

// Every sample shader names its effect: below ps_2_0 ("noshaders" sets level 0) it draws with its preset, on
// the GL device with its effect; switching to the shadow family and back reloads every effect in place.
TEST_F(GLEffectTest, EverySampleShaderDrawsWithItsEffectOnPixelShader2AndItsPresetBelow)
{
    const auto files = SampleShaderFiles();
    ASSERT_GE(files.size(), 6u);
    DPY::TextureHandler& textures = *DPY::TextureHandler::InstancePointer();
    // Each texture folder is added once, even when several shaders share it or an earlier test
    // already added it.
    for (const auto& [folder, name] : files)
        if (std::find(textures.Directories().begin(), textures.Directories().end(), folder) ==
            textures.Directories().end())
            textures.AddDirectory(folder);
    DPY_Api& api = *DPY_Api::InstancePointer();
    const int32_t level = api.PixelShaderLevel();
    // Both levels lie below the level this fixture requires. At each one, every shader must use
    // the fixed-function effect of its definition's preset.
    for (const int32_t below : {0, 4})
    {
        api.SetPixelShaderLevel(below);
        for (const auto& [folder, name] : files)
        {
            DPY_Shader* shader = handler->CreateShader(name.c_str());
            ASSERT_NE(shader, nullptr) << name;
            EXPECT_EQ(shader->effect, &handler->context.FixedFunctionEffect(shader->definition->preset))
                << name << " at level " << below;
            delete shader;
        }
    }
    // The device's own level is restored before the effects are loaded for real.
    api.SetPixelShaderLevel(level);
    std::map<std::string, DPY_EffectDefDx9_ABC*> effects;
    for (const auto& [folder, name] : files)
    {
        DPY_Shader* shader = handler->CreateShader(name.c_str());
        ASSERT_NE(shader, nullptr) << name;
        const std::string& effect = shader->definition->effect;
        EXPECT_FALSE(effect.empty()) << name << " names no effect";
        EXPECT_EQ(effect.find_first_of(":/\\"), std::string::npos) << name << ": a bare word keeps its families words";
        EXPECT_EQ(dynamic_cast<DPY_FixedFunctionEffectDefDx9*>(shader->effect), nullptr) << name << " fell back";
        // An effect is D3DX exactly when its definition's type name is D3DX_EFFECT, in both
        // directions.
        EXPECT_EQ(shader->effect->IsD3DXEffect(), shader->definition->GetTypeName() == "D3DX_EFFECT") << name;
        EXPECT_EQ(shader->effect->name, effect) << name;
        effects[effect] = shader->effect;
        delete shader;
    }
    // The cache must map each effect name to the same pointers the shaders received, and hold no
    // other entries.
    EXPECT_EQ(handler->context.effects, effects) << "every effect cached under its name";

    // As the game turns shadows on: the shadow macros, then the "Shadows" family; then back.
    DPY_ShadowMap::EnableShadows(true);
    DPY_ShadowMap::EnablePCF(true);
    DPY_ShadowMap::SetSamplerRegister(5);
    for (const char* suffix : {"Shadows", ""})
    {
        // With the suffix "Shadows", each effect is renamed key:keyShadows, and with the empty
        // suffix it returns to key:key. The map still holds the same objects, so they were
        // reloaded rather than replaced.
        handler->SwitchTechniques(suffix);
        for (const auto& [key, effect] : effects)
            EXPECT_EQ(effect->name, key + ":" + key + suffix) << "reloaded in place, not fallen back to the old name";
    }
    DPY_ShadowMap::EnableShadows(false);
    DPY_ShadowMap::EnablePCF(false);
    EXPECT_EQ(handler->context.effects, effects);
    // None of these failure texts may appear in any line CountLines counts after all the loading
    // and switching above.
    for (const char* failure : {"not loaded", "No pixel shader", "No vertex shader", "No transform shader",
                                "does not compile", "does not link", "not found"})
        EXPECT_EQ(CountLines(failure), 0u) << failure;
}

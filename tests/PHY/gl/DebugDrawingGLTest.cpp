// Debug drawing through the GL device into a 64x64 back buffer, read back and compared
// with pictures worked out here from the same shapes: an orthographic view down z at half
// a pixel per unit, pixel centres on integer coordinates, y down. The triangles' snow shader
// is found in the models' texture folder of a data folder made for each test.
#include "PHY/ContactInfo.h"
#include "PHY/DebugDrawing.h"
#include "PHY/Geoms/Primitives.h"
#include "PHY/PhysicManager.h"
#include "PHY/TriangleRenderable.h"
#include "core/SYS/Window.h"
#include "display/Api.h"
#include "display/Driver.h"
#include "display/Image.h"
#include "display/PngCodec.h"
#include "display/Screen.h"
#include "display/ShaderFixture.h"
#include "support/OffscreenVideo.h"
#include "support/TemporaryDataFolder.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{
using namespace GPU;
using SPM::V3d;

constexpr int kSize = 64;
constexpr float kScale = 0.5f;
constexpr uint32_t kBackground = 0xFF000000u;

struct Point
{
    double x, y;
};

// Where the view puts a world point, in pixels.
Point ToScreen(const V3d& p)
{
    return {kSize / 2 + p.x * kScale, kSize / 2 - p.y * kScale};
}

struct Segment
{
    Point a, b;
    uint32_t colour;
};

double Distance(const Point& p, const Segment& s, double* along = nullptr)
{
    const double dx = s.b.x - s.a.x, dy = s.b.y - s.a.y;
    const double length2 = dx * dx + dy * dy;
    double t = length2 > 0 ? ((p.x - s.a.x) * dx + (p.y - s.a.y) * dy) / length2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    if (along)
        *along = std::min(t, 1 - t) * std::sqrt(length2);
    return std::hypot(p.x - (s.a.x + t * dx), p.y - (s.a.y + t * dy));
}

// The display on the GL device with the physics batches, looking down z.
class DebugDrawingGL : public ::testing::Test
{
protected:
    void SetUp() override
    {
        data = std::make_unique<ZephTest::TemporaryDataFolder>();
        std::filesystem::create_directories("Models/Textures/Shaders");
        std::filesystem::copy_file(ZEPH_DATA "/Models/Textures/Shaders/DebugSnow.sha",
                                   "Models/Textures/Shaders/DebugSnow.sha");
        std::filesystem::copy_file(ZEPH_DATA "/Models/Textures/snow.png", "Models/Textures/snow.png");
        UseOffscreenVideo();
        GPU::UseNullMachine(nullptr);
        DPY::Screen = DPY_Screen();
        DPY::Screen.width = DPY::Screen.height = kSize;
        window = std::make_unique<SYS_Window>(kSize, kSize, "physics drawing gl test", 0);
        ASSERT_NE(window->handle, nullptr);
        DPY_Api& api = DPY_Api::Instance();
        ASSERT_TRUE(api.InitDirect3D());
        ASSERT_TRUE(api.Create(window.get()));
        // Without pixel shaders, as "--noshaders" runs: the snow's preset, which the pictures work out (its
        // effect's picture is the display's test).
        api.SetPixelShaderLevel(0);
        device = api.Device();
        DPY::Driver& driver = DPY::Driver::Instance();
        driver.SetZEnable(false);
        driver.SetCullMode(DPY::kCullNone);
        Matrix projection;
        projection.m[0][0] = projection.m[1][1] = 2.0f * kScale / kSize;
        projection.m[2][2] = 1.0f / 200.0f;
        projection.m[3][2] = 0.5f;
        projection.m[3][3] = 1.0f;
        device->SetTransform(TS_VIEW, Matrix::Identity());
        device->SetTransform(TS_PROJECTION, projection);
        device->Clear(0, nullptr, CLEAR_TARGET, kBackground, 1.0f, 0);
        DPY::TextureHandler::Instance();
        DPY_ShaderHandler::Instance();
    }

    // The physics set-up, its snow shader made from the data folder as it now is.
    void StartPhysics()
    {
        PHY::PhysicManager::Instance().Initialize();
        PHY::SwitchRender();
    }

    void TearDown() override
    {
        if (PHY::IsLineRenderOn())
            PHY::SwitchRender();
        PHY::PhysicManager::Release();
        ReleaseShaderSingletons();
        DPY::Driver::Release();
        while (DPY_Api::InstancePointer())
            DPY_Api::Release();
        window.reset();
        data.reset();
    }

    // Draws triangles and compares them with the vertex colours modulated by the texel sampled.
    void DrawTriangleBatch(uint32_t cornerTexel);

    std::vector<uint32_t> ReadBack()
    {
        Texture* copy = nullptr;
        Surface* level = nullptr;
        Surface* backBuffer = nullptr;
        std::vector<uint32_t> pixels;
        if (Failed(device->CreateTexture(kSize, kSize, 1, 0, FMT_A8R8G8B8, POOL_SYSTEMMEM, &copy)))
            return pixels;
        copy->GetSurfaceLevel(0, &level);
        device->GetBackBuffer(0, 0, &backBuffer);
        if (Succeeded(device->GetRenderTargetData(backBuffer, level)))
        {
            const auto* bytes = reinterpret_cast<const uint32_t*>(level->Bytes().data());
            pixels.assign(bytes, bytes + kSize * kSize);
        }
        backBuffer->Release();
        level->Release();
        copy->Release();
        return pixels;
    }

    std::unique_ptr<SYS_Window> window;
    GPU::Device* device = nullptr;
    std::unique_ptr<ZephTest::TemporaryDataFolder> data;
};

// A box turned 30 degrees about z, white, with two red contacts: one facing -z (a circle of
// radius 30 flat in view, its line along +z seen end on) and one facing +x (its circle edge
// on, a vertical stroke, and its line 40 units along +x).
TEST_F(DebugDrawingGL, ABoxWireframeWithItsContacts)
{
    StartPhysics();
    const V3d size(40, 24, 10), boxAt(4, -2, 0);
    const float turn = 30.0f * float(M_PI) / 180.0f;
    PHY::Geoms::Box box(size.x, size.y, size.z);
    SPM::Mtx4 placement = SPM::Mtx4::GetIdentity();
    placement.rot.SetRotationZ(30.0f);
    placement.pos = boxAt;
    box.SetWorldMatrix(placement);

    struct Contact
    {
        V3d position, normal;
    };
    const Contact contacts[] = {{{-20, 10, 0}, {0, 0, -1}}, {{16, -16, 5}, {1, 0, 0}}};
    std::vector<PHY::ContactInfo> infos(2);
    for (int i = 0; i < 2; ++i)
        for (int k = 0; k < 3; ++k)
        {
            infos[i].contact.geom.pos[k] = (&contacts[i].position.x)[k];
            infos[i].contact.geom.normal[k] = (&contacts[i].normal.x)[k];
        }
    box.AddContacts(infos.data(), infos.data() + infos.size());
    box.Render();
    const std::vector<uint32_t> pixels = ReadBack();
    ASSERT_EQ(pixels.size(), size_t(kSize * kSize));

    // The picture's segments: the box's rectangle (its z edges are points in this view).
    std::vector<Segment> segments;
    const double c = std::cos(turn), s = std::sin(turn);
    const auto corner = [&](double x, double y) {
        return ToScreen(V3d(float(x * c - y * s + boxAt.x), float(x * s + y * c + boxAt.y), 0));
    };
    const double hx = size.x / 2, hy = size.y / 2;
    const Point corners[4] = {corner(-hx, -hy), corner(hx, -hy), corner(hx, hy), corner(-hx, hy)};
    for (int i = 0; i < 4; ++i)
        segments.push_back({corners[i], corners[(i + 1) % 4], 0xFFFFFFFFu});
    // The flat contact: ten chords of its circle.
    for (int i = 0; i < 10; ++i)
    {
        const double a0 = i * M_PI / 5, a1 = (i + 1) * M_PI / 5;
        const V3d p = contacts[0].position;
        segments.push_back({ToScreen(p + V3d(float(30 * std::cos(a0)), float(30 * std::sin(a0)), 0)),
                            ToScreen(p + V3d(float(30 * std::cos(a1)), float(30 * std::sin(a1)), 0)), 0xFFFF0000u});
    }
    // The contact facing +x: its circle spans y +-30, its line runs 40 along x.
    const V3d q = contacts[1].position;
    segments.push_back({ToScreen(q + V3d(0, -30, 0)), ToScreen(q + V3d(0, 30, 0)), 0xFFFF0000u});
    segments.push_back({ToScreen(q), ToScreen(q + V3d(40, 0, 0)), 0xFFFF0000u});

    int checked = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            const Point centre{double(x), double(y)};
            const uint32_t pixel = pixels[y * kSize + x];
            double nearest = 1e9;
            bool sure = false;
            std::vector<uint32_t> colours;
            for (const Segment& segment : segments)
            {
                double along = 0;
                const double d = Distance(centre, segment, &along);
                nearest = std::min(nearest, d);
                if (d <= 1.0)
                    colours.push_back(segment.colour);
                // Away from the ends, a pixel this close to a line is the one its column or row lights.
                sure = sure || (d <= 0.3 && along >= 1.0);
            }
            if (nearest > 1.0)
                EXPECT_EQ(pixel, kBackground) << "away from every line at " << x << ", " << y;
            else if (sure)
            {
                ++checked;
                EXPECT_NE(std::find(colours.begin(), colours.end(), pixel), colours.end())
                    << "on a line at " << x << ", " << y << ": " << std::hex << pixel;
            }
        }
    EXPECT_GT(checked, 100) << "most of the picture is checked";
    box.ClearContacts();
}

// Triangles from two calls in one batch, flat ones and one whose colours blend across it, drawn
// through the snow shader: every vertex samples the snow's corner, which modulates its colour.
void DebugDrawingGL::DrawTriangleBatch(uint32_t cornerTexel)
{
    struct Triangle
    {
        V3d corners[3];
        uint32_t colours[3];
    };
    const Triangle triangles[] = {
        {{{-56, 50, 0}, {-8, 50, 0}, {-56, 4, 0}}, {0xFF2080C0u, 0xFF2080C0u, 0xFF2080C0u}},
        {{{8, 56, 0}, {56, 8, 0}, {56, 56, 0}}, {0xFF40C020u, 0xFF40C020u, 0xFF40C020u}},
        {{{-50, -8, 0}, {50, -8, 0}, {0, -58, 0}}, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu}},
    };
    class Batch : public PHY::TriangleRenderable
    {
    public:
        explicit Batch(const Triangle (&t)[3]) : t_(t) {}
        void RenderTriangles() override
        {
            AddTriangles({0, 1, 2}, {t_[0].corners[0], t_[0].corners[1], t_[0].corners[2]},
                         {t_[0].colours[0], t_[0].colours[1], t_[0].colours[2]});
            AddTriangles({0, 1, 2, 3, 4, 5},
                         {t_[1].corners[0], t_[1].corners[1], t_[1].corners[2], t_[2].corners[0], t_[2].corners[1],
                          t_[2].corners[2]},
                         {t_[1].colours[0], t_[1].colours[1], t_[1].colours[2], t_[2].colours[0], t_[2].colours[1],
                          t_[2].colours[2]});
        }

    private:
        const Triangle (&t_)[3];
    };
    Batch(triangles).Render();
    const std::vector<uint32_t> pixels = ReadBack();
    ASSERT_EQ(pixels.size(), size_t(kSize * kSize));

    int inside = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            const uint32_t pixel = pixels[y * kSize + x];
            bool onEdge = false, covered = false;
            double expected[3] = {0, 0, 0};
            for (const Triangle& t : triangles)
            {
                Point p[3];
                for (int i = 0; i < 3; ++i)
                    p[i] = ToScreen(t.corners[i]);
                const double area = (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[2].x - p[0].x) * (p[1].y - p[0].y);
                double w[3];
                for (int i = 0; i < 3; ++i)
                {
                    const Point& a = p[(i + 1) % 3];
                    const Point& b = p[(i + 2) % 3];
                    w[i] = ((b.x - a.x) * (y - a.y) - (x - a.x) * (b.y - a.y)) / area;
                }
                const double smallest = std::min({w[0], w[1], w[2]});
                // Pixel centres within a hair of an edge are left to the fill rule.
                const double edgeDistance = std::min({std::fabs(w[0]), std::fabs(w[1]), std::fabs(w[2])});
                onEdge = onEdge || edgeDistance < 0.02;
                if (smallest <= 0)
                    continue;
                covered = true;
                for (int channel = 0; channel < 3; ++channel)
                {
                    const double texel = double(cornerTexel >> (16 - 8 * channel) & 0xFF) / 255.0;
                    for (int i = 0; i < 3; ++i)
                        expected[channel] += w[i] * double(t.colours[i] >> (16 - 8 * channel) & 0xFF) * texel;
                }
            }
            if (onEdge)
                continue;
            if (!covered)
            {
                EXPECT_EQ(pixel, kBackground) << "outside at " << x << ", " << y;
                continue;
            }
            ++inside;
            for (int channel = 0; channel < 3; ++channel)
                EXPECT_NEAR(double(pixel >> (16 - 8 * channel) & 0xFF), expected[channel], 2.5)
                    << "channel " << channel << " at " << x << ", " << y;
        }
    EXPECT_GT(inside, 1000) << "most of the picture is covered";
}

TEST_F(DebugDrawingGL, ATriangleBatchInTheSampleGameSnowShowsItsVertexColours)
{
    StartPhysics();
    DrawTriangleBatch(0xFFFFFFFFu);
}

TEST_F(DebugDrawingGL, ATriangleBatchInATintedSnowIsModulatedByIt)
{
    DPY::Image tint;
    ASSERT_TRUE(tint.Create(DPY::kFormat8888, 4, 4));
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x)
            tint.SetPixel(x, y, 0x8080FF40u);
    ASSERT_TRUE(DPY::WritePNG("Models/Textures/snow.png", tint));
    StartPhysics();
    DrawTriangleBatch(0x8080FF40u);
}
} // namespace

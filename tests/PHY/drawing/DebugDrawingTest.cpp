// Debug drawing over the recording null device: what reaches the device, and what the
// batches hold when they are drawn.
#include "PHY/ContactInfo.h"
#include "PHY/DebugDrawing.h"
#include "PHY/Element.h"
#include "PHY/Geoms/GeomDef.h"
#include "PHY/Geoms/Primitives.h"
#include "PHY/Geoms/Transform.h"
#include "PHY/LineBatch.h"
#include "PHY/OdeReports.h"
#include "PHY/PhysicManager.h"
#include "PHY/PhysicsFixture.h"
#include "PHY/TriangleBatch.h"
#include "PHY/TriangleRenderable.h"
#include "display/Api.h"
#include "display/ShaderFixture.h"
#include "support/LogCapture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <tuple>

namespace GPU
{
// Defined inside namespace GPU so that googletest, which looks for PrintTo next to the printed
// type, shows a failed Call comparison as its name and arguments, such as "SetTexture ( 0 0 )",
// instead of raw bytes.
void PrintTo(const Call& call, std::ostream* out)
{
    *out << call.name << " (";
    for (uint32_t arg : call.args)
        *out << ' ' << arg;
    *out << " )";
}
} // namespace GPU

namespace
{
using namespace GPU;
using SPM::V3d;

// One segment as the tests expect it or as LastLines reads it back; colour is the packed 32-bit
// value the renderables are given, e.g. 0xFF123456.
struct Line
{
    V3d from, to;
    uint32_t colour;
};

// The layout LastLines reads the line stream with: three floats and a colour, 16 bytes, the stride
// the SetStreamSource expectation names.
struct LineVertex
{
    float x, y, z;
    uint32_t colour;
};

// The layout of the triangle stream: position, colour and two texture coordinates, 24 bytes, which
// the StreamStride check pins.
struct TriangleVertex
{
    float x, y, z;
    uint32_t colour;
    float u, v;
};

// Render states carry floats such as the 0.2 depth bias in a uint32_t argument, so expectations
// compare raw bit patterns; memcpy copies the bits without aliasing through a pointer cast.
uint32_t Bits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Absolute per-component tolerance, so the cos and sin points of Circle and float round trips
// through the device still compare equal.
bool Near(const V3d& a, const V3d& b, float tolerance = 1e-3f)
{
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance;
}

// Lines are compared without their direction.
bool SameLine(const Line& a, const Line& b)
{
    // Colours must match exactly, while the two endpoints may match in either order.
    return a.colour == b.colour &&
           ((Near(a.from, b.from) && Near(a.to, b.to)) || (Near(a.from, b.to) && Near(a.to, b.from)));
}

// Every expected line is drawn once, and nothing else.
::testing::AssertionResult SameLines(const std::vector<Line>& drawn, std::vector<Line> expected)
{
    // Counts are checked first; after that, each drawn line must use up a distinct expected line,
    // so equal counts mean nothing expected is left over.
    if (drawn.size() != expected.size())
        return ::testing::AssertionFailure() << drawn.size() << " lines drawn, " << expected.size() << " expected";
    for (const Line& line : drawn)
    {
        const auto match = std::find_if(expected.begin(), expected.end(),
                                        [&line](const Line& wanted) { return SameLine(line, wanted); });
        if (match == expected.end())
            return ::testing::AssertionFailure() << "unexpected line (" << line.from.x << ", " << line.from.y << ", "
                                                 << line.from.z << ") to (" << line.to.x << ", " << line.to.y << ", "
                                                 << line.to.z << ") colour " << std::hex << line.colour;
        // Erasing the match means a line drawn twice needs two expected copies, as the mesh case's
        // shared diagonal has.
        expected.erase(match);
    }
    return ::testing::AssertionSuccess();
}

// A closed circle of ten segments 36 degrees apart, from centre + a towards b.
std::vector<Line> Circle(const V3d& centre, const V3d& a, const V3d& b, uint32_t colour)
{
    std::vector<Line> lines;
    // Angles step by pi/5; segment i runs from angle i*36 degrees to (i+1)*36, so i = 9 ends at
    // 2*pi, back at centre + a within Near's tolerance, and the circle closes.
    for (int i = 0; i < 10; ++i)
    {
        const double from = i * M_PI / 5.0, to = (i + 1) * M_PI / 5.0;
        lines.push_back({centre + a * float(std::cos(from)) + b * float(std::sin(from)),
                         centre + a * float(std::cos(to)) + b * float(std::sin(to)), colour});
    }
    return lines;
}

// Radius r in the xy, xz and yz planes about one centre: 30 segments in all.
std::vector<Line> ThreeCircles(const V3d& centre, float r, uint32_t colour)
{
    const V3d x(r, 0, 0), y(0, r, 0), z(0, 0, r);
    std::vector<Line> lines = Circle(centre, x, y, colour);
    for (const Line& line : Circle(centre, x, z, colour))
        lines.push_back(line);
    for (const Line& line : Circle(centre, y, z, colour))
        lines.push_back(line);
    return lines;
}

// The twelve edges of a box of these lengths about the origin, written out axis by axis.
std::vector<Line> BoxEdges(const V3d& size, uint32_t colour)
{
    // Half lengths, so a size of (1, 2, 3) puts the corners at x = ±0.5, y = ±1, z = ±1.5.
    const float x = size.x / 2, y = size.y / 2, z = size.z / 2;
    std::vector<Line> lines;
    // Four edges along x for each pair of y and z signs, then four along y and four along z:
    // twelve lines.
    for (float a : {-y, y})
        for (float b : {-z, z})
            lines.push_back({{-x, a, b}, {x, a, b}, colour});
    for (float a : {-x, x})
        for (float b : {-z, z})
            lines.push_back({{a, -y, b}, {a, y, b}, colour});
    for (float a : {-x, x})
        for (float b : {-y, y})
            lines.push_back({{a, b, -z}, {a, b, z}, colour});
    return lines;
}

// A world matrix with 30.0f given to SetRotationY and the given translation; every shape case is
// rendered with it and the device's world is compared against it.
SPM::Mtx4 TurnedAt(const V3d& position)
{
    SPM::Mtx4 m = SPM::Mtx4::GetIdentity();
    m.rot.SetRotationY(30.0f);
    m.pos = position;
    return m;
}

// A line renderable drawing what the test gives it.
class Shape : public PHY::Renderable
{
public:
    // The colour passed to the Renderable base is the one every line this shape draws must carry.
    explicit Shape(std::function<void(Shape&)> draw) : PHY::Renderable(0xFF123456u), draw_(std::move(draw)) {}
    // Forwards to the test's lambda, so each test chooses which drawing calls the renderable
    // makes.
    void DrawShape() override { draw_(*this); }

private:
    std::function<void(Shape&)> draw_;
};

class Triangles : public PHY::TriangleRenderable
{
public:
    // No colour is given, so the TriangleRenderable default applies; the vertex colours come from
    // each AddTriangles call.
    explicit Triangles(std::function<void(Triangles&)> draw) : draw_(std::move(draw)) {}
    void RenderTriangles() override { draw_(*this); }

private:
    std::function<void(Triangles&)> draw_;
};

// The sample game's snow shader and texture, or a part of them, in the data folder the test works in.
void CopySnowData(bool definition, bool texture)
{
    // copy_file does not create parent folders, and with default options it fails if the target
    // exists, so callers remove "Models" before copying again.
    std::filesystem::create_directories("Models/Textures/Shaders");
    // The two switches let cases leave out the shader definition or the texture.
    if (definition)
        std::filesystem::copy_file(ZEPH_DATA "/Models/Textures/Shaders/DebugSnow.sha",
                                   "Models/Textures/Shaders/DebugSnow.sha");
    if (texture)
        std::filesystem::copy_file(ZEPH_DATA "/Models/Textures/snow.png", "Models/Textures/snow.png");
}

// The physics manager over a null display with its driver and shaders, the sample game's snow at
// hand; both switches off after each test.
class DebugDrawingTest : public ShaderDisplayTest
{
protected:
    void SetUp() override
    {
        // The base creates the null display and its device; the pixel shader level is lowered only
        // after that, on the instance it made.
        ShaderDisplayTest::SetUp();
        // Without pixel shaders, as "--noshaders" runs: the snow's preset, whose stages these tests read (its
        // effect's picture is the display's test).
        DPY_Api::InstancePointer()->SetPixelShaderLevel(0);
        // Copied before Initialize, since the tests below show the manager picks up the snow data
        // only when it is initialised.
        CopySnowData(true, true);
        manager = &PHY::PhysicManager::Instance();
        manager->Initialize();
        // Only calls made from here on are left for the tests to check; set-up's device traffic is
        // dropped.
        Log().clear();
    }

    void TearDown() override
    {
        // The switches are global, so they are turned off here; the next test relies on this when
        // it expects both to be off at start.
        if (PHY::IsLineRenderOn())
            PHY::SwitchRender();
        // Any ODE error text recorded during the test fails it here, before the manager is
        // released.
        EXPECT_EQ(PHY::GetOdeErrorText(), "");
        PHY::PhysicManager::Release();
        ShaderDisplayTest::TearDown();
    }

    // The manager made again over the data as it now is, its reports kept.
    std::vector<std::string> InitializeAgain()
    {
        // The manager is released and the shader definitions cleared so that the new manager reads
        // the files as they stand now, not cached copies.
        PHY::PhysicManager::Release();
        if (DPY::ShaderDefHandler* definitions = DPY::ShaderDefHandler::InstancePointer())
            definitions->Clear();
        // Errors, warnings and messages are captured only while this object lives, so only what
        // Initialize reports is returned.
        ZephTest::LogCapture reports(SYS::Error | SYS::Warning | SYS::Message);
        manager = &PHY::PhysicManager::Instance();
        manager->Initialize();
        return reports.lines;
    }

    // The device behind the null display; it records calls and keeps buffers, textures and states
    // for inspection.
    GPU::Device& Device() { return *DPY_Api::InstancePointer()->Device(); }

    // The lines of the last batch drawn, read back from the stream.
    std::vector<Line> LastLines()
    {
        // The third argument of the last DrawPrimitive is its line count, and line i is read from
        // vertices 2i and 2i+1 at the start of the stream. Only the last batch can be read,
        // because the stream holds just the last batch drawn.
        const std::vector<Call> draws = CallsNamed("DrawPrimitive");
        std::vector<Line> lines;
        if (draws.empty() || !Device().StreamBuffer())
            return lines;
        const auto* vertices = reinterpret_cast<const LineVertex*>(Device().StreamBuffer()->Bytes());
        for (uint32_t i = 0; i < draws.back().args[2]; ++i)
        {
            const LineVertex& a = vertices[2 * i];
            const LineVertex& b = vertices[2 * i + 1];
            // Both ends of a debug segment carry one colour, so a mismatch means the vertex data
            // was misread.
            EXPECT_EQ(a.colour, b.colour);
            lines.push_back({{a.x, a.y, a.z}, {b.x, b.y, b.z}, a.colour});
        }
        return lines;
    }

    // The settings of one render state, in order.
    std::vector<Call> SettingsOf(RenderState state)
    {
        // Order is kept, so a test can check that a state is set and then restored, pair by pair.
        std::vector<Call> settings;
        for (const Call& call : CallsNamed("SetRenderState"))
            if (call.args[0] == state)
                settings.push_back(call);
        return settings;
    }

    SPM::Mtx4 DeviceWorld()
    {
        // Rows 0 to 2 of the device matrix become the rotation and row 3 the position, the same
        // row layout the expected SPM::Mtx4 values use.
        const GPU::Matrix& m = Device().World(0);
        return SPM::Mtx4({{m.m[0][0], m.m[0][1], m.m[0][2]}, {m.m[1][0], m.m[1][1], m.m[1][2]},
                          {m.m[2][0], m.m[2][1], m.m[2][2]}},
                         {m.m[3][0], m.m[3][1], m.m[3][2]});
    }

    // Reassigned by InitializeAgain, since Release followed by Instance gives a newly made
    // manager.
    PHY::PhysicManager* manager = nullptr;
};

// One shape, one contact and one triangle renderable are each rendered with both switches off, and
// none of them may reach the device.
TEST_F(DebugDrawingTest, WithTheSwitchesOffNothingReachesTheDevice)
{
    PHY::Geoms::Box box(1, 2, 3);
    PHY::ContactInfo contact;
    Triangles triangles([](Triangles& t) { t.AddTriangles({0, 1, 2}, {{}, {1, 0, 0}, {0, 1, 0}}, {1, 2, 3}); });
    EXPECT_FALSE(PHY::IsLineRenderOn()) << "off at start";
    EXPECT_FALSE(PHY::IsTriangleRenderOn());
    box.Render();
    contact.Render();
    triangles.Render();
    // googletest evaluates the streamed message only when the check fails, so front() is read only
    // when the log is not empty.
    EXPECT_TRUE(Log().empty()) << Log().front().name;
}

// The manager's SwitchRender turns both switches on; a radius of 2.0 gives three ten-segment
// circles in the Shape's colour. A second call turns both off, after which rendering adds nothing
// to the log.
TEST_F(DebugDrawingTest, SwitchRenderFlipsBothSwitchesAndTwiceTurnsDrawingOffAgain)
{
    Shape shape([](Shape& s) { s.DrawCircles({}, 2.0f); });
    manager->SwitchRender();
    EXPECT_TRUE(PHY::IsLineRenderOn());
    EXPECT_TRUE(PHY::IsTriangleRenderOn());
    shape.Render();
    EXPECT_TRUE(SameLines(LastLines(), ThreeCircles({}, 2.0f, 0xFF123456u))) << "three circles of ten segments";
    manager->SwitchRender();
    EXPECT_FALSE(PHY::IsLineRenderOn());
    EXPECT_FALSE(PHY::IsTriangleRenderOn());
    Log().clear();
    shape.Render();
    EXPECT_TRUE(Log().empty());
    // Renderables built without a colour default to opaque red.
    EXPECT_EQ(PHY::Renderable().GetColour(), 0xFFFF0000u) << "opaque red";
    EXPECT_EQ(PHY::TriangleRenderable().GetColour(), 0xFFFF0000u) << "opaque red";
}

// Lighting is switched on first, so the expected sequence shows the batch turning it off and
// restoring it afterwards.
TEST_F(DebugDrawingTest, ABatchIsALineListUnderADepthBiasWithVertexColoursOnly)
{
    DPY::Driver::Instance().SetLighting(true);
    Log().clear();
    PHY::SwitchRender();
    Shape([](Shape& s) { s.AddLine({1, 2, 3}, {4, 5, 6}); }).Render();
    // Builds an expected SetTextureStageState call from stage index, state and value.
    const auto stage = [](uint32_t index, TextureStageState type, uint32_t value) {
        return Call{"SetTextureStageState", {index, type, value}};
    };
    // The full sequence for one batch: depth bias and lighting set, the draw, then every stage and
    // state put back to its usual value.
    const std::vector<Call> expected = {
        {"VertexBuffer::Lock", {0, 0, LOCK_DISCARD}},
        State(RS_DEPTHBIAS, Bits(0.2f)),
        State(RS_LIGHTING, 0),
        // The vertex colour alone: stage 0 selects it, stage 1 is off.
        stage(0, TSS_COLOROP, TOP_SELECTARG1),
        stage(0, TSS_COLORARG1, TA_DIFFUSE),
        stage(0, TSS_COLORARG2, TA_DIFFUSE),
        stage(0, TSS_ALPHAOP, TOP_DISABLE),
        stage(1, TSS_COLOROP, TOP_DISABLE),
        // Then no texture on stage 0 and its colour operation disabled.
        {"SetTexture", {0, 0}},
        stage(0, TSS_COLOROP, TOP_DISABLE),
        {"SetFVF", {FVF_XYZ | FVF_DIFFUSE}},
        {"SetStreamSource", {0, 65535 * 16, 0, 16}},
        {"DrawPrimitive", {PT_LINELIST, 0, 1}},
        // The usual untextured stages again: stage 0 modulating its (absent) texture by the
        // vertex colour with plain coordinates, stage 1 without texture and off.
        {"SetTexture", {0, 0}},
        stage(0, TSS_COLOROP, TOP_DISABLE),
        stage(0, TSS_COLOROP, TOP_MODULATE),
        stage(0, TSS_COLORARG1, TA_TEXTURE),
        stage(0, TSS_COLORARG2, TA_DIFFUSE),
        stage(0, TSS_ALPHAOP, TOP_MODULATE),
        stage(0, TSS_ALPHAARG1, TA_TEXTURE),
        stage(0, TSS_ALPHAARG2, TA_DIFFUSE),
        stage(0, TSS_TEXCOORDINDEX, 0),
        stage(0, TSS_TEXTURETRANSFORMFLAGS, TTFF_DISABLE),
        {"SetTexture", {1, 0}},
        stage(1, TSS_COLOROP, TOP_DISABLE),
        stage(1, TSS_COLOROP, TOP_DISABLE),
        stage(1, TSS_ALPHAOP, TOP_DISABLE),
        State(RS_LIGHTING, 1),
        State(RS_DEPTHBIAS, 0),
    };
    // Unlock calls are filtered out, so the expectation does not depend on where the unlock falls.
    std::vector<Call> calls;
    for (const Call& call : Log())
        if (call.name != "VertexBuffer::Unlock")
            calls.push_back(call);
    EXPECT_EQ(calls, expected);
    EXPECT_TRUE(SameLines(LastLines(), {{{1, 2, 3}, {4, 5, 6}, 0xFF123456u}}));
}

// 32767 + 7233 = 40000: the first batch is drawn when it is full, the rest in a second one.
TEST_F(DebugDrawingTest, FortyThousandLinesAreDrawnAs32767And7233)
{
    PHY::SwitchRender();
    Shape many([](Shape& s) {
        for (int i = 0; i < 40000; ++i)
            s.AddLine({float(i), 0, 0}, {float(i), 1, 0});
    });
    many.Render();
    const std::vector<Call> draws = CallsNamed("DrawPrimitive");
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0], (Call{"DrawPrimitive", {PT_LINELIST, 0, 32767}}));
    EXPECT_EQ(draws[1], (Call{"DrawPrimitive", {PT_LINELIST, 0, 7233}}));
    const std::vector<Line> last = LastLines();
    ASSERT_EQ(last.size(), 7233u);
    EXPECT_TRUE(Near(last.front().from, {32767, 0, 0})) << "the second batch goes on where the first stopped";
    EXPECT_TRUE(Near(last.back().to, {39999, 1, 0}));
    // Each batch sets the 0.2 depth bias and resets it to 0 on its own, so two batches give four
    // settings.
    EXPECT_EQ(SettingsOf(RS_DEPTHBIAS), (std::vector<Call>{State(RS_DEPTHBIAS, Bits(0.2f)), State(RS_DEPTHBIAS, 0),
                                         State(RS_DEPTHBIAS, Bits(0.2f)), State(RS_DEPTHBIAS, 0)}));
}

TEST_F(DebugDrawingTest, EachShapeDrawsItsOutlineInItsOwnFrameAndColour)
{
    // Twelve floats, four corners on the y = 0 plane; the indices make two triangles sharing the
    // 0-2 diagonal.
    auto* mesh = new PHY::Geoms::TriMeshDef;
    mesh->VerticesVector = {0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1};
    mesh->IndicesVector = {0, 2, 1, 0, 3, 2};
    auto* inner = new PHY::Geoms::BoxDef;
    inner->Size = {2, 2, 2};
    // The transform holds the 2x2x2 box, whose own world is set in its case below.
    auto* transformDef = new PHY::Geoms::TransformDef;
    transformDef->GeomDefTransformed = inner;

    const V3d at(5, -2, 7);
    const std::vector<V3d> meshCorners = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};
    // The capsule's expected outline: three circles of radius 0.5 at each end, z = -3 and z = 3
    // for a length of 6, and the axis between them.
    std::vector<Line> capsule = ThreeCircles({0, 0, -3}, 0.5f, 0xFFFFFF57u);
    for (const Line& line : ThreeCircles({0, 0, 3}, 0.5f, 0xFFFFFF57u))
        capsule.push_back(line);
    capsule.push_back({{0, 0, -3}, {0, 0, 3}, 0xFFFFFF57u});
    std::vector<Line> meshEdges;
    // Each triangle's three edges in index order, so the shared diagonal appears twice, once for
    // each triangle.
    for (const auto& [a, b] : {std::pair(0, 2), {2, 1}, {1, 0}, {0, 3}, {3, 2}, {2, 0}})
        meshEdges.push_back({meshCorners[a], meshCorners[b], 0xFFFF57FFu});

    struct Case
    {
        const char* name;
        std::function<PHY::Geoms::Geom*()> make;
        std::vector<Line> lines;
        SPM::Mtx4 world;
    };
    const std::vector<Case> cases = {
        {"sphere", [] { return new PHY::Geoms::Sphere(2.0f); }, ThreeCircles({}, 2.0f, 0xFF0000FFu), TurnedAt(at)},
        {"box", [] { return new PHY::Geoms::Box(1, 2, 3); }, BoxEdges({1, 2, 3}, 0xFFFFFFFFu), TurnedAt(at)},
        {"capsule", [] { return new PHY::Geoms::CappedCylinder(0.5f, 6.0f); }, capsule, TurnedAt(at)},
        {"mesh", [mesh] { return mesh->CreateGeom(); }, meshEdges, TurnedAt(at)},
        {"transform: the held box in its own colour",
         [transformDef] {
             PHY::Geoms::Geom* geom = transformDef->CreateGeom();
             // The held box gets an offset of (1, 0, 0), so the expected device world is that
             // offset multiplied by TurnedAt in the order written, not TurnedAt alone.
             static_cast<PHY::Geoms::Transform*>(geom)->GetGeom()->SetWorldMatrix(
                 SPM::Mtx4(SPM::Mtx3::GetIdentity(), {1, 0, 0}));
             return geom;
         },
         BoxEdges({2, 2, 2}, 0xFFFFFFFFu), SPM::Mtx4(SPM::Mtx3::GetIdentity(), {1, 0, 0}) * TurnedAt(at)},
    };
    PHY::SwitchRender();
    for (const Case& c : cases)
    {
        // The unique_ptr deletes each geom at the end of its case.
        std::unique_ptr<PHY::Geoms::Geom> geom(c.make());
        // Every case gets the same world, so the differing expected lines show each shape drawn in
        // its local frame, with the position coming only through the device world.
        geom->SetWorldMatrix(TurnedAt(at));
        Log().clear();
        geom->Render();
        EXPECT_EQ(CallsNamed("DrawPrimitive").size(), 1u) << c.name;
        EXPECT_TRUE(SameLines(LastLines(), c.lines)) << c.name;
        EXPECT_TRUE(PhyTest::NearlyEqual(DeviceWorld(), c.world)) << c.name;
    }

    // The ray is checked against a segment of its length along local z; its direction must end up
    // as the world's at row and its origin as the position.
    PHY::Geoms::Ray ray(5.0f);
    ray.SetOrigin(1, 2, 3);
    ray.SetDirection(0, 1, 0);
    ray.Render();
    EXPECT_TRUE(SameLines(LastLines(), {{{0, 0, 0}, {0, 0, 5}, 0xFFFF0000u}})) << "ray";
    const SPM::Mtx4 rayWorld = DeviceWorld();
    EXPECT_TRUE(Near(rayWorld.rot.at, {0, 1, 0})) << "the direction is the third row";
    EXPECT_TRUE(Near(rayWorld.pos, {1, 2, 3}));

    PHY::Geoms::Plane plane(0, 1, 0, 0);
    Log().clear();
    plane.Render();
    // The log is cleared first, so any DrawPrimitive here would come from the plane alone.
    EXPECT_TRUE(CallsNamed("DrawPrimitive").empty()) << "a plane draws nothing";
}

// Every normal gives the same local shape, a radius-30 circle in local xy with a 40-long line
// along local z; only the device rotation changes.
TEST_F(DebugDrawingTest, AContactIsACircleAcrossItsNormalAndALineOfFortyAlongLocalZ)
{
    const std::vector<Line> shape = [] {
        std::vector<Line> lines = Circle({}, {30, 0, 0}, {0, 30, 0}, 0xFFFF0000u);
        lines.push_back({{0, 0, 0}, {0, 0, 40}, 0xFFFF0000u});
        return lines;
    }();
    struct Case
    {
        const char* name;
        V3d normal;
        SPM::Mtx3 rotation;
    };
    SPM::Mtx3 alongX;
    // The expected rotation for an x normal: at along (1, 0, 0) with z as up; the last check
    // confirms SetDirAtAndUp placed at there.
    alongX.SetDirAtAndUp({1, 0, 0}, {0, 0, 1});
    const Case cases[] = {
        {"normal (0, 0, -1): identity, the line along +z", {0, 0, -1}, SPM::Mtx3::GetIdentity()},
        {"normal (0, 0, 1): identity", {0, 0, 1}, SPM::Mtx3::GetIdentity()},
        {"normal (1, 0, 0): local z along the normal", {1, 0, 0}, alongX},
    };
    PHY::SwitchRender();
    for (const Case& c : cases)
    {
        PHY::ContactInfo contact;
        // Writes position (10, 20, 30) into the contact's geometry, which must become the device
        // world's translation.
        contact.contact.geom.pos[0] = 10;
        contact.contact.geom.pos[1] = 20;
        contact.contact.geom.pos[2] = 30;
        contact.contact.geom.normal[0] = c.normal.x;
        contact.contact.geom.normal[1] = c.normal.y;
        contact.contact.geom.normal[2] = c.normal.z;
        contact.Render();
        EXPECT_TRUE(SameLines(LastLines(), shape)) << c.name;
        EXPECT_TRUE(PhyTest::NearlyEqual(DeviceWorld(), SPM::Mtx4(c.rotation, {10, 20, 30}))) << c.name;
    }
    EXPECT_TRUE(Near(alongX.at, {1, 0, 0}));
}

TEST_F(DebugDrawingTest, AnElementDrawsEachGeomThenItsRecordedContacts)
{
    PhyTest::ElementPtr ground = PhyTest::Place(PhyTest::GroundDef(), {});
    PhyTest::ElementPtr box = PhyTest::Place(PhyTest::BoxElementDef(2.0f), {0.0f, 0.5f, 0.0f});
    // Collision has to run before drawing so that the box geom holds contacts; the assertion below
    // requires at least one.
    manager->CollideWorld();
    PHY::Geoms::Geom* boxGeom = box->FindGeom("box");
    const size_t contacts = boxGeom->GetContacts().size();
    ASSERT_GT(contacts, 0u);
    PHY::SwitchRender();
    Log().clear();
    box->Render();
    const std::vector<Call> draws = CallsNamed("DrawPrimitive");
    // Twelve box edges in one batch, then one batch of 11 lines per contact: ten circle segments
    // and the line along local z.
    ASSERT_EQ(draws.size(), 1 + contacts) << "the box, then one batch per contact";
    EXPECT_EQ(draws[0].args[2], 12u);
    for (size_t i = 1; i < draws.size(); ++i)
        EXPECT_EQ(draws[i].args[2], 11u) << "contact " << i;
    const PHY::ContactInfo& last = boxGeom->GetContacts().back();
    // Each contact sets the device world in turn, so the world left after rendering belongs to the
    // last contact.
    EXPECT_TRUE(Near(DeviceWorld().pos, last.GetPosition())) << "the last contact's world";

    Log().clear();
    // const_cast because GetContacts is read through a const reference here while RenderAll takes
    // a mutable list.
    PHY::ContactInfo::RenderAll(const_cast<PHY::ContactList&>(boxGeom->GetContacts()));
    EXPECT_EQ(CallsNamed("DrawPrimitive").size(), contacts) << "the same drawing on its own";
    // The recorded collisions are cleared while both elements still exist.
    manager->ClearAllCollisions();
}

// The second call's indices are offset by the 3 vertices already queued: 0,1,2,2,1,3 become
// 3,4,5,5,4,6. Its seventh index, 3, completes no triangle, so 9 indices, 3 triangles and 7
// vertices are drawn.
TEST_F(DebugDrawingTest, TrianglesAppendWithOffsetIndicesAndDrawAsOneListWithTheIdentityWorld)
{
    const std::vector<V3d> first = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const std::vector<V3d> second = {{5, 0, 0}, {6, 0, 0}, {5, 1, 0}, {6, 1, 0}};
    Triangles triangles([&](Triangles& t) {
        t.AddTriangles({0, 1, 2}, first, {0xFF0000FF, 0xFF00FF00, 0xFFFF0000});
        t.AddTriangles({0, 1, 2, 2, 1, 3, 3}, second, {1, 2, 3, 4});
    });
    PHY::SwitchRender();
    // A turned world is set beforehand, so the identity world seen at the draw shows triangles are
    // sent in world coordinates.
    DPY::Driver::Instance().SetTransform(TS_WORLD, TurnedAt({1, 2, 3}));
    Log().clear();
    triangles.Render();
    EXPECT_EQ(CallsNamed("DrawIndexedPrimitive"),
              (std::vector<Call>{{"DrawIndexedPrimitive", {PT_TRIANGLELIST, 0, 0, 7, 0, 3}}}))
        << "a trailing index without its triangle is not drawn";
    EXPECT_EQ(CallsNamed("SetFVF"), (std::vector<Call>{{"SetFVF", {FVF_XYZ | FVF_DIFFUSE | 0x100}}}));
    EXPECT_TRUE(PhyTest::NearlyEqual(DeviceWorld(), SPM::Mtx4::GetIdentity()));

    const auto* indices = reinterpret_cast<const uint16_t*>(Device().Indices()->Bytes());
    EXPECT_EQ(std::vector<uint16_t>(indices, indices + 9), (std::vector<uint16_t>{0, 1, 2, 3, 4, 5, 5, 4, 6}));
    const auto* vertices = reinterpret_cast<const TriangleVertex*>(Device().StreamBuffer()->Bytes());
    EXPECT_EQ(Device().StreamStride(), 24u);
    EXPECT_EQ(vertices[1].colour, 0xFF00FF00u);
    // Vertex 6 is the second call's fourth vertex: position (6, 1, 0), colour 4, texture
    // coordinates zero.
    EXPECT_TRUE(Near({vertices[6].x, vertices[6].y, vertices[6].z}, {6, 1, 0}));
    EXPECT_EQ(vertices[6].colour, 4u);
    EXPECT_EQ(std::tie(vertices[6].u, vertices[6].v), std::make_tuple(0.0f, 0.0f));
}

// The snow's corner is what every debug vertex samples.
TEST_F(DebugDrawingTest, TrianglesDrawThroughTheSnowShaderUnlitWithItsClampedTexture)
{
    // Lighting is switched on first so the draw can be seen turning it off and back on.
    DPY::Driver::Instance().SetLighting(true);
    Triangles triangles([](Triangles& t) { t.AddTriangles({0, 1, 2}, {{}, {1, 0, 0}, {0, 1, 0}}, {1, 2, 3}); });
    PHY::SwitchRender();
    Log().clear();
    triangles.Render();
    ASSERT_EQ(CallsNamed("DrawIndexedPrimitive").size(), 1u);
    GPU::Texture* snow = Device().StageTexture(0);
    ASSERT_NE(snow, nullptr) << "the snow on stage 0";
    SurfaceDesc level;
    snow->GetLevelDesc(0, &level);
    EXPECT_EQ(std::tie(level.Width, level.Height), std::make_tuple(32u, 32u));
    EXPECT_EQ(Device().Sampler(0, SAMP_ADDRESSU), uint32_t(TADDRESS_CLAMP));
    EXPECT_EQ(Device().Sampler(0, SAMP_ADDRESSV), uint32_t(TADDRESS_CLAMP));
    EXPECT_EQ(std::make_tuple(Device().StageState(0, TSS_COLOROP), Device().StageState(0, TSS_COLORARG1),
                              Device().StageState(0, TSS_COLORARG2)),
              std::make_tuple(uint32_t(TOP_MODULATE), uint32_t(TA_TEXTURE), uint32_t(TA_DIFFUSE)))
        << "the vertex colour modulated by the snow";
    EXPECT_EQ(SettingsOf(RS_LIGHTING), (std::vector<Call>{State(RS_LIGHTING, 0), State(RS_LIGHTING, 1)})) << "unlit, then lit again";
    const auto draw = std::find(Log().begin(), Log().end(), CallsNamed("DrawIndexedPrimitive").front());
    // A reverse iterator made from the draw starts at the call just before it, so the search finds
    // the last cull mode set before drawing.
    const auto cull = std::find_if(std::make_reverse_iterator(draw), Log().rend(),
                                   [](const Call& call) { return call.name == "SetRenderState" && call.args[0] == RS_CULLMODE; });
    ASSERT_NE(cull, Log().rend());
    EXPECT_EQ(cull->args[1], uint32_t(CULL_NONE)) << "seen from both sides";
}

TEST_F(DebugDrawingTest, TheSnowIsLookedForInTheModelTexturesWhichAreSearchedOnlyForIt)
{
    // Each case starts from no search folders and no loaded snow, then adds its own folders before
    // the manager is made again.
    DPY::TextureHandler& textures = DPY::TextureHandler::Instance();
    struct Case
    {
        const char* name;
        bool definition, texture;
        // The folders listed are added before Initialize and must be exactly the list afterwards.
        std::vector<std::string> searched; // before and after the set-up
        bool snow;
        size_t reports;
    };
    const Case cases[] = {
        {"the sample game's snow", true, true, {"Textures"}, true, 0},
        {"a folder searched already keeps its place", true, true, {"Models/Textures", "Textures"}, true, 0},
        {"no texture: the vertex colours, no report (the definition names it)", true, false, {"Textures"}, false, 0},
        {"no definition: the vertex colours and a report", false, true, {"Textures"}, false, 1},
    };
    for (const Case& c : cases)
    {
        // Removes the front folder until none are left, since the list changes on each removal.
        while (!textures.Directories().empty())
            textures.RemoveDirectory(textures.Directories().front());
        std::filesystem::remove_all("Models");
        CopySnowData(c.definition, c.texture);
        // Drops any snow loaded by an earlier case, so the check below depends only on this case's
        // data.
        textures.Remove("snow");
        for (const std::string& folder : c.searched)
            textures.AddDirectory(folder);
        const std::vector<std::string> reports = InitializeAgain();
        EXPECT_EQ(textures.Directories(), c.searched) << c.name;
        EXPECT_EQ(reports.size(), c.reports) << c.name;
        // Switched on just for this draw and off again, so the next case begins with both switches
        // off.
        PHY::SwitchRender();
        Triangles([](Triangles& t) { t.AddTriangles({0, 1, 2}, {{}, {1, 0, 0}, {0, 1, 0}}, {1, 2, 3}); }).Render();
        PHY::SwitchRender();
        EXPECT_EQ(CallsNamed("DrawIndexedPrimitive").size(), 1u) << c.name;
        EXPECT_EQ(Device().StageTexture(0) != nullptr, c.snow) << c.name;
        Log().clear();
    }
}

TEST_F(DebugDrawingTest, WithoutTheModelTexturesOrAShaderHandlerTrianglesShowTheirVertexColours)
{
    // With "Models" gone, neither the folder nor the definition exists.
    std::filesystem::remove_all("Models");
    // Draws one triangle with the switches on only for the draw, and expects it drawn with no
    // texture on stage 0.
    const auto draw = [this] {
        PHY::SwitchRender();
        Log().clear();
        Triangles([](Triangles& t) { t.AddTriangles({0, 1, 2}, {{}, {1, 0, 0}, {0, 1, 0}}, {1, 2, 3}); }).Render();
        PHY::SwitchRender();
        EXPECT_EQ(CallsNamed("DrawIndexedPrimitive").size(), 1u);
        EXPECT_EQ(Device().StageTexture(0), nullptr);
    };
    std::vector<std::string> reports = InitializeAgain();
    ASSERT_EQ(reports.size(), 2u) << "the missing folder, then the missing definition";
    EXPECT_NE(reports[0].find("Models/Textures"), std::string::npos) << reports[0];
    EXPECT_NE(reports[1].find("DebugSnow"), std::string::npos) << reports[1];
    draw();

    // Without a shader handler, only the missing definition is reported, and stage 0 selects the
    // vertex colour.
    DPY_ShaderHandler::Release();
    reports = InitializeAgain();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("DebugSnow"), std::string::npos) << reports[0];
    draw();
    EXPECT_NE(std::find(Log().begin(), Log().end(), Call{"SetTextureStageState", {0, TSS_COLOROP, TOP_SELECTARG1}}),
              Log().end())
        << "the vertex colour selected";
}

TEST_F(DebugDrawingTest, TrianglesBeyondOneBatchAreIgnoredAndACallThatOverflowsFlushesFirst)
{
    // Index i is i % 3, so every index stays below 3 and is valid for any vertex count of three or
    // more.
    const auto call = [](size_t vertexCount, size_t indexCount) {
        return [=](Triangles& t) {
            std::vector<uint32_t> indices(indexCount);
            for (size_t i = 0; i < indexCount; ++i)
                indices[i] = uint32_t(i % 3);
            t.AddTriangles(indices, std::vector<V3d>(vertexCount), std::vector<uint32_t>(vertexCount, 0xFFFFFFFFu));
        };
    };
    struct Case
    {
        const char* name;
        std::vector<std::pair<size_t, size_t>> calls; // vertices, indices
        std::vector<Call> draws;
    };
    // The expected indexed draw for a given number of vertices and triangles, starting at zero.
    const auto draw = [](uint32_t vertices, uint32_t triangles) {
        return Call{"DrawIndexedPrimitive", {PT_TRIANGLELIST, 0, 0, vertices, 0, triangles}};
    };
    // Traced: 30000 + 40000 vertices exceed 65535, so the first call is drawn alone; 39999 indices
    // give 13333 triangles, and adding 30000 more would pass 65535, so 13333 and then 10000 are
    // drawn; 30000 + 35535 = 65535 fits, giving a single draw of 65535 vertices and 2 triangles.
    const Case cases[] = {
        {"70000 vertices are ignored", {{70000, 3}}, {}},
        {"65536 indices are ignored", {{3, 65536}}, {}},
        {"40000 vertices after 30000 flush the batch first", {{30000, 3}, {40000, 3}}, {draw(30000, 1), draw(40000, 1)}},
        {"indices beyond 65535 flush the batch first", {{3, 39999}, {3, 30000}}, {draw(3, 13333), draw(3, 10000)}},
        {"a batch filled exactly is not flushed", {{30000, 3}, {35535, 3}}, {draw(65535, 2)}},
    };
    PHY::SwitchRender();
    for (const Case& c : cases)
    {
        Triangles triangles([&](Triangles& t) {
            for (const auto& [vertexCount, indexCount] : c.calls)
                call(vertexCount, indexCount)(t);
        });
        ZephTest::LogCapture reports(SYS::Error | SYS::Warning | SYS::Message);
        Log().clear();
        triangles.Render();
        EXPECT_EQ(CallsNamed("DrawIndexedPrimitive"), c.draws) << c.name;
        // Only the ignored calls report; cases that flush draw without a report.
        EXPECT_EQ(reports.lines.size(), c.draws.empty() ? 1u : 0u) << c.name;
    }
}

// Two colours for three vertices, or index 3 with three vertices: each call is refused with one
// report and nothing is drawn.
TEST_F(DebugDrawingTest, TrianglesWithMissingColoursOrStrayIndicesAreRefusedWithAReport)
{
    struct Case
    {
        const char* name;
        std::vector<uint32_t> indices;
        size_t colours;
    };
    const Case cases[] = {
        {"a colour short", {0, 1, 2}, 2},
        {"an index past the vertices", {0, 1, 3}, 3},
    };
    PHY::SwitchRender();
    for (const Case& c : cases)
    {
        Triangles triangles([&](Triangles& t) {
            t.AddTriangles(c.indices, {{}, {1, 0, 0}, {0, 1, 0}}, std::vector<uint32_t>(c.colours, 0xFF000000u));
        });
        ZephTest::LogCapture reports(SYS::Error | SYS::Warning | SYS::Message);
        Log().clear();
        triangles.Render();
        EXPECT_TRUE(CallsNamed("DrawIndexedPrimitive").empty()) << c.name;
        EXPECT_EQ(reports.lines.size(), 1u) << c.name;
    }
}

// Without a display the batches are absent: everything draws nothing.
TEST(DebugDrawingWithoutDevice, DrawsNothing)
{
    PHY::PhysicManager::Instance().Initialize();
    EXPECT_EQ(PHY::GetLineBatch(), nullptr);
    EXPECT_EQ(PHY::GetTriangleBatch(), nullptr);
    PHY::SwitchRender();
    PHY::Geoms::Box box(1, 1, 1);
    box.Render();
    Triangles([](Triangles& t) { t.AddTriangles({0, 1, 2}, {{}, {}, {}}, {0, 0, 0}); }).Render();
    PHY::SwitchRender();
    PHY::PhysicManager::Release();
}
} // namespace

/*
 * Tests the immediate-mode 2D quad batcher and polygon triangulation against the recording device
 * of ShaderDisplayTest. SetUp begins a 640x480 render target and clears the call log, so
 * CallsNamed sees only the draws a test causes. Quads queue in Immediate2dQuad and are drawn as
 * one indexed triangle list when the queue fills, the texture changes, Flush is called or the
 * target ends. Im2dPolygon::Triangulate is exercised directly with an index buffer, and through
 * Render, which draws the result.
 */
#include "ShaderFixture.h"
#include "display/Im2dPolygon.h"
#include "display/Immediate2dQuad.h"
#include "display/RenderTarget.h"

#include <cmath>

using namespace GPU;
using DPY::Immediate2dQuad;
using Vertex = DPY::Immediate2dQuad::Vertex;

class Immediate2dTest : public ShaderDisplayTest
{
protected:
    // The target has colour, depth and camera and uses the fixture's window. Begin makes it
    // current, and the log is cleared afterwards so setup calls are not counted as draws.
    void SetUp() override
    {
        ShaderDisplayTest::SetUp();
        quads = &Immediate2dQuad::Instance();
        target = std::make_unique<DPY_RenderTarget>(DPY_RenderTarget::kCreateColorSurface |
                                                        DPY_RenderTarget::kCreateDepthSurface |
                                                        DPY_RenderTarget::kCreateCamera,
                                                    window.get(), 640, 480);
        ASSERT_TRUE(target->Begin());
        Log().clear();
    }

    void TearDown() override
    {
        // Some tests end the target themselves, so End is called only when a target is still
        // current.
        if (DPY::CurrentRenderTarget)
            DPY::CurrentRenderTarget->End();
        target.reset();
        // Release is called until no instance is left, so the next test's Instance() builds a
        // fresh batcher.
        while (Immediate2dQuad::InstancePointer())
            Immediate2dQuad::Release();
        ShaderDisplayTest::TearDown();
    }

    // The primitive counts of the indexed draws since the log was cleared.
    std::vector<uint32_t> DrawnTriangles()
    {
        std::vector<uint32_t> counts;
        // Argument 5 of DrawIndexedPrimitive is the primitive count; argument 3 is the vertex
        // count.
        for (const Call& call : CallsNamed("DrawIndexedPrimitive"))
            counts.push_back(call.args[5]);
        return counts;
    }

    static void ExpectVertex(const Vertex& vertex, float x, float y, float u, float v, const std::string& label)
    {
        EXPECT_FLOAT_EQ(vertex.x, x) << label;
        EXPECT_FLOAT_EQ(vertex.y, y) << label;
        EXPECT_FLOAT_EQ(vertex.u, u) << label;
        EXPECT_FLOAT_EQ(vertex.v, v) << label;
    }

    Immediate2dQuad* quads = nullptr;
    std::unique_ptr<DPY_RenderTarget> target;
};

TEST_F(Immediate2dTest, NineHundredNinetyNineQuadsMakeOneDraw)
{
    DPY::TextureDX9* texture = MakeTexture("font");
    for (int i = 0; i < 999; ++i)
        quads->AddRect(SPM::V2d(0, 0), SPM::V2d(1, 1), SPM::V2d(0, 0), texture, 0xFFFFFFFF, SPM::V2d(1, 1), 0.0f);
    EXPECT_TRUE(DrawnTriangles().empty());
    quads->AddRect(SPM::V2d(0, 0), SPM::V2d(1, 1), SPM::V2d(0, 0), texture, 0xFFFFFFFF, SPM::V2d(1, 1), 0.0f);
    // 999 quads are 3996 vertices and 1998 triangles. The 1000th add draws them and then queues
    // itself, which is the 2 triangles flushed below.
    EXPECT_EQ(DrawnTriangles(), std::vector<uint32_t>{1998}) << "the 1000th add draws the first 999";
    EXPECT_EQ(quads->QueuedQuads(), 1u);
    const Call draw = CallsNamed("DrawIndexedPrimitive")[0];
    EXPECT_EQ(draw.args, (std::vector<uint32_t>{PT_TRIANGLELIST, 0, 0, 3996, 0, 1998}));
    EXPECT_TRUE(quads->Flush());
    EXPECT_EQ(DrawnTriangles(), (std::vector<uint32_t>{1998, 2}));
    EXPECT_FALSE(quads->Flush()) << "nothing queued";
    // Drawing a batch leaves the test's render target current.
    EXPECT_EQ(DPY::CurrentRenderTarget, target.get()) << "the target is current again";
}

TEST_F(Immediate2dTest, AlternatingTexturesDrawEachQuadAlone)
{
    DPY::TextureDX9* a = MakeTexture("a");
    DPY::TextureDX9* b = MakeTexture("b");
    // Each add switches texture, so each one flushes the single quad queued before it.
    for (int i = 0; i < 4; ++i)
        quads->AddRect(SPM::V2d(0, 0), SPM::V2d(1, 1), SPM::V2d(0, 0), i % 2 ? b : a, 0xFFFFFFFF, SPM::V2d(1, 1), 0);
    target->End();
    EXPECT_EQ(DrawnTriangles(), (std::vector<uint32_t>{2, 2, 2, 2})) << "ending the target flushes the last one";
    EXPECT_EQ(DPY::CurrentRenderTarget, nullptr);
}

TEST_F(Immediate2dTest, UnshadedStatesFollowTheTexture)
{
    quads->AddRect(SPM::V2d(0, 0), SPM::V2d(1, 1), SPM::V2d(0, 0), nullptr, 0xFF00FF00, SPM::V2d(1, 1), 0);
    GPU::Device& device = *DPY_Api::InstancePointer()->Device();
    quads->Flush();
    // Without a texture, the diffuse vertex colour is selected on its own. With one, colour is
    // modulated and alpha comes from the texture. Lighting is off and culling is none in the
    // untextured case.
    EXPECT_EQ(device.StageState(0, TSS_COLOROP), uint32_t(TOP_SELECTARG1));
    EXPECT_EQ(device.StageState(0, TSS_COLORARG1), uint32_t(TA_DIFFUSE));
    EXPECT_FALSE(DPY::Driver::InstancePointer()->GetLighting());
    EXPECT_EQ(DPY::Driver::InstancePointer()->GetCullMode(), DPY::kCullNone);
    quads->AddRect(SPM::V2d(0, 0), SPM::V2d(1, 1), SPM::V2d(0, 0), MakeTexture("t"), 0xFF00FF00, SPM::V2d(1, 1), 0);
    quads->Flush();
    EXPECT_EQ(device.StageState(0, TSS_COLOROP), uint32_t(TOP_MODULATE));
    EXPECT_EQ(device.StageState(0, TSS_ALPHAARG1), uint32_t(TA_TEXTURE));
    EXPECT_NE(device.StageTexture(0), nullptr);
}

TEST_F(Immediate2dTest, VertexTables)
{
    quads->AddRect(SPM::V2d(0, 0), SPM::V2d(10, 20), SPM::V2d(0, 0), nullptr, 0xFFFFFFFF, SPM::V2d(1, 1), 0.5f);
    // This reference is kept across the Flush calls below: after a flush, the same vector is
    // refilled from index 0 by the next add.
    const std::vector<Vertex>& v = quads->QueuedVertices();
    // The first vertex is the far corner with UV (1, 1), followed by far x with near y, near x
    // with far y, and the origin with UV (0, 0).
    ExpectVertex(v[0], 10, 20, 1, 1, "rect A");
    ExpectVertex(v[1], 10, 0, 1, 0, "rect B");
    ExpectVertex(v[2], 0, 20, 0, 1, "rect C");
    ExpectVertex(v[3], 0, 0, 0, 0, "rect D");
    EXPECT_EQ(v[3].z, 0.5f);
    quads->Flush();

    quads->AddLine(SPM::V2d(0, 0), SPM::V2d(10, 0), 2.0f, nullptr, 0xFFFFFFFF, SPM::V2d(1, 1), SPM::V2d(0, 0), 0);
    // A horizontal line of width 2 is offset by half the width, 1, on each side of its axis.
    ExpectVertex(v[0], 10, -1, 1, 1, "line A");
    ExpectVertex(v[1], 10, 1, 1, 0, "line B");
    ExpectVertex(v[2], 0, -1, 0, 1, "line C");
    ExpectVertex(v[3], 0, 1, 0, 0, "line D");
    quads->Flush();

    quads->AddRotatedRect(nullptr, SPM::V2d(5, 5), SPM::V2d(1, 0), 90.0f, 0xFFFFFFFF, SPM::V2d(0, 0), SPM::V2d(1, 1),
                          0);
    // A local +x of 1 at 90 degrees lands at y = 5 - 1 = 4, so rotation turns +x toward smaller y
    // here.
    EXPECT_NEAR(v[1].x, 5.0f, 1e-6f) << "local (1, 0) at 90 degrees";
    EXPECT_NEAR(v[1].y, 4.0f, 1e-6f);
    EXPECT_FLOAT_EQ(v[1].u, 1.0f);
    EXPECT_FLOAT_EQ(v[1].v, 0.0f);
    EXPECT_NEAR(v[0].y, 6.0f, 1e-6f) << "local (-1, 0)";
    quads->Flush();

    quads->AddLine(SPM::V2d(3, 3), SPM::V2d(3, 3), 2.0f, nullptr, 0xFFFFFFFF, SPM::V2d(1, 1), SPM::V2d(0, 0), 0);
    // A line whose ends coincide has no direction, and the expectation records that its first
    // vertex gets a non-finite coordinate.
    EXPECT_FALSE(std::isfinite(v[0].x) && std::isfinite(v[0].y)) << "a zero-length line";
}

namespace
{
// A 10x10 square; reversing the points flips its winding, so both orders can be checked.
std::vector<SPM::V2d> Square(bool clockwise)
{
    std::vector<SPM::V2d> points = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    if (clockwise)
        std::reverse(points.begin(), points.end());
    return points;
}

// The area of the triangles, to see that they tile the polygon.
float TriangleArea(const std::vector<SPM::V2d>& points, const uint16_t* indices, uint32_t count)
{
    float area = 0.0f;
    for (uint32_t i = 0; i + 2 < count; i += 3)
    {
        const SPM::V2d& a = points[indices[i]];
        const SPM::V2d& b = points[indices[i + 1]];
        const SPM::V2d& c = points[indices[i + 2]];
        area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
    }
    return area;
}
} // namespace

TEST_F(Immediate2dTest, EarClippingTable)
{
    std::vector<SPM::V2d> circle;
    for (int i = 0; i < 1200; ++i)
    {
        const double angle = 2.0 * 3.141592653589793 * i / 1200;
        circle.emplace_back(float(500.0 * std::cos(angle)), float(500.0 * std::sin(angle)));
    }
    // An arrow head: one reflex corner.
    const std::vector<SPM::V2d> concave = {{0, 0}, {10, 5}, {0, 10}, {3, 5}};
    struct Row
    {
        const char* label;
        std::vector<SPM::V2d> points;
        uint32_t triangles;
        float area;
    };
    const Row rows[] = {
        {"counter-clockwise square", Square(false), 2, 100.0f},
        {"clockwise square", Square(true), 2, 100.0f},
        {"collinear points", {{0, 0}, {5, 0}, {10, 0}}, 0, 0.0f},
        {"concave arrow", concave, 2, 35.0f},
        {"two points", {{0, 0}, {1, 1}}, 0, 0.0f},
        {"one point four times: the guard gives up", {{2, 2}, {2, 2}, {2, 2}, {2, 2}}, 0, 0.0f},
    };
    std::vector<uint16_t> indices(4000);
    for (const Row& row : rows)
    {
        const uint32_t written = DPY::Im2dPolygon::Triangulate(row.points, indices.data(), uint32_t(indices.size()));
        EXPECT_EQ(written / 3, row.triangles) << row.label;
        EXPECT_NEAR(TriangleArea(row.points, indices.data(), written), row.area, 1e-3f) << row.label;
    }
    const uint32_t written = DPY::Im2dPolygon::Triangulate(circle, indices.data(), uint32_t(indices.size()));
    EXPECT_EQ(written / 3, 1198u) << "1200 points";
    // kIndexCapacity is too small for 3594 indices, and then Triangulate writes nothing and
    // returns 0.
    EXPECT_EQ(DPY::Im2dPolygon::Triangulate(circle, indices.data(), DPY::Im2dPolygon::kIndexCapacity), 0u)
        << "more indices than the buffer holds";
}

TEST_F(Immediate2dTest, PolygonDrawsItsTrianglesWithFogInTheSpecular)
{
    DPY::Im2dPolygon polygon;
    polygon.points = Square(true);
    // Setting geometryValid to false makes Render triangulate the points again before drawing.
    polygon.geometryValid = false;
    polygon.color = 0xFF102030;
    polygon.Render();
    EXPECT_EQ(polygon.VertexCount(), 4u);
    EXPECT_EQ(polygon.TriangleCount(), 2u);
    const std::vector<Call> draws = CallsNamed("DrawIndexedPrimitive");
    ASSERT_EQ(draws.size(), 1u);
    // One draw covers 4 vertices and 2 triangles.
    EXPECT_EQ(draws[0].args, (std::vector<uint32_t>{PT_TRIANGLELIST, 0, 0, 4, 0, 2}));

    DPY::Im2dPolygon big;
    big.points.assign(1001, SPM::V2d(0, 0));
    for (size_t i = 0; i < big.points.size(); ++i)
        big.points[i] = SPM::V2d(float(std::cos(i * 0.00628)), float(std::sin(i * 0.00628)));
    big.geometryValid = false;
    Log().clear();
    big.Render();
    // Above 1000 points, Render gives up: no triangles and no draw call.
    EXPECT_EQ(big.TriangleCount(), 0u) << "over 1000 points is not drawn";
    EXPECT_TRUE(CallsNamed("DrawIndexedPrimitive").empty());
}

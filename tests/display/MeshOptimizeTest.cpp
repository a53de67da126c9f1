/*
 * Tests how DPY_MeshShader::Optimize rewrites a mesh's index buffer for a multi-pass D3DX effect.
 * In these tests, Optimize calls ProcessVertices once per pass and reads the shared position
 * buffer that FillPositions fills. The null device leaves that buffer alone, so the test decides
 * what each pass sees. OptimizeMeshShaderStrategy::Eliminate picks each pass's triangles, and the
 * mesh shader gets one index range per pass. A shader file chooses how many passes of the
 * three-pass effect to use.
 */
#include "ShaderFixture.h"
#include "display/D3DXEffect.h"
#include "display/IndexBuffer.h"
#include "display/Mesh.h"
#include "display/OptimizeMeshShaderStrategy.h"
#include "display/VertexBuffer.h"

namespace
{
// Every pass uses the same vertex shader, which transforms the position, and the same pixel
// shader, which returns g_MultipassMask. Only the number of passes changes between tests.
const char* const kThreePasses = R"(#include "DPY_DX9.fxh"
float4 PassVS(float4 position : POSITION) : POSITION
{
    return mul(position, g_mWorldViewProjection);
}
float4 PassPS() : COLOR
{
    return g_MultipassMask;
}
technique Three
{
    pass A { VertexShader = compile vs_1_1 PassVS(); PixelShader = compile ps_2_0 PassPS(); }
    pass B { VertexShader = compile vs_1_1 PassVS(); PixelShader = compile ps_2_0 PassPS(); }
    pass C { VertexShader = compile vs_1_1 PassVS(); PixelShader = compile ps_2_0 PassPS(); }
}
)";
} // namespace

// Two triangles over four vertices, drawn by a D3DX effect of three passes; the null device's
// ProcessVertices leaves the position buffer as the test fills it.
class MeshOptimizeTest : public ShaderDisplayTest
{
protected:
    void SetUp() override
    {
        ShaderDisplayTest::SetUp();
        // The effect source is registered under "Three.fx", where the shader files' "effect =
        // Three" finds it.
        handler->context.sources["Three.fx"] = kThreePasses;
        mesh = std::make_unique<DPY_Mesh>(DPY_Mesh::kTriangleList, 4, GPU::FVF_XYZ, 0);
        // The six indices form two triangles sharing the edge between vertices 1 and 2. The mesh
        // shader gets one range starting at index 0 with 2 triangles.
        mesh->CreateIndexBuffer(6);
        auto* indices = static_cast<uint16_t*>(mesh->IndexBuffer()->Lock(0, 0, 0));
        ASSERT_NE(indices, nullptr);
        const uint16_t quad[6] = {0, 1, 2, 2, 1, 3};
        std::copy(quad, quad + 6, indices);
        mesh->IndexBuffer()->Unlock();
        mesh->MeshShaders()[0].SetSingleRange(4, 2);
        FillPositions(1.0f);
    }
    void TearDown() override
    {
        mesh.reset();
        ShaderDisplayTest::TearDown();
    }

    static void FillPositions(float x)
    {
        // Writes x into the first float of each of 16 three-float positions and leaves the other
        // components as they were.
        DPY_VertexBuffer& positions = DPY::OptimizeMeshShaderStrategy::PositionBuffer();
        auto* floats = static_cast<float*>(positions.Lock(0, 0));
        ASSERT_NE(floats, nullptr);
        for (uint32_t i = 0; i < 16; ++i)
            floats[i * 3] = x;
        positions.Unlock();
    }

    // The definition "Passes<n>" lists n passes of the three-pass effect.
    DPY_Shader* ShaderOfPasses(int passes)
    {
        // One [TECHNIQUE0/PASSp] section per pass; the caller owns the returned shader and deletes
        // it.
        std::string text;
        for (int p = 0; p < passes; ++p)
            text += "[TECHNIQUE0/PASS" + std::to_string(p) + "]\n";
        const std::string name = "Passes" + std::to_string(passes);
        WriteShader(name, "[TECHNIQUE0]\n" + text + "[Shader]\ntype = D3DX_EFFECT\neffect = Three\n");
        return handler->CreateShader(name.c_str());
    }

    std::vector<uint16_t> Indices() const
    {
        DPY_IndexBuffer& buffer = *mesh->IndexBuffer();
        // Locked read-only, so the copy changes nothing; it holds exactly IndexCount entries.
        const auto* indices = static_cast<const uint16_t*>(buffer.Lock(GPU::LOCK_READONLY, 0, 0));
        std::vector<uint16_t> copy(indices, indices + buffer.IndexCount());
        buffer.Unlock();
        return copy;
    }

    static std::vector<std::pair<int32_t, int32_t>> Ranges(const DPY_MeshShader& meshShader)
    {
        std::vector<std::pair<int32_t, int32_t>> ranges;
        for (const DPY::IndexBufferRange& range : meshShader.Ranges)
            ranges.emplace_back(range.StartIndex, range.PrimitiveCount);
        return ranges;
    }

    std::unique_ptr<DPY_Mesh> mesh;
};

TEST_F(MeshOptimizeTest, TwoPassesKeepEveryTriangleTwice)
{
    DPY_Shader* shader = ShaderOfPasses(2);
    ASSERT_TRUE(shader && shader->effect->IsD3DXEffect());
    DPY_MeshShader& meshShader = mesh->MeshShaders()[0];
    ASSERT_TRUE(meshShader.Optimize(shader, GPU::FVF_XYZ, nullptr));
    // With both passes keeping both triangles, each pass gets its own copy of the six indices:
    // ranges at 0 and at 6, 2 triangles each.
    EXPECT_EQ(Indices(), (std::vector<uint16_t>{0, 1, 2, 2, 1, 3, 0, 1, 2, 2, 1, 3}));
    EXPECT_EQ(Ranges(meshShader), (std::vector<std::pair<int32_t, int32_t>>{{0, 2}, {6, 2}}));
    // Optimize defines OPTIMIZE_MESHSHADER only while it runs.
    EXPECT_EQ(handler->macros.count("OPTIMIZE_MESHSHADER"), 0u) << "the macro is gone again";
    EXPECT_EQ(CallsNamed("ProcessVertices").size(), 2u);
    delete shader;
}

TEST_F(MeshOptimizeTest, ThreePassesClearTheFirst)
{
    DPY_Shader* shader = ShaderOfPasses(3);
    ASSERT_NE(shader, nullptr);
    DPY_MeshShader& meshShader = mesh->MeshShaders()[0];
    ASSERT_TRUE(meshShader.Optimize(shader, GPU::FVF_XYZ, nullptr));
    // Pass 0 is left as an empty range at 0. The expected draw count shows Render skipping it, so
    // only 2 draws are issued.
    EXPECT_EQ(Ranges(meshShader), (std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {0, 2}, {6, 2}}));
    EXPECT_EQ(Indices().size(), 12u);
    const size_t draws = CallsNamed("DrawIndexedPrimitive").size();
    meshShader.Render(GPU::FVF_XYZ, shader, nullptr);
    EXPECT_EQ(CallsNamed("DrawIndexedPrimitive").size(), draws + 2) << "the empty pass 0 is skipped";
    delete shader;
}

TEST_F(MeshOptimizeTest, OnlyD3DXEffectsOptimise)
{
    WriteShader("Plain", "[Shader]\npreset = diffuse\n");
    DPY_Shader* plain = handler->CreateShader("Plain");
    DPY_MeshShader& meshShader = mesh->MeshShaders()[0];
    // A preset shader without a D3DX effect, and a null shader, are both refused, and the ranges
    // stay as SetSingleRange left them.
    EXPECT_FALSE(meshShader.Optimize(plain, GPU::FVF_XYZ, nullptr));
    EXPECT_FALSE(meshShader.Optimize(nullptr, GPU::FVF_XYZ, nullptr));
    EXPECT_EQ(Ranges(meshShader), (std::vector<std::pair<int32_t, int32_t>>{{0, 2}}));
    delete plain;
}

TEST(MeshOptimizeElimination, TriangleSumsAgainstZeroAndThree)
{
    const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    struct Row
    {
        std::vector<std::vector<float>> values;
        std::vector<size_t> kept;
        const char* why;
    };
    // Each inner list gives one pass's values, and the kept counts are indices per pass. A
    // triangle needs a sum above 0 to stay. A sum of 3 also removes that triangle from the pass
    // below, while 1.5 does not. In these rows the last pass never clears the one below: with two
    // passes of all ones both keep 6, while with three passes the middle pass clears pass 0.
    const Row rows[] = {
        {{{1, 1, 1, 1, 1, 1}, {0.5f, 0.5f, 0.5f, 1, 1, 1}, {0, 0, 0, 0, 0, 0}},
         {3, 6, 0},
         "1.5 stays without clearing; 3 clears the pass below"},
        {{{1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1}}, {6, 6}, "nothing cleared before pass 0 is processed"},
        {{{1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1}}, {0, 6, 6}, "pass 1 clears pass 0"},
        {{{0, 0, 0, -1, 0, 0}}, {0}, "no sum above 0"},
    };
    for (const Row& row : rows)
    {
        const auto triangles = DPY::OptimizeMeshShaderStrategy::Eliminate(row.values, indices, 6);
        ASSERT_EQ(triangles.size(), row.kept.size()) << row.why;
        for (size_t p = 0; p < triangles.size(); ++p)
            EXPECT_EQ(triangles[p].size(), row.kept[p]) << row.why << ", pass " << p;
    }
}

// Two draw calls share the mesh's index buffer: the quad of vertices 0-3 from index 0 and the quad
// of vertices 4-7 (base vertex 4) from index 6. Optimising one must leave the other drawing its quad.
TEST_F(MeshOptimizeTest, DrawCallsSharingTheIndexBufferKeepTheirTriangles)
{
    using Triangles = std::vector<std::vector<uint32_t>>;
    const Triangles quadA{{0, 1, 2, 2, 1, 3}, {0, 1, 2, 2, 1, 3}};
    const Triangles quadB{{4, 5, 6, 6, 5, 7}, {4, 5, 6, 6, 5, 7}};
    const Triangles firstA{{0, 1, 2}, {0, 1, 2}};
    struct Row
    {
        const char* why;
        std::vector<size_t> optimised;
        float lastVertex;
        Triangles drawnA, drawnB;
        uint32_t indexCount;
    };
    // Both passes see the same values: every triangle kept twice, or with vertex 3 at -5 only the
    // first. A call not optimised draws its one range in both passes.
    const Row rows[] = {
        {"the first call grows: its triangles go after the buffer's end", {0}, 1.0f, quadA, quadB, 24},
        {"the last call grows where it stands", {1}, 1.0f, quadA, quadB, 18},
        {"both, one after the other", {0, 1}, 1.0f, quadA, quadB, 36},
        {"the first call shrinks in place", {0}, -5.0f, firstA, quadB, 12},
    };
    DPY_Shader* shader = ShaderOfPasses(2);
    ASSERT_NE(shader, nullptr);
    for (const Row& row : rows)
    {
        // Each row builds a fresh mesh of 8 vertices, because optimising rewrites the index buffer
        // and the ranges.
        mesh = std::make_unique<DPY_Mesh>(DPY_Mesh::kTriangleList, 8, GPU::FVF_XYZ, 0);
        mesh->CreateIndexBuffer(12);
        auto* indices = static_cast<uint16_t*>(mesh->IndexBuffer()->Lock(0, 0, 0));
        ASSERT_NE(indices, nullptr);
        const uint16_t quads[12] = {0, 1, 2, 2, 1, 3, 0, 1, 2, 2, 1, 3};
        std::copy(quads, quads + 12, indices);
        mesh->IndexBuffer()->Unlock();
        std::vector<DPY_MeshShader>& calls = mesh->MeshShaders();
        // The second draw call is copied from the first and then moved to base vertex 4, with its
        // range starting at index 6.
        calls.resize(2, calls[0]);
        calls[0].SetSingleRange(4, 2);
        calls[1].BaseVertexIndex = 4;
        calls[1].NbrVertices = 4;
        calls[1].Ranges = {{6, 2}};
        FillPositions(1.0f);
        DPY_VertexBuffer& positions = DPY::OptimizeMeshShaderStrategy::PositionBuffer();
        // Float 9 is the x of vertex 3, 3 floats per vertex. At -5, only the first triangle of
        // call 0 survives in both passes.
        static_cast<float*>(positions.Lock(0, 0))[3 * 3] = row.lastVertex;
        positions.Unlock();

        for (size_t call : row.optimised)
            ASSERT_TRUE(calls[call].Optimize(shader, GPU::FVF_XYZ, nullptr)) << row.why;
        // Growing call 0 appends its 12 indices after the buffer's 12, giving 24. Growing call 1,
        // which ends the buffer, replaces its own 6 with 12, giving 18. Shrinking keeps 12.
        EXPECT_EQ(mesh->IndexBuffer()->IndexCount(), row.indexCount) << row.why;
        // Each pass's draw, read back through the indices as the device would.
        const std::vector<uint16_t> buffer = Indices();
        // Renders one call and resolves each draw it issues through the copied indices into the
        // vertex numbers that draw reads, one list per pass.
        const auto drawn = [&](DPY_MeshShader& call)
        { return IndexedDrawVertices([&] { call.Render(GPU::FVF_XYZ, shader, nullptr); }, buffer); };
        EXPECT_EQ(drawn(calls[0]), row.drawnA) << row.why;
        EXPECT_EQ(drawn(calls[1]), row.drawnB) << row.why;
    }
    delete shader;
}

/*
 * Checks how a mesh turns an effect's passes into device draws, using the shader fixture's
 * recording device. SetUp gives the mesh one mesh shader with base vertex 2, 10 vertices and three
 * ranges, the middle one empty. Each test renders through a DPY_Shader and reads the logged draw
 * calls back with Draws, which also checks the base vertex and vertex count of every indexed draw.
 */
#include "ShaderFixture.h"
#include "display/Mesh.h"
#include "display/MeshShaderStrategy.h"

using namespace GPU;

namespace
{
// A multi-pass effect as D3DX effects draw: each pass asked first, then drawn.
class PassesEffect : public DPY_EffectDefDx9_ABC
{
public:
    explicit PassesEffect(int32_t passes) : passes_(passes) {}
    const DPY::ConstantDescriptor* GetConstantDesc(int32_t) const override { return &kUnusedConstant; }
    // Asks the strategy about each pass in order before drawing it, so the strategy alone decides
    // which passes reach the device.
    void Render(DPY::RenderStrategy& strategy, uint32_t, const DPY_ShaderDef*, const DPY::ShaderConstants*) override
    {
        for (int32_t pass = 0; pass < passes_; ++pass)
            if (!strategy.SkipPass(pass))
                strategy.Render(pass);
    }
    bool Load(DPY_EffectCompileContext&, const std::string&) override { return true; }

private:
    int32_t passes_;
};
} // namespace

class MeshRenderTest : public ShaderDisplayTest
{
protected:
    void SetUp() override
    {
        ShaderDisplayTest::SetUp();
        mesh = std::make_unique<DPY_Mesh>(DPY_Mesh::kTriangleList, 12, FVF_XYZ, 0);
        // 30 indices cover the last range: start 9 plus 4 triangles of 3 indices reaches index 20.
        mesh->CreateIndexBuffer(30);
        DPY_MeshShader& meshShader = mesh->MeshShaders()[0];
        meshShader.BaseVertexIndex = 2;
        meshShader.NbrVertices = 10;
        meshShader.Ranges = {{0, 3}, {9, 0}, {9, 4}};
        // Clearing the log after Activate leaves only the calls made by each test's Render.
        ASSERT_TRUE(mesh->Activate());
        Log().clear();
    }

    // Start index and primitive count of each indexed draw.
    std::vector<std::pair<uint32_t, uint32_t>> Draws()
    {
        std::vector<std::pair<uint32_t, uint32_t>> draws;
        for (const Call& call : CallsNamed("DrawIndexedPrimitive"))
        {
            EXPECT_EQ(call.args[1], 2u) << "base vertex";
            EXPECT_EQ(call.args[3], 10u) << "vertex count";
            // Arguments follow the fixture's documented order, so positions 4 and 5 hold the start
            // index and the primitive count.
            draws.emplace_back(call.args[4], call.args[5]);
        }
        return draws;
    }

    std::unique_ptr<DPY_Mesh> mesh;
};

TEST_F(MeshRenderTest, PassesMapToRangesAndEmptyOnesAreSkipped)
{
    DPY_ShaderDef definition;
    PassesEffect effect(5);
    DPY_Shader shader(&definition, &effect);
    DPY_Shader* shaders[1] = {&shader};
    mesh->Render(shaders, nullptr);
    const std::vector<std::pair<uint32_t, uint32_t>> expected = {{0, 3}, {9, 4}, {9, 4}, {9, 4}};
    EXPECT_EQ(Draws(), expected) << "pass 1 empty; passes 3 and 4 reuse range 2";
}

TEST_F(MeshRenderTest, AnEmptyFirstRangeDoesNotHideTheOthers)
{
    // With two passes, pass 0 is skipped because its range is empty, and pass 1 draws from start 9
    // with count 4.
    mesh->MeshShaders()[0].Ranges = {{0, 0}, {9, 4}};
    DPY_ShaderDef definition;
    PassesEffect effect(2);
    DPY_Shader shader(&definition, &effect);
    DPY_Shader* shaders[1] = {&shader};
    mesh->Render(shaders, nullptr);
    EXPECT_EQ(Draws(), (std::vector<std::pair<uint32_t, uint32_t>>{{9, 4}}));

    mesh->MeshShaders()[0].Ranges = {{0, 0}, {9, 0}};
    Log().clear();
    mesh->Render(shaders, nullptr);
    EXPECT_TRUE(Draws().empty()) << "all ranges empty";
}

TEST_F(MeshRenderTest, WithoutShaderTheFirstRangeDrawsAsStatesStand)
{
    // A null shader still draws, exactly once, over the first range.
    DPY_Shader* shaders[1] = {nullptr};
    mesh->Render(shaders, nullptr);
    EXPECT_EQ(Draws(), (std::vector<std::pair<uint32_t, uint32_t>>{{0, 3}}));

    DPY_Mesh unindexed(DPY_Mesh::kTriangleList, 12, FVF_XYZ, 0);
    // SetSingleRange(12, 4) gives 12 vertices and one range from 0 over 4 primitives. With no
    // index buffer this becomes a plain DrawPrimitive.
    unindexed.MeshShaders()[0].SetSingleRange(12, 4);
    ASSERT_TRUE(unindexed.Activate());
    Log().clear();
    unindexed.Render(shaders, nullptr);
    const std::vector<Call> draws = CallsNamed("DrawPrimitive");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].args, (std::vector<uint32_t>{PT_TRIANGLELIST, 0, 4}));
}

TEST_F(MeshRenderTest, TheOverrideShaderDrawsInstead)
{
    DPY_ShaderDef definition;
    PassesEffect one(1);
    PassesEffect three(3);
    DPY_Shader own(&definition, &one);
    DPY_Shader shadow(&definition, &three);
    // The handler's override replaces the mesh's own one-pass shader. It is reset right after
    // Render so the handler keeps no pointer to this local.
    handler->overrideShader = &shadow;
    DPY_Shader* shaders[1] = {&own};
    DPY::ShaderConstants constants;
    mesh->Render(shaders, &constants);
    handler->overrideShader = nullptr;
    EXPECT_EQ(Draws().size(), 2u) << "the override's three passes, one of them empty";
}

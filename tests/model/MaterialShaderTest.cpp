// Materials with shaders and sub-geometries drawn with them, over the null device.
#include "ModelDisplayFixture.h"
#include "TwoPassEffect.h"
#include "display/EffectDef.h"
#include "display/ShaderDef.h"
#include "display/ShaderFixture.h"
#include "display/VertexBuffer.h"
#include "model/Material.h"

using ZephTest::DrawCall;
using ZephTest::MakeMesh;
using ZephTest::Row;

// All setup (handler, WriteShader, Log, CallsNamed) comes from ShaderDisplayTest.
class MaterialShaderTest : public ShaderDisplayTest
{
};

TEST_F(MaterialShaderTest, ACopyOwnsAShaderOfTheSameDefinition)
{
    WriteShader("Stone", "[Shader]\npreset = diffuse\n");
    MDL::Material stone;
    stone.SetShader(handler->CreateShaderFromString("Stone"));
    ASSERT_NE(stone.GetShader(), nullptr);
    // Gives the material constants, so the copy below has a set to copy.
    stone.GetConstants().SetConstant(4, {1, 2, 3, 4});

    MDL::Material copy(stone);
    ASSERT_NE(copy.GetShader(), nullptr);
    // Two shader objects with one definition: the copy does not share the original's shader
    // pointer.
    EXPECT_NE(copy.GetShader(), stone.GetShader());
    EXPECT_EQ(copy.GetShader()->definition, stone.GetShader()->definition);
    EXPECT_EQ(copy.GetShader()->effect, stone.GetShader()->effect) << "the effect is the handler's, shared";
    ASSERT_NE(copy.FindConstants(), nullptr);
    EXPECT_EQ(copy.FindConstants()->Constants().front().value, (std::array<float, 4>{1, 2, 3, 4}));

    MDL::Material plain;
    // Assignment from a shaderless material drops both the copy's shader and its constants.
    copy = plain;
    EXPECT_EQ(copy.GetShader(), nullptr) << "assigning a material without shader frees the copy's";
    EXPECT_EQ(copy.FindConstants(), nullptr);
}

TEST_F(MaterialShaderTest, SubGeometriesDrawTheirRangesWithTheirMaterial)
{
    DPY_Mesh* mesh = MakeMesh(DPY_Mesh::kTriangleList, Row(6), {0, 1, 2, 3, 4, 5});
    // Two draw calls on one mesh: "a" draws one triangle from base vertex 0, and "b" draws one
    // from base vertex 3.
    ZephTest::SharedMeshGeometry shared(mesh, {DrawCall(mesh, "a", 0, 0, 1, 3), DrawCall(mesh, "b", 3, 0, 1, 3)});
    MDL::Material material;
    material.SetShader(handler->CreateShaderFromDef(new DPY_ShaderDef(DPY_ShaderDef::kPresetConstColor)));
    for (size_t i = 0; i < 2; ++i)
    {
        // Each sub-geometry is activated before it draws.
        ASSERT_TRUE(shared[i].Activate());
        // Clearing the log leaves only this sub-geometry's device calls to count.
        Log().clear();
        shared[i].Draw(material);
        const auto draws = CallsNamed("DrawIndexedPrimitive");
        ASSERT_EQ(draws.size(), 1u) << "sub-geometry " << i;
        // With i = 0 the base vertex is 0, and with i = 1 it is 3 * 1 = 3, which matches the draw
        // calls above.
        EXPECT_EQ(draws[0].args[1], uint32_t(3 * i)) << "its base vertex";
    }
    // A sub-geometry with no buffers or draw call; drawing it is only required to return.
    MDL::SGGeometry empty;
    empty.Draw(material);
}

// Two passes of one D3DX effect: the optimiser gives each pass a range of its own.
TEST_F(MaterialShaderTest, OnlyUnskinnedSubGeometriesWithAD3DXEffectAreOptimised)
{
    // The effect source is served from the handler's context under the file name that the shader's
    // effect key leads to.
    handler->context.sources["TwoPasses.fx"] = ZephTest::kTwoPassEffect;
    WriteShader("TwoPasses", "[TECHNIQUE0]\n[TECHNIQUE0/PASS0]\n[TECHNIQUE0/PASS1]\n[Shader]\ntype = D3DX_EFFECT\n"
                             "effect = TwoPasses\n");
    WriteShader("Plain", "[Shader]\npreset = diffuse\n");
    ZephTest::MarkProcessedVertices(4);

    DPY_Mesh* mesh = MakeMesh(DPY_Mesh::kTriangleList, Row(4), {0, 1, 2, 2, 1, 3});
    // One draw call of two triangles over four vertices, a single range before optimisation.
    ZephTest::SharedMeshGeometry shared(mesh, {DrawCall(mesh, "TwoPasses", 0, 0, 2, 4)});
    MDL::SGGeometry& subGeometry = shared[0];
    MDL::Material twoPasses;
    twoPasses.SetShader(handler->CreateShaderFromString("TwoPasses"));
    ASSERT_TRUE(twoPasses.GetShader() && twoPasses.GetShader()->effect->IsD3DXEffect());
    MDL::Material plain;
    plain.SetShader(handler->CreateShaderFromString("Plain"));

    // Every refusal is checked before the success, because success splits the range and would
    // change what the count check below sees.
    EXPECT_FALSE(subGeometry.OptimizeMeshShader(MDL::Material())) << "no shader";
    EXPECT_FALSE(subGeometry.OptimizeMeshShader(plain)) << "a preset is no D3DX effect";
    MDL::Skin skin;
    // The skin is attached only for this check and removed before the range count is read.
    subGeometry.Skin = &skin;
    EXPECT_FALSE(subGeometry.OptimizeMeshShader(twoPasses)) << "skinned";
    subGeometry.Skin = nullptr;
    EXPECT_EQ(subGeometry.DrawCalls.front().Ranges.size(), 1u) << "refusals change nothing";
    EXPECT_FALSE(MDL::SGGeometry().OptimizeMeshShader(twoPasses)) << "no mesh";

    // The single range becomes one range per pass of the effect: two.
    ASSERT_TRUE(subGeometry.OptimizeMeshShader(twoPasses));
    EXPECT_EQ(subGeometry.DrawCalls.front().Ranges.size(), 2u) << "a range for each pass";
}

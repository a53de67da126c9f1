/*
 * Checks that World::InitPicking always ends up with the constant-colour preset, whatever the
 * named shader file asks for. With a file, it builds a definition, a shader whose effect is the
 * fixed-function effect for that preset, a one-pixel texture target and a framebuffer-copy
 * destination. An empty name stops before any of these exist. A name with no file still gets a
 * shader and a copy.
 */
#include "display/FixedFunctionEffect.h"
#include "display/ShaderFixture.h"
#include "display/Surface.h"
#include "framework/World.h"
#include "world/WLD2Traits.h"

namespace
{
using World = GAF::Detail::World<WLD::WLD2Traits>;

class WorldPickingTest : public ShaderDisplayTest
{
};

TEST_F(WorldPickingTest, PickingDrawsConstantColourIntoOnePixel)
{
    // The file asks for the diffuse preset, so the checks that follow can show InitPicking
    // replacing it with the constant-colour preset.
    WriteShader("Picking", "[Shader]\npreset = diffuse\n");
    World world;
    world.InitPicking("Picking");
    ASSERT_NE(world.GetPickingDefinition(), nullptr);
    EXPECT_EQ(world.GetPickingDefinition()->preset, DPY_ShaderDef::kPresetConstColor) << "whatever the file says";
    ASSERT_NE(world.GetPickingShader(), nullptr);
    auto* effect = dynamic_cast<DPY_FixedFunctionEffectDefDx9*>(world.GetPickingShader()->effect);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->preset, DPY_ShaderDef::kPresetConstColor);
    ASSERT_NE(world.GetPickingTarget(), nullptr);
    ASSERT_NE(world.GetPickingCopy(), nullptr);
    EXPECT_EQ(world.GetPickingTarget()->FullWidth(), 1u);
    EXPECT_EQ(world.GetPickingTarget()->GetType(), DPY_SurfaceApi::kTextureTarget);
    EXPECT_EQ(world.GetPickingCopy()->GetType(), DPY_SurfaceApi::kFbCopyDest);
}

TEST_F(WorldPickingTest, AnEmptyNameStopsBeforeTheShader)
{
    World world;
    // With an empty name the definition, shader and target all stay null; the copy is not checked
    // here.
    world.InitPicking("");
    EXPECT_EQ(world.GetPickingDefinition(), nullptr) << "no definition has an empty name";
    EXPECT_EQ(world.GetPickingShader(), nullptr);
    EXPECT_EQ(world.GetPickingTarget(), nullptr);
}

TEST_F(WorldPickingTest, ANameWithoutFileStillPicks)
{
    World world;
    world.InitPicking("NoSuchPicking");
    ASSERT_NE(world.GetPickingShader(), nullptr);
    // The two effects are compared by address: with no file, the shader takes the shared
    // fixed-function effect that the fixture's handler context holds for the constant-colour
    // preset.
    EXPECT_EQ(world.GetPickingShader()->effect,
              &handler->context.FixedFunctionEffect(DPY_ShaderDef::kPresetConstColor));
    EXPECT_NE(world.GetPickingCopy(), nullptr);
}
} // namespace

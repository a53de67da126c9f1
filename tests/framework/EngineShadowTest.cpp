/*
 * Tests the engine's shadow setup on the shader display fixture. Each test writes settings into a
 * TestInitializer, builds a RecordingEngine from it with MakeEngine, calls InitShadows, then
 * checks the shadow map's size, shader, colour surface and the shader macros it sets. The
 * initializer must exist before MakeEngine runs. TearDown drops the engine before the initializer,
 * and both before the display fixture tears down.
 */
#include "GameFrameworkFixture.h"
#include "display/RenderTarget.h"
#include "display/ShaderFixture.h"
#include "display/ShadowMap.h"
#include "display/Surface.h"

namespace
{
class EngineShadowTest : public ShaderDisplayTest
{
protected:
    void SetUp() override
    {
        ShaderDisplayTest::SetUp();
        // The folder is created so that the "ModelsTextures" path set below names a real
        // directory.
        std::filesystem::create_directories("Models/Textures");
        initializer = std::make_unique<GafTest::TestInitializer>();
        initializer->GamePath("ModelsTextures") = "Models/Textures";
    }

    void TearDown() override
    {
        engine.reset();
        initializer.reset();
        ShaderDisplayTest::TearDown();
    }

    void MakeEngine() { engine = std::make_unique<GafTest::RecordingEngine>(*initializer, &menus, journal); }

    GafTest::Journal journal;
    GafTest::RecordingMenus menus{journal};
    std::unique_ptr<GafTest::TestInitializer> initializer;
    std::unique_ptr<GafTest::RecordingEngine> engine;
};

TEST_F(EngineShadowTest, InitShadowsCreatesTheMapOnceAndSetsTheMacros)
{
    // 1 << 20 is far beyond any texture size the device reports, so the map is expected to be
    // clamped to the caps.
    initializer->Settings().shadowMapSize = 1u << 20;
    MakeEngine();
    // "DepthShadow" is found in the models' texture folder while the shadows start.
    std::filesystem::create_directories("Models/Textures/Shaders");
    std::ofstream("Models/Textures/Shaders/DepthShadow.sha") << "[Shader]\npreset = depthshadow\n";
    engine->InitShadows();
    ASSERT_TRUE(engine->IsShadowMapCreated());
    DPY_ShadowMap& map = engine->ShadowMap();
    const GPU::Caps& caps = DPY_Api::InstancePointer()->Caps();
    EXPECT_EQ(map.Width(), caps.MaxTextureWidth) << "no larger than the device allows";
    EXPECT_EQ(map.Height(), caps.MaxTextureHeight);
    EXPECT_EQ(map.Shader()->definition->preset, DPY_ShaderDef::kPresetDepthShadow);
    // handler is the fixture's shader handler. Shadows enable sampling from register 5 without
    // PCF.
    EXPECT_EQ(handler->macros["ENABLE_SHADOW"], "1");
    EXPECT_EQ(handler->macros["SHADOW_SAMPLER_REGISTER"], "5");
    EXPECT_EQ(handler->macros.count("ENABLE_SHADOW_PCF"), 0u);
    EXPECT_EQ(DPY::TextureHandler::InstancePointer()->Directories(), std::vector<std::string>{"Textures"})
        << "the models' folder is searched only meanwhile";

    // The log is cleared so that only the calls made by ClearShadowMap are counted. The map is
    // expected to be cleared once, with 0xFFFFFFFF as the third argument.
    Log().clear();
    engine->ClearShadowMap();
    ASSERT_EQ(CallsNamed("Clear").size(), 1u);
    EXPECT_EQ(CallsNamed("Clear")[0].args[2], 0xFFFFFFFFu);
}

TEST_F(EngineShadowTest, TheShadowsSurfaceBecomesTheMap)
{
    // The test owns this surface and deletes it only after the engine is gone.
    auto* shadows = new DPY_Surface;
    ASSERT_TRUE(shadows->Create(0, 128, 128, DPY_Surface::kFloat32, DPY_SurfaceApi::kTextureTarget));
    GAF::SurfaceDescription main, depth, description;
    description.name = "shadows";
    description.surface = shadows;
    // The third description, named "shadows", is the one expected to become the map; the first two
    // are left default.
    initializer->Settings().surfaces = {main, depth, description};
    initializer->Settings().shadowMapSize = 512;
    MakeEngine();
    engine->InitShadows();
    ASSERT_TRUE(engine->IsShadowMapCreated());
    EXPECT_EQ(engine->ShadowMap().ColorSurface(), shadows);
    // The map takes the surface's 128, not the 512 asked for in shadowMapSize.
    EXPECT_EQ(engine->ShadowMap().Width(), 128u) << "the surface's own size";
    engine.reset();
    EXPECT_EQ(shadows->FullWidth(), 128u) << "the engine's surface outlives the map";
    delete shadows;
}
} // namespace

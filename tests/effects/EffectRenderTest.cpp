/*
 * Rendering tests over the null device of ShaderDisplayTest, which records driver calls that the
 * tests read back with CallsNamed. SetUp starts the display, the immediate quad, and a 64 by 64
 * render target with a camera. It then initialises the effects, the definition handler reading
 * from ".", and an effect handler of 8, and TearDown undoes these in reverse. Play loads a written
 * effect and advances it, and DrawnQuadTriangles adds up the triangles of the indexed draws. The
 * tests check restored render states, particle and trail draws, and billboard types.
 */
#include "core/SYS/Random.h"
#include "display/Immediate2dQuad.h"
#include "display/RenderTarget.h"
#include "display/ShaderFixture.h"
#include "effects/ComponentDefinitions.h"
#include "effects/EffectDefinition.h"
#include "effects/EffectDefinitionHandler.h"
#include "effects/EffectElt.h"
#include "effects/EffectHandler.h"
#include "effects/RenderStates.h"

#include <numeric>

namespace
{
using namespace GPU;

// Effects drawn over the null device into a target whose camera sits at the origin
// looking along z, with near 10 and far 250.
class EffectRenderTest : public ShaderDisplayTest
{
protected:
    void SetUp() override
    {
        ShaderDisplayTest::SetUp();
        // A fixed seed keeps random particle values the same on every run.
        SYS::SeedRandom(99);
        DPY::Immediate2dQuad::Instance();
        target = std::make_unique<DPY_RenderTarget>(DPY_RenderTarget::kCreateColorSurface |
                                                        DPY_RenderTarget::kCreateDepthSurface |
                                                        DPY_RenderTarget::kCreateCamera,
                                                    window.get(), 64, 64);
        // The target is begun before the effects are set up, so it is the current render target
        // while they draw.
        ASSERT_TRUE(target->Begin());
        VFX::Initialize();
        VFX::EffectDefinitionHandler::InstancePointer()->Init(0);
        VFX::EffectDefinitionHandler::InstancePointer()->AddEffectsDirectory(".");
        VFX_EffectHandler::Initialize(8);
        Log().clear();
    }

    void TearDown() override
    {
        VFX_EffectHandler::Shutdown(VFX_EffectHandler::InstancePointer());
        // Release is repeated until the pointer is null, so extra references left by a test are
        // dropped too.
        while (VFX::EffectDefinitionHandler::InstancePointer())
            SYS::Singleton<VFX::EffectDefinitionHandler>::Release();
        while (VFX_EffectHandler::InstancePointer())
            VFX_EffectHandler::Release();
        // The target is ended only if one is still current.
        if (DPY::CurrentRenderTarget)
            DPY::CurrentRenderTarget->End();
        target.reset();
        while (DPY::Immediate2dQuad::InstancePointer())
            DPY::Immediate2dQuad::Release();
        ShaderDisplayTest::TearDown();
    }

    // Plays an effect written here at a point, advanced by two frames: one starts its
    // components, the next runs them.
    VFX_EffectElt* Play(const std::string& name, const std::string& text, const SPM::V3d& at)
    {
        // Writing into Src under the working folder matches the "." effects directory and the
        // lookup of bare names under Src.
        std::filesystem::create_directories("Src");
        std::ofstream("Src/" + name + ".vfa") << text;
        VFX_EffectDefinition* definition = VFX::EffectDefinitionHandler::InstancePointer()->GetDefinition(name);
        EXPECT_NE(definition, nullptr);
        const SPM::Mtx4 placed(SPM::Mtx3::GetIdentity(), at);
        VFX_EffectElt* element = definition ? definition->Play(&placed) : nullptr;
        VFX_EffectHandler::Get().Update(16);
        VFX_EffectHandler::Get().Update(16);
        // The log is cleared so that the calls recorded next come only from the caller's Render.
        Log().clear();
        return element;
    }

    uint32_t DrawnQuadTriangles()
    {
        uint32_t triangles = 0;
        for (const Call& call : CallsNamed("DrawIndexedPrimitive"))
            triangles += call.args[5];
        return triangles;
    }

    std::unique_ptr<DPY_RenderTarget> target;
};

TEST_F(EffectRenderTest, AdditiveComponentsFogToBlackAndPutEveryStateBack)
{
    DPY::Driver& driver = *DPY::Driver::InstancePointer();
    // Fog, depth bias and cull mode get non-default values so that their restoration can be
    // checked.
    driver.SetFog(DPY::kFogLinear, 0xFF8090A0u, 0.0f, 10.0f, 100.0f);
    driver.SetDepthBias(0.25f);
    driver.SetCullMode(DPY::kCullClockwise);
    VFX_FlowDefinition definition;
    // kBlendOne as the destination makes the component additive.
    definition.blendDst = VFX::kBlendOne;
    SPM::Camera camera;
    {
        VFX::ScopedComponentRender states(definition, &camera);
        EXPECT_EQ(driver.GetFogColor(), 0xFF000000u);
        // The camera's near 10 and far 250 turn a bias of -20 into -200 / 240.
        EXPECT_NEAR(driver.GetDepthBias(), -0.8333f, 0.0001f) << "10 * -20 / (250 - 10)";
        EXPECT_EQ(driver.GetCullMode(), DPY::kCullNone);
        EXPECT_EQ(driver.destinationBlend, VFX::kBlendOne);
        EXPECT_EQ(CallsNamed("SetRenderState").empty(), false);
    }
    // Leaving the scope puts back the fog colour, depth bias, cull mode and fog mode.
    EXPECT_EQ(driver.GetFogColor(), 0xFF8090A0u);
    EXPECT_EQ(driver.GetDepthBias(), 0.25f);
    EXPECT_EQ(driver.GetCullMode(), DPY::kCullClockwise);
    EXPECT_EQ(driver.GetFogMode(), DPY::kFogLinear);

    definition.blendDst = VFX::kBlendInvSrcAlpha;
    definition.affectedByFog = false;
    // A blended component that is not affected by fog turns fog off but keeps its colour.
    VFX::ScopedComponentRender states(definition, &camera);
    EXPECT_EQ(driver.GetFogColor(), 0xFF8090A0u) << "blended components keep the fog colour";
    EXPECT_EQ(driver.GetFogMode(), DPY::kFogOff);
}

TEST_F(EffectRenderTest, FlowsDrawAQuadPerLiveParticleInsideTheDepthRange)
{
    VFX_EffectElt* near = Play("near",
                               "[Effect]\nnumFlows = 1\n[Flow0]\nparticleEmit = 3\nparticleLife = 1000\n"
                               "[Flow0/SizeDef]\nstartSize = 2 2\n",
                               {0.0f, 0.0f, 100.0f});
    ASSERT_NE(near, nullptr);
    near->Render();
    // Three live particles at two triangles each give 6.
    EXPECT_EQ(DrawnQuadTriangles(), 6u);

    Log().clear();
    VFX_EffectElt* behind = Play("behind", "[Effect]\nnumFlows = 1\n[Flow0]\nparticleEmit = 3\nparticleLife = 1000\n",
                                 {0.0f, 0.0f, -100.0f});
    behind->Render();
    // Behind the camera no particle passes the depth range, so nothing is drawn.
    EXPECT_EQ(DrawnQuadTriangles(), 0u) << "behind the camera";
}

TEST_F(EffectRenderTest, TrailsDrawAStripOnceTheyHoldFourParticles)
{
    const std::string text = "[Effect]\nnumTrails = 1\n[Trail0]\nparticleLife = 1000\nemitGap = 1\n";
    VFX_EffectElt* trail = Play("trail", text, {0.0f, 0.0f, 100.0f});
    ASSERT_NE(trail, nullptr);
    trail->Render();
    // After the two frames of Play the trail holds only two particles.
    EXPECT_TRUE(CallsNamed("DrawPrimitive").empty()) << "two particles";
    // Moving the trail 30 units and updating adds the particles needed for a strip.
    trail->SetTransform(SPM::Mtx4(SPM::Mtx3::GetIdentity(), {30.0f, 0.0f, 100.0f}));
    VFX_EffectHandler::Get().Update(16);
    trail->Render();
    const auto draws = CallsNamed("DrawPrimitive");
    ASSERT_EQ(draws.size(), 1u);
    // One triangle strip starting at vertex 0 with 2 triangles.
    EXPECT_EQ(draws[0].args, (std::vector<uint32_t>{PT_TRIANGLESTRIP, 0, 2}));
}

TEST_F(EffectRenderTest, BillboardsOfOtherTypesAndDirectionsSeenEndOnDrawNothing)
{
    const struct
    {
        const char* keys;
        uint32_t triangles;
        const char* what;
    } rows[] = {
        {"Type = 0\n", 2, "a facing quad"},
        {"Type = 1\nDirection = 0 10 0\n", 2, "a directed quad"},
        {"Type = 1\nDirection = 0 0 10\n", 0, "a direction along the view"},
        {"Type = 2\n", 0, "type 2 is never drawn"},
    };
    int index = 0;
    for (const auto& row : rows)
    {
        // Each row gets its own name, so it loads its own file instead of reusing the definition
        // cached for the row before.
        VFX_EffectElt* billboard = Play("billboard" + std::to_string(index++),
                                        std::string("[Effect]\nnumBillboards = 1\n[Billboard0]\n") + row.keys +
                                            "[Billboard0/SizeDef]\nstartSize = 4 4\n",
                                        {0.0f, 0.0f, 100.0f});
        ASSERT_NE(billboard, nullptr) << row.what;
        billboard->Render();
        EXPECT_EQ(DrawnQuadTriangles(), row.triangles) << row.what;
        // Releasing each billboard returns it to the pool of 8 before the next row plays.
        VFX_EffectHandler::Get().ReleaseElement(billboard);
    }
}
} // namespace

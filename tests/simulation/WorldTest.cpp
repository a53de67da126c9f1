// The simulation's world: configuration, fog, and the order in which it draws.
#include "display/Driver.h"
#include "support/EngineFixture.h"
#include "world/WorldTestSupport.h"

namespace
{
using SimTest::journal;
using SimTest::Journal;

// A box that journals its name when drawn.
class NamedBox : public WorldTest::BoxElement
{
public:
    // A 10-unit cube centred on (0, 0, z), so z sets its depth from the camera.
    NamedBox(std::string name, float z, bool transparent)
        : BoxElement({-5.0f, -5.0f, z - 5.0f}, {5.0f, 5.0f, z + 5.0f}, transparent), name_(std::move(name))
    {
    }
    void Render() override { journal.push_back(name_); }

private:
    std::string name_;
};

class SimulationWorldTest : public SimTest::EngineTest
{
protected:
    // The world the engine fixture made current.
    SimTest::World& World() { return *LSD::World<SimTest::TestTraits>::Current; }
};

TEST_F(SimulationWorldTest, FarAndNearClipGiveTheDepthCoefficients)
{
    Start("[Camera]\nFarClip = 1000\nNearClip = 1\n");
    const SPM::Camera& camera = World().CurrentCamera();
    // DepthScale = far / (far - near) = 1000 / 999, and DepthOffset = near × DepthScale.
    EXPECT_EQ(camera.DepthScale, 1000.0f / 999.0f);
    EXPECT_EQ(camera.DepthOffset, 1.0f * (1000.0f / 999.0f));
    EXPECT_EQ(camera.Far, 1000.0f);
    EXPECT_EQ(camera.Near, 1.0f);
}

TEST_F(SimulationWorldTest, TheAlphaTestComesFromGeneralAndFogOnlyWithAMode)
{
    Start("[General]\nAlphaTest = 40\n");
    EXPECT_EQ(World().alphaTestReference, 40);
    DPY::Driver& driver = DPY::Driver::Instance();
    World().Render();
    // Without a mode there is no fog, even though the alpha reference from [General] still reaches
    // the driver.
    EXPECT_EQ(driver.GetFogMode(), DPY::kFogOff) << "no fog by default";
    EXPECT_EQ(driver.GetAlphaTestReference(), 40);
    World().fogMode = DPY::kFogLinear;
    World().fogStart = 100.0f;
    World().fogEnd = 300.0f;
    World().fogColor = 0xFF102030u;
    World().Render();
    EXPECT_EQ(driver.GetFogMode(), DPY::kFogLinear);
    EXPECT_EQ(driver.GetFogColor(), 0xFF102030u);
    // Linear fog at 250 between 100 and 300: (300 - 250) / 200 = 0.25.
    EXPECT_FLOAT_EQ(driver.ComputeFogFactor(250.0f), (300.0f - 250.0f) / (300.0f - 100.0f));
    DPY::Driver::Release();
}

TEST_F(SimulationWorldTest, TransparentElementsComeAfterTheOpaqueOnesFarthestFirstAndNotInTheShadowPass)
{
    World().Build({-100.0f, -100.0f, -100.0f}, {100.0f, 100.0f, 1000.0f});
    NamedBox nearOpaque("opaque 100", 100.0f, false), farTransparent("transparent 500", 500.0f, true),
        middleTransparent("transparent 300", 300.0f, true), farOpaque("opaque 400", 400.0f, false);
    for (NamedBox* box : {&nearOpaque, &farTransparent, &middleTransparent, &farOpaque})
        World().GetTree()->Insert(*box);
    // Visibility must be computed before rendering, since only visible elements are drawn.
    World().ComputeVisibility(World().CurrentCamera());
    journal.clear();
    engine->InGameState().Render();
    ASSERT_EQ(journal.size(), 4u);
    // The transparent boxes come last, farthest first: 500, then 300. Only the presence of the
    // opaque boxes in the first two places is checked, not their order.
    EXPECT_EQ(Journal(journal.begin() + 2, journal.end()), (Journal{"transparent 500", "transparent 300"}));
    EXPECT_NE(std::find(journal.begin(), journal.begin() + 2, "opaque 100"), journal.begin() + 2);

    journal.clear();
    engine->SetInShadowPass(true);
    engine->InGameState().Render();
    engine->SetInShadowPass(false);
    // The shadow pass draws the opaque boxes only.
    EXPECT_EQ(journal.size(), 2u) << "the opaque ones only";

    journal.clear();
    // Turning off the third render switch removes the transparent boxes from a normal pass.
    World().renderSwitches[2] = false;
    engine->InGameState().Render();
    EXPECT_EQ(journal.size(), 2u) << "the third switch gates the transparent pass";
}
} // namespace

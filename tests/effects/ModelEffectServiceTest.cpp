/*
 * Drives the model-facing effect service through one effect's whole life: lookup by name, playing
 * under a hot-point node, finding by id, connecting an end callback, unlinking, stopping and
 * releasing.
 */
#include "EffectTestSupport.h"
#include "effects/ModelEffectService.h"

namespace
{
using EffectTest::EffectFiles;

using ModelEffectServiceTest = EffectFiles;

TEST_F(ModelEffectServiceTest, ModelsPlayWatchStopAndReleaseEffectsByIdUnderTheirHotPoints)
{
    WriteEffect("spark", "[Effect]\nnumFlows = 1\n[Flow0]\nparticleEmit = 1\nparticleLife = 50\n");
    MDL::EffectService& service = VFX::ModelEffectService::Get();
    VFX_EffectDefinition* definition = service.GetDefinitionByName("spark");
    ASSERT_NE(definition, nullptr);
    EXPECT_EQ(service.GetDefinitionByName("missing"), nullptr);
    // With no definition and no node, Play reports failure as the id -1.
    EXPECT_EQ(service.Play(nullptr, nullptr), -1);

    SPM::TNode hotPoint;
    const VFX::EffectId id = service.Play(definition, &hotPoint);
    ASSERT_NE(id, -1);
    VFX_EffectElt* element = VFX_EffectHandler::Get().FindEffect(id);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->node.GetParent(), &hotPoint);
    EXPECT_TRUE(service.Find(id));
    // Only one effect is playing, so id + 1 names none, and both Find and ConnectEffectEnded must
    // refuse it.
    EXPECT_FALSE(service.Find(VFX::EffectId(id + 1)));

    int ended = 0;
    EXPECT_TRUE(service.ConnectEffectEnded(id, [&ended] { ++ended; }).connected());
    EXPECT_FALSE(service.ConnectEffectEnded(VFX::EffectId(id + 1), [] {}).connected());
    service.Unlink(id);
    EXPECT_EQ(element->node.GetParent(), nullptr);

    service.Stop(id);
    // Stop only moves the element to kStopping; Release then removes it, and the ended callback
    // has fired exactly once by then.
    EXPECT_EQ(element->GetState(), VFX_EffectElt::kStopping) << "its particles die out first";
    service.Release(id);
    EXPECT_FALSE(service.Find(id));
    EXPECT_EQ(ended, 1);
}
} // namespace

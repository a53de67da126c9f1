/*
 * Tests of VFX_EffectHandler, the singleton that pools and updates playing elements. They cover
 * the per-definition play limit, pool sizes, id allocation, stopping and end signals, component
 * timing through Update, time scale, skipping elements out of view, and bounding volumes. Define
 * writes and loads a definition by name, Flow does so with kFlow, and effects() returns the
 * handler.
 */
#include "EffectTestSupport.h"
#include "effects/ComponentElt.h"
#include "effects/FlowElt.h"

namespace
{
using EffectTest::EffectFiles;

class EffectHandlerTest : public EffectFiles
{
protected:
    // EXPECT_NE only records a failure, so a null definition is still returned and callers may
    // dereference it.
    VFX_EffectDefinition* Define(const std::string& name, const std::string& text)
    {
        WriteEffect(name, text);
        VFX_EffectDefinition* definition = handler().GetDefinition(name);
        EXPECT_NE(definition, nullptr) << Lines();
        return definition;
    }
    VFX_EffectDefinition* Flow() { return Define("flow", kFlow); }

    static VFX_EffectHandler& effects() { return VFX_EffectHandler::Get(); }

    // The emitGap of 1000 keeps emission sparse over the short runs here.
    static constexpr const char* kFlow = "[Effect]\nnumFlows = 1\n[Flow0]\nparticleEmit = 1\nparticleLife = 100\n"
                                         "emitGap = 1000\n";
};

TEST_F(EffectHandlerTest, TheTwoHundredFiftySeventhPlayOfADefinitionGetsNothing)
{
    // With room for 300 elements, the failure at play 257 comes from the definition's 256 slots
    // and not from the pool.
    VFX_EffectHandler::Initialize(300);
    VFX_EffectDefinition* definition = Flow();
    for (int play = 0; play < 256; ++play)
        ASSERT_NE(definition->Play(nullptr), nullptr) << play;
    EXPECT_EQ(definition->Play(nullptr), nullptr);
}

TEST_F(EffectHandlerTest, PoolsLimitThePlayingElements)
{
    VFX_EffectDefinition* definition = Flow();
    // The pool is shared across definitions, so a second definition's play uses up its last
    // element.
    effects().CreateEffectPool(effects().GetDefaultCreator(), 2);
    EXPECT_NE(definition->Play(nullptr), nullptr);
    EXPECT_NE(Define("other", kFlow)->Play(nullptr), nullptr);
    EXPECT_EQ(definition->Play(nullptr), nullptr) << "a pool of 2 plays two";

    effects().CreateEffectPool(effects().GetDefaultCreator(), 0);
    // Replacing the pool does not stop or drop the elements already playing.
    EXPECT_EQ(effects().GetPlaying().size(), 2u) << "playing elements are left alone";
    EXPECT_EQ(Define("third", kFlow)->Play(nullptr), nullptr) << "a pool of 0 plays none";
}

TEST_F(EffectHandlerTest, IdsSkipMinusOneAndIdsStillPlaying)
{
    VFX_EffectDefinition* definition = Flow();
    // Ids then run -2, skip -1, and continue at 0. Resetting to -2 skips -2 and 0, which are still
    // in use, and gives 1.
    effects().SetNextId(-2);
    VFX_EffectElt* first = definition->Play(nullptr);
    VFX_EffectElt* second = definition->Play(nullptr);
    EXPECT_EQ(first->id, -2);
    EXPECT_EQ(second->id, 0) << "-1 is never handed out";
    effects().SetNextId(-2);
    EXPECT_EQ(definition->Play(nullptr)->id, 1) << "-2 and 0 still play";
    EXPECT_EQ(effects().FindEffect(0), second);
    EXPECT_EQ(effects().FindEffect(7), nullptr);
}

TEST_F(EffectHandlerTest, StoppingAtOnceEndsAtOnceAndTheElementReturnsAtTheNextUpdate)
{
    VFX_EffectDefinition* definition = Flow();
    VFX_EffectElt* element = definition->Play(nullptr);
    int ended = 0;
    int callbacks = 0;
    // The end callback is a captureless lambda converted to a function pointer, so it reaches the
    // counter through this static.
    static int* callbackCount;
    callbackCount = &callbacks;
    ASSERT_TRUE(element->Init(
        definition, nullptr, 0, [](VFX_EffectElt*, uint32_t) { ++*callbackCount; }, 5, nullptr));
    element->Start(nullptr);
    effects().ConnectEffectEnded(element->id, [&ended] { ++ended; });

    // Passing true stops the effect immediately: the state becomes kStopped, and both the end
    // signal and the end callback fire once.
    effects().StopEffect(element->id, true);
    EXPECT_EQ(element->GetState(), VFX_EffectElt::kStopped);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(callbacks, 1);

    // The next Update returns the stopped element to the pool, which emits the end signal a second
    // time but does not call the callback again.
    effects().Update(16);
    EXPECT_TRUE(effects().GetPlaying().empty());
    EXPECT_EQ(ended, 2) << "finishing emits the end signal again";
    EXPECT_EQ(callbacks, 1) << "but the end callback only once";

    // The pool dropped the listener: a new play of the element is not heard by it.
    VFX_EffectElt* again = definition->Play(nullptr);
    // The pool hands back the same object, which shows that its listeners were cleared on return.
    ASSERT_EQ(again, element);
    effects().StopEffect(again->id, true);
    EXPECT_EQ(ended, 2);
}

TEST_F(EffectHandlerTest, ComponentsWaitTheirDelayRunTheirLifeAndStop)
{
    VFX_EffectDefinition* definition =
        Define("billboard", "[Effect]\nnumBillboards = 1\n[Billboard0]\nstartDelay = 500\nlifeSpan = 1000\n");
    VFX_EffectElt* element = definition->Play(nullptr);
    ASSERT_NE(element, nullptr);
    VFX_ComponentElt* component = element->GetComponents().front();
    // A startDelay of 500 starts the component clock at -500.
    EXPECT_EQ(component->time, -500);
    EXPECT_FALSE(element->GetFlags() & VFX_EffectElt::kSkipOutOfView) << "a life span keeps it advanced out of view";

    const struct
    {
        uint32_t step;
        uint8_t state;
        int32_t time;
        const char* what;
    } rows[] = {
        {250, VFX_ComponentElt::kWaiting, -250, "still waiting"},
        {250, VFX_ComponentElt::kRunning, 0, "starts when its time reaches 0"},
        {1000, VFX_ComponentElt::kRunning, 1000, "runs up to its life span"},
        {1, VFX_ComponentElt::kStopping, 1001, "stops past it"},
        {1, VFX_ComponentElt::kFinished, 1002, "and finishes"},
    };
    for (const auto& row : rows)
    {
        effects().Update(row.step);
        EXPECT_EQ(component->state, row.state) << row.what;
        EXPECT_EQ(component->time, row.time) << row.what;
    }
    int ended = 0;
    effects().ConnectEffectEnded(element->id, [&ended] { ++ended; });
    effects().Update(16);
    EXPECT_EQ(element->GetState(), VFX_EffectElt::kStopping) << "a played element stops once its components end";
    effects().Update(16);
    EXPECT_EQ(ended, 2) << "stopped, then finished as it returned to the pool in the same update";
    EXPECT_FALSE(definition->IsInstancePlaying(0));
    EXPECT_TRUE(effects().GetPlaying().empty());
}

TEST_F(EffectHandlerTest, SmallTimeScalesSlowEffectsWithoutFreezingThem)
{
    VFX_EffectDefinition* definition = Define("slow", "[Effect]\nnumBillboards = 1\n[Billboard0]\nlifeSpan = 1000\n");
    VFX_EffectElt* element = definition->Play(nullptr);
    // A time scale of 0.1 turns each 16 ms update into 1.6 ms.
    element->timeScale = 0.1f;
    for (int frame = 0; frame < 100; ++frame)
        effects().Update(16);
    // 100 frames of 1.6 ms: 160 ms, less the frame that started the component.
    EXPECT_NEAR(element->GetComponents().front()->time, 158, 2);
}

TEST_F(EffectHandlerTest, ElementsOutOfViewStandStill)
{
    // An element that always reports being out of view, handed out by a pool built on
    // HiddenCreator.
    struct Hidden : VFX_EffectElt
    {
        bool IsInView() override { return false; }
    };
    struct HiddenCreator : VFX_EffectCreator
    {
        VFX_EffectElt* Create() override { return new Hidden; }
    } creator;
    effects().CreateEffectPool(&creator, 1);
    VFX_EffectElt* element = Flow()->Play(nullptr);
    ASSERT_NE(element, nullptr);
    // Unlike the billboard with a life span above, a flow element gets kSkipOutOfView.
    EXPECT_TRUE(element->GetFlags() & VFX_EffectElt::kSkipOutOfView);
    effects().Update(100);
    EXPECT_EQ(element->GetComponents().front()->state, VFX_ComponentElt::kWaiting);
    // The default pool is restored before the element is released by its id.
    effects().CreateEffectPool(effects().GetDefaultCreator(), 0);
    effects().ReleaseEffect(element->id);
}

TEST_F(EffectHandlerTest, BoundsTakeTheLargestComponentAndFollowTheElement)
{
    VFX_EffectDefinition* definition =
        Define("bounds", "[Effect]\nnumFlows = 2\n[Flow0]\n[Flow0/SizeDef]\nstartSize = 300 20\n"
                         "[Flow1]\n[Flow1/SizeDef]\nstartSize = 5 5\n");
    SPM::Mtx4 placed = SPM::Mtx4::GetIdentity();
    placed.pos = SPM::V3d(10.0f, 20.0f, 30.0f);
    VFX_EffectElt* element = definition->Play(&placed);
    // The radius is the largest size of any component: 300 from the first flow's 300 by 20.
    EXPECT_EQ(element->GetBoundingSphere()->Radius, 300.0f);
    EXPECT_EQ(element->GetBoundingDescription()->Data.Radius, 300.0f);
    EXPECT_EQ(element->GetBoundingSphere()->Center, placed.pos);
    placed.pos.x = 50.0f;
    // Moving the node only updates the sphere's centre at the next Update.
    element->node.SetLocalMatrix(placed);
    effects().Update(16);
    EXPECT_EQ(element->GetBoundingSphere()->Center, placed.pos);
}
} // namespace

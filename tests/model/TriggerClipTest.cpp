/*
 * Tests trigger clips, composite clips and the visual effect trigger element. A trigger clip fires
 * each trigger once when evaluation passes its delay, takes the latest delay as its duration and
 * stops every trigger on Stop. A composite clip runs its children on its own time, takes loop,
 * sync, posture and switch time from its posture child when it has one, and takes displacement
 * from a pivot child. The fixture gives the visual effect trigger fake effect and hot point
 * services; it resolves its definition and hot point on Init and fires only while connected to a
 * live player.
 */
#include "model/TriggerClip.h"

#include "FakeEffects.h"
#include "ModelTestSupport.h"
#include "math/SPM/Mtx4.h"
#include "model/CompositeClip.h"
#include "model/PivotDisplacementClip.h"

#include <gtest/gtest.h>
#include <memory>

using ZephTest::PlayAt;
using ZephTest::ProbeClip;

namespace
{
// Counts what its clip does to it.
class CountingTrigger : public MDL::TriggerElt
{
public:
    explicit CountingTrigger(float delay) { Delay = delay; }
    TriggerElt* Clone() const override { return new CountingTrigger(*this); }
    void Fire() override { ++Fires; }
    void Stop() override { ++Stops; }
    // Counters bumped by Fire and Stop, read by the tests to see what the clip called.
    int Fires = 0;
    int Stops = 0;
};
} // namespace

TEST(TriggerClip, FiresEachTriggerOnceWhenItsDelayIsPassed)
{
    MDL::TriggerClip clip;
    auto* early = new CountingTrigger(0.25f);
    auto* late = new CountingTrigger(0.5f);
    // late is added first, yet the duration below is still the latest delay.
    clip.AddTrigger(late);
    clip.AddTrigger(early);
    EXPECT_EQ(clip.GetDuration(), 0.5f) << "the latest delay";

    PlayAt(clip, 0.125f);
    PlayAt(clip, 0.25f);
    EXPECT_EQ(early->Fires, 0) << "a delay equal to the current time fires on the next evaluation";
    // Going by these checks, a trigger fires when its delay is at or after the previous time and
    // before the current one: 0.25 fires on the step from 0.25 to 0.375.
    PlayAt(clip, 0.375f);
    PlayAt(clip, 0.375f);
    EXPECT_EQ(early->Fires, 1) << "the same time twice fires nothing more";
    PlayAt(clip, 2.0f);
    // The clip ended at 0.5 and does not loop, so the step from 2.0 to 3.0 cannot bring early
    // round again.
    PlayAt(clip, 3.0f);
    EXPECT_EQ(early->Fires, 1) << "past its end a clip that does not loop fires nothing more";

    // Stop goes to every trigger once.
    clip.Stop();
    EXPECT_EQ(early->Stops, 1);
    EXPECT_EQ(late->Stops, 1);
}

TEST(TriggerClip, CloneHasItsOwnTriggers)
{
    MDL::TriggerClip clip;
    clip.AddTrigger(new CountingTrigger(0.25f));
    clip.Loop = true;
    // Clone copies deeply: the copy's trigger is a new object with the same delay, and the copy
    // keeps Loop and the duration.
    std::unique_ptr<MDL::TriggerClip> copy(static_cast<MDL::TriggerClip*>(clip.Clone()));
    ASSERT_EQ(copy->Triggers.size(), 1u);
    EXPECT_NE(copy->Triggers[0], clip.Triggers[0]);
    EXPECT_EQ(copy->Triggers[0]->GetDelay(), 0.25f);
    EXPECT_EQ(copy->GetDuration(), 0.25f);
    EXPECT_TRUE(copy->IsLoop());
}

TEST(CompositeClip, LoopingCompositeFiresEachTriggerOncePerCycle)
{
    MDL::CompositeClip composite;
    // The looping 1 s posture child makes the composite loop with a 1 s cycle.
    composite.AddPostureChild(new ProbeClip(1.0f, 100, true));
    auto* triggers = new MDL::TriggerClip;
    auto* early = new CountingTrigger(0.25f);
    auto* late = new CountingTrigger(0.625f);
    triggers->AddTrigger(early);
    triggers->AddTrigger(late);
    composite.AddChild(triggers);
    ASSERT_TRUE(composite.IsLoop());

    for (int cycle = 1; cycle <= 3; ++cycle)
    {
        for (int step = 0; step < 8; ++step)
            PlayAt(composite, float(cycle - 1) + step * 0.125f);
        EXPECT_EQ(early->Fires, cycle) << "cycle " << cycle;
        EXPECT_EQ(late->Fires, cycle) << "cycle " << cycle;
    }
}

TEST(CompositeClip, PostureChildAnswersForTheComposite)
{
    struct Case
    {
        const char* what;
        bool withPosture;
        bool childLoops;
        bool childSyncs;
        bool loop;
        bool sync;
        uint32_t timeToSwitch;
    };
    // With a posture child, loop, sync and switch time follow that child; without one, a first
    // child that loops and syncs makes the composite loop and sync, and the switch time is 0.
    const Case cases[] = {
        {"posture child that neither loops nor syncs", true, false, false, false, false, 300},
        {"posture child that loops and syncs", true, true, true, true, true, 300},
        {"no posture child, one child loops and syncs", false, true, true, true, true, 0},
        {"no posture child, none loops", false, false, false, false, false, 0},
    };
    for (const Case& c : cases)
    {
        MDL::CompositeClip composite;
        auto* child = new ProbeClip(2.0f, 300, c.childLoops, c.childSyncs);
        if (c.withPosture)
            composite.AddPostureChild(child);
        else
            composite.AddChild(child);
        // The second child is shorter, has switch time 900 and never loops or syncs; the 2 s child
        // gives the duration in every case.
        composite.AddChild(new ProbeClip(0.5f, 900, false, false));
        EXPECT_EQ(composite.IsPostureClip(), c.withPosture) << c.what;
        EXPECT_EQ(composite.GetPosture(), c.withPosture ? child->GetPosture() : nullptr) << c.what;
        EXPECT_EQ(composite.IsLoop(), c.loop) << c.what;
        EXPECT_EQ(composite.CanSync(), c.sync) << c.what;
        EXPECT_EQ(composite.GetTimeToSwitch(), c.timeToSwitch) << c.what;
        EXPECT_EQ(composite.GetDuration(), 2.0f) << c.what;
    }

    // An empty composite has zero duration and does not loop.
    const MDL::CompositeClip empty;
    EXPECT_EQ(empty.GetDuration(), 0.0f);
    EXPECT_FALSE(empty.IsLoop());
}

TEST(CompositeClip, ChildrenRunOnTheCompositeTime)
{
    MDL::CompositeClip composite;
    auto* posture = new ProbeClip(2.0f, 100, false);
    auto* other = new ProbeClip(0.5f, 100, true);
    composite.AddPostureChild(posture);
    composite.AddChild(other);

    // The composite lasts 2 s and does not loop, so at 3.5 s both children are given 2.0, even the
    // looping one.
    PlayAt(composite, 3.5f);
    EXPECT_EQ(posture->Time, 2.0f) << "clamped to the composite's duration: it does not loop";
    EXPECT_EQ(other->CurrentTime, 2.0f);

    composite.Stop();
    // After Stop every child's last evaluated time is back at kLowestTime.
    for (const MDL::AbstractClip* child : composite.Children)
        EXPECT_EQ(child->LastEvaluatedTime, MDL::AbstractClip::kLowestTime);
    EXPECT_EQ(posture->Stops, 1);
    EXPECT_EQ(other->Stops, 1);
}

TEST(CompositeClip, PivotChildGivesTheDisplacementAndHoldsItsLastKey)
{
    auto* definition = new MDL::PivotDisplacementClipDef;
    // Keys: at rest at 0 s, then at 1 s moved 2 along x and turned a quarter turn about Z.
    definition->Track.Keys = {ZephTest::TrackKey(0.0f, {0, 0, 0}),
                              ZephTest::TrackKey(1.0f, {2, 0, 0}, ZephTest::AboutZ(90))};
    definition->Track.Duration = 1.0f;
    definition->Track.UpdateKeys();
    MDL::CompositeClip composite;
    // The 3 s posture child keeps the composite running past the pivot track's 1 s, so 2.5 s falls
    // after its last key.
    composite.AddPostureChild(new ProbeClip(3.0f, 100, false));
    composite.AddPivotChild(new MDL::PivotDisplacementClip(definition));

    PlayAt(composite, 2.5f);
    // Starting from zero means the result comes only from the pivot child.
    SPM::Mtx4 displacement = SPM::Mtx4::GetZero();
    composite.ApplyDisplacement(displacement);
    EXPECT_TRUE(displacement.pos.IsEqualWithin({2, 0, 0}, 1e-5f)) << "past the last key";
    // The quarter turn about Z takes (1, 0, 0) to (0, 1, 0).
    const SPM::V3d turned = SPM::V3d(1, 0, 0) * displacement.rot;
    EXPECT_TRUE(turned.IsEqualWithin({0, 1, 0}, 1e-5f)) << turned.x << " " << turned.y;

    MDL::CompositeClip withoutPivot;
    SPM::Mtx4 untouched = SPM::Mtx4::GetIdentity();
    withoutPivot.ApplyDisplacement(untouched);
    EXPECT_EQ(untouched.pos, SPM::V3d());
}

TEST(CompositeClip, CloneAndVisitCoverEveryChild)
{
    MDL::CompositeClip composite;
    composite.AddChild(new ProbeClip(1.0f));
    // AddPostureChild appends, so the posture child is index 1 and PostureClipIndex records that
    // in the copy too.
    composite.AddPostureChild(new ProbeClip(2.0f));
    std::unique_ptr<MDL::CompositeClip> copy(static_cast<MDL::CompositeClip*>(composite.Clone()));
    ASSERT_EQ(copy->Children.size(), 2u);
    EXPECT_NE(copy->Children[1], composite.Children[1]);
    EXPECT_EQ(copy->PostureClipIndex, 1);
    EXPECT_EQ(copy->PivotDisplacementClipIndex, -1);
    EXPECT_EQ(copy->GetDuration(), 2.0f);

    std::vector<MDL::ArchiveItem*> order;
    // Both callbacks log into one list: the composite comes first and last, and each child appears
    // twice in a row between, in child order.
    copy->Visit([&order](MDL::ArchiveItem* item) { order.push_back(item); },
                [&order](MDL::ArchiveItem* item) { order.push_back(item); });
    const std::vector<MDL::ArchiveItem*> expected = {copy.get(),        copy->Children[0], copy->Children[0],
                                                     copy->Children[1], copy->Children[1], copy.get()};
    EXPECT_EQ(order, expected);
}

namespace
{
// Defines a smoke effect and a hand hot point in the fake services and makes the hot points the
// player's owner.
struct VisualEffectTrigger : ::testing::Test
{
    VisualEffectTrigger()
    {
        smoke = effects.Define("smoke");
        hand = hotPoints.Add("hand");
        player->SetOwner(&hotPoints);
    }
    ZephTest::FakeEffects effects;
    ZephTest::FakeHotPoints hotPoints;
    VFX_EffectDefinition* smoke = nullptr;
    SPM::TNode* hand = nullptr;
    std::unique_ptr<MDL::EffectPlayer> player = std::make_unique<MDL::EffectPlayer>();
};
} // namespace

TEST_F(VisualEffectTrigger, FiresItsEffectOnItsHotPointAndStopsIt)
{
    MDL::TriggerVisualEffectElt trigger;
    // Init finds both the effect and the hot point by name.
    ASSERT_TRUE(trigger.Init("smoke", "hand"));
    trigger.Fire();
    EXPECT_TRUE(effects.elements.empty()) << "without connections firing does nothing";

    // Once connected to the player, firing makes one effect element placed under the hand hot
    // point.
    trigger.ConnectPlayer(*player);
    trigger.Fire();
    ASSERT_EQ(effects.elements.size(), 1u);
    EXPECT_EQ(effects.elements.at(0).Parent, hand);
    // Stop stops that element, and the player then lists it as stopping.
    trigger.Stop();
    EXPECT_EQ(effects.elements.at(0).Stops, 1);
    EXPECT_EQ(player->GetStopping().size(), 1u);
}

TEST_F(VisualEffectTrigger, FiringAfterThePlayerIsGoneDoesNothing)
{
    MDL::TriggerVisualEffectElt trigger;
    ASSERT_TRUE(trigger.Init("smoke", "hand"));
    trigger.ConnectPlayer(*player);
    // Destroying the player empties the trigger's PlaySignal, so the later Fire and Stop reach
    // nothing.
    player.reset();
    EXPECT_TRUE(trigger.PlaySignal.empty());
    trigger.Fire();
    trigger.Stop();
    EXPECT_TRUE(effects.elements.empty());
}

TEST_F(VisualEffectTrigger, UnknownEffectsMakeNoTrigger)
{
    MDL::TriggerVisualEffectElt trigger;
    EXPECT_FALSE(trigger.Init("fog", "hand"));
    // With no effect service, Init fails even for a defined effect; the fake is put back
    // afterwards.
    MDL::SetEffectService(nullptr);
    EXPECT_FALSE(trigger.Init("smoke", "hand")) << "the effects are not started";
    MDL::SetEffectService(&effects);
}

TEST_F(VisualEffectTrigger, CloneKeepsDelayDefinitionAndHotPointOnly)
{
    MDL::TriggerVisualEffectElt trigger;
    ASSERT_TRUE(trigger.Init("smoke", "hand"));
    trigger.SetDelay(0.75f);
    trigger.ConnectPlayer(*player);
    std::unique_ptr<MDL::TriggerElt> copy(trigger.Clone());
    auto& clone = static_cast<MDL::TriggerVisualEffectElt&>(*copy);
    EXPECT_EQ(clone.GetDelay(), 0.75f);
    EXPECT_EQ(clone.Definition, smoke);
    EXPECT_EQ(clone.HookName, SYS::Symbol("hand"));
    // The clone carries Definition and HookName, but FX stays empty even though Init was given a
    // name.
    EXPECT_EQ(clone.FX, SYS::Symbol());
    // The player connection is not copied.
    EXPECT_TRUE(clone.PlaySignal.empty());
}

TEST_F(VisualEffectTrigger, ResolvesItsDefinitionByNameThenBySourceFile)
{
    // fog is defined only under its source path, src/fog.vfa.
    VFX_EffectDefinition* fog = effects.Define("src/fog.vfa");
    MDL::TriggerVisualEffectElt trigger;
    trigger.FX = SYS::Symbol("smoke");
    trigger.ResolveDefinition();
    EXPECT_EQ(trigger.Definition, smoke);
    trigger.FX = SYS::Symbol("fog");
    // No effect is named fog, so the definition is found by its source file.
    trigger.ResolveDefinition();
    EXPECT_EQ(trigger.Definition, fog);
    trigger.FX = SYS::Symbol("rain");
    trigger.ResolveDefinition();
    // rain matches neither a name nor a source file, leaving Definition null.
    EXPECT_EQ(trigger.Definition, nullptr);
}

/*
 * Tests each effect component kind (flow, flow trail, trail and billboard) by driving one
 * component directly instead of through a running effect. Each test follows the same order. Read
 * writes the effect text, loads it and hands back its first component's definition. Start builds
 * that component's element under the shared parent node and runs its first tick. Ticks then
 * advance time, and MoveTo between ticks moves the emitter. Particle counts, positions, log lines
 * and states are checked as time and movement go by.
 */
#include "EffectTestSupport.h"
#include "effects/BillboardElt.h"
#include "effects/ComponentDefinitions.h"
#include "effects/FlowElt.h"
#include "effects/FlowTrailElt.h"
#include "effects/TrailElt.h"

#include <algorithm>

namespace
{
using EffectTest::EffectFiles;

// Components driven directly, their effect's part played by the test.
class ComponentEltTest : public EffectFiles
{
protected:
    // Each call replaces definition_, so a reference returned by an earlier Read dangles
    // afterwards. at(0) throws if the text declares no component, and the dynamic_cast on a
    // reference throws std::bad_cast if the first component is of another kind.
    template <class Definition> Definition& Read(const std::string& text)
    {
        WriteEffect("component", text);
        definition_ = std::make_unique<VFX_EffectDefinition>();
        // Lines() appends the captured log output, so a failed load shows why.
        EXPECT_TRUE(definition_->Load("component")) << Lines();
        return dynamic_cast<Definition&>(*definition_->GetComponents().at(0));
    }
    // Starts a component as its effect does: its state runs from the first tick.
    template <class Element> std::unique_ptr<Element> Start(VFX_ComponentDef_ABC& definition)
    {
        // The static_cast assumes the definition creates this Element type; nothing checks it.
        std::unique_ptr<Element> element(static_cast<Element*>(definition.CreateElement()));
        element->node.SetParent(&parent);
        element->Reset();
        // Time starts at minus the delay, so it reaches zero just as the delay ends. With
        // startDelay 200 the billboard first shows at 200 ms.
        element->time = -element->startDelay;
        element->state = VFX_ComponentElt::kWaiting;
        element->Tick(0);
        return element;
    }
    // The rotation stays identity and only the translation changes. Elements parented to this node
    // follow it, which is how tests move an emitter.
    void MoveTo(const SPM::V3d& position) { parent.SetLocalMatrix(SPM::Mtx4(SPM::Mtx3::GetIdentity(), position)); }

    // Shared by every element the fixture starts.
    SPM::TNode parent;
    // Owns the loaded definition for the whole test, so the references handed out by Read stay
    // valid.
    std::unique_ptr<VFX_EffectDefinition> definition_;
};

// Counts particles with time left rather than trusting GetLiveCount, so the pool's contents are
// checked on their own.
size_t LiveParticles(const VFX_ComponentElt_Flow& flow)
{
    return size_t(std::count_if(flow.GetParticles().begin(), flow.GetParticles().end(),
                                [](const VFX_FlowParticle& particle) { return particle.remaining > 0.0f; }));
}

TEST_F(ComponentEltTest, AFullFlowPoolKeepsRetryingUntilAParticleDies)
{
    // The pool holds 5 while each emission asks for 10, so the first emission already fills the
    // pool.
    auto& definition = Read<VFX_FlowDefinition>("[Effect]\nnumFlows = 1\n[Flow0]\nnumMaxParticles = 5\n"
                                                "particleEmit = 10\nparticleLife = 1000\nemitGap = 10\n");
    auto flow = Start<VFX_ComponentElt_Flow>(definition);
    flow->Tick(10);
    EXPECT_EQ(flow->GetLiveCount(), 5u) << "at most the pool";
    for (int ms = 20; ms <= 500; ms += 10)
        flow->Tick(10);
    // A negative countdown means emission is still due and is tried again on every tick.
    EXPECT_LT(flow->GetEmissionCountdown(), 0.0f) << "a full pool does not re-arm the countdown";
    EXPECT_EQ(flow->GetLiveCount(), 5u);
    // The first five were born in the 10 ms tick with 1000 ms of life, so they die near 1010 ms.
    // Ticking to 1020 must refill the pool.
    for (int ms = 510; ms <= 1020; ms += 10)
        flow->Tick(10);
    EXPECT_EQ(LiveParticles(*flow), 5u) << "emitted again as soon as they died";
}

TEST_F(ComponentEltTest, FlowsEmitTheirCountEveryGapAndParticlesAgeFromTheirFirstStep)
{
    auto& definition = Read<VFX_FlowDefinition>("[Effect]\nnumFlows = 1\n[Flow0]\nnumMaxParticles = 100\n"
                                                "particleEmit = 3\nparticleLife = 1000\nemitGap = 100\n"
                                                "[Flow0/ColorDef]\nstartColor = 0 0 0 255\nendColor = 255 0 0 255\n");
    auto flow = Start<VFX_ComponentElt_Flow>(definition);
    flow->Tick(16);
    ASSERT_EQ(flow->GetLiveCount(), 3u);
    const VFX_FlowParticle& particle = flow->GetParticles()[0];
    // The first step ages particles too: 1000 - 16 = 984.
    EXPECT_EQ(particle.remaining, 984.0f);
    EXPECT_EQ(particle.color, definition.color.Evaluate(16.0f, 1000.0f)) << "coloured for age 16 already";
    // Within the particles' life, every emission adds three, 50 to 150 ms after the one before.
    int lastEmission = 16;
    uint32_t live = 3;
    // Stopping before 950 ms keeps every particle alive, so the live count only grows and each
    // change is one emission.
    for (int ms = 17; ms < 950; ++ms)
    {
        flow->Tick(1);
        if (flow->GetLiveCount() == live)
            continue;
        EXPECT_EQ(flow->GetLiveCount(), live + 3) << "at " << ms;
        EXPECT_GE(ms - lastEmission, 50) << "at " << ms;
        // 151 rather than 150 allows for the 1 ms tick steps.
        EXPECT_LE(ms - lastEmission, 151) << "at " << ms;
        live = flow->GetLiveCount();
        lastEmission = ms;
    }
    // From 16 to 949 ms, with gaps of at most 151 ms, at least 6 more emissions follow the first:
    // 3 + 6·3 = 21.
    EXPECT_GE(live, 3u * 7u);
}

TEST_F(ComponentEltTest, StillDirectionsGiveStillParticlesAndNegativeCountsEmitNothing)
{
    // Flow0 sets a speed but no direction. Flow1 asks for a negative count.
    auto& definition = Read<VFX_FlowDefinition>("[Effect]\nnumFlows = 2\n[Flow0]\nparticleEmit = 1\n"
                                                "particleLife = 1000\nparticleInitVel = 1\nforce = 0 -0.001 0\n"
                                                "[Flow1]\nparticleEmit = -3\nparticleLife = 1000\n");
    auto flow = Start<VFX_ComponentElt_Flow>(definition);
    flow->Tick(10);
    const VFX_FlowParticle& particle = flow->GetParticles()[0];
    EXPECT_EQ(particle.position, SPM::V3d(0.0f, 0.0f, 0.0f)) << "no speed in the first step";
    // A force of -0.001 on y over 10 ms gives a velocity of -0.01.
    EXPECT_FLOAT_EQ(particle.velocity.y, -0.01f) << "only the force moves it";

    // The second component of the same loaded definition.
    auto negative = Start<VFX_ComponentElt_Flow>(*definition_->GetComponents()[1]);
    negative->Tick(10);
    EXPECT_EQ(negative->GetLiveCount(), 0u);
}

TEST_F(ComponentEltTest, AFlowStoppedAtOnceHasNoParticleAfterItsNextUpdate)
{
    auto& definition = Read<VFX_FlowDefinition>("[Effect]\nnumFlows = 1\n[Flow0]\nparticleEmit = 2\n"
                                                "particleLife = 1000\n");
    auto flow = Start<VFX_ComponentElt_Flow>(definition);
    flow->Tick(10);
    ASSERT_TRUE(flow->IsAlive());
    flow->Stop(true);
    // The test sets the state itself, as the owning effect would after Stop.
    flow->state = VFX_ComponentElt::kStopping;
    flow->Tick(10);
    EXPECT_FALSE(flow->IsAlive());
    EXPECT_EQ(flow->GetLiveCount(), 0u);
}

TEST_F(ComponentEltTest, TrailsEmitOnlyOnceMovedAndFillFastMovesAlongASpline)
{
    auto& definition = Read<VFX_TrailDefinition>("[Effect]\nnumTrails = 1\n[Trail0]\nparticleLife = 1000\n"
                                                 "emitGap = 10\ntrailSize = 4\n");
    // Moving 5 from the origin is less than emitGap 10.
    MoveTo({5.0f, 0.0f, 0.0f});
    auto trail = Start<VFX_ComponentElt_Trail>(definition);
    trail->Tick(20);
    EXPECT_TRUE(trail->GetParticles().empty()) << "within 10 of the origin nothing is emitted";
    MoveTo({20.0f, 0.0f, 0.0f});
    trail->Tick(20);
    // One move past the gap emits one pair.
    ASSERT_EQ(trail->GetParticles().size(), 2u);
    EXPECT_EQ(trail->GetParticles()[0].position, SPM::V3d(18.0f, 0.0f, 0.0f)) << "left, half the size away";
    EXPECT_EQ(trail->GetParticles()[1].position, SPM::V3d(22.0f, 0.0f, 0.0f));
    trail->Tick(20);
    EXPECT_EQ(trail->GetParticles().size(), 2u) << "standing still emits nothing";
    MoveTo({40.0f, 0.0f, 0.0f});
    // With only two particles held, this 20-unit move adds a single pair, giving 4. That is why
    // the next move reaches 4 + 2·2 + 2 = 10.
    trail->Tick(20);
    MoveTo({60.0f, 0.0f, 0.0f});
    trail->Tick(20);
    // 20 units with more than 3 particles held: 2 in-fill pairs before the new pair.
    ASSERT_EQ(trail->GetParticles().size(), 10u);
    // 55 units: 5.5, to even 6 in-fill pairs.
    MoveTo({115.0f, 0.0f, 0.0f});
    trail->Tick(20);
    EXPECT_EQ(trail->GetParticles().size(), 10u + 2u * 6u + 2u);
    // Starts after the first two pairs and compares each pair's first particle with the next
    // pair's.
    for (size_t i = 4; i + 2 < trail->GetParticles().size(); i += 2)
    {
        EXPECT_LT(trail->GetParticles()[i].position.x, trail->GetParticles()[i + 2].position.x)
            << "in-fills run forward";
        EXPECT_LE(trail->GetParticles()[i].startTime, trail->GetParticles()[i + 2].startTime) << "in time order";
    }
    // The newest pair is stamped with the current clock.
    EXPECT_EQ(trail->GetParticles().back().startTime, trail->GetClock());
    // 60 ticks of 20 ms is 1200 ms, past the 1000 ms life.
    for (int frame = 0; frame < 60; ++frame)
        trail->Tick(20);
    EXPECT_TRUE(trail->GetParticles().empty()) << "expired after their life";
}

TEST_F(ComponentEltTest, AFullTrailDropsItsOldestPair)
{
    auto& definition = Read<VFX_TrailDefinition>("[Effect]\nnumTrails = 1\n[Trail0]\nparticleLife = 22\n"
                                                 "emitGap = 10\n");
    // The capacity comes from the definition; only particleLife and emitGap are given here.
    ASSERT_EQ(definition.capacity, 4);
    auto trail = Start<VFX_ComponentElt_Trail>(definition);
    // Each step moves 20 units and ticks 11 ms. Three pairs would need 6 slots, but the capacity
    // is 4.
    for (int emission = 1; emission <= 3; ++emission)
    {
        MoveTo({20.0f * float(emission), 0.0f, 0.0f});
        trail->Tick(11);
    }
    EXPECT_EQ(trail->GetParticles().size(), 4u);
    EXPECT_TRUE(Logged("Particle buffer for trail effect is too small. Dropping older particles.")) << Lines();
    EXPECT_EQ(trail->GetParticles()[0].position.x, 39.5f) << "the second pair is now the oldest";
}

TEST_F(ComponentEltTest, TrailsOfOneParticleNeverEmit)
{
    auto& definition = Read<VFX_TrailDefinition>("[Effect]\nnumTrails = 1\n[Trail0]\nparticleLife = 0\n");
    // A capacity of 1 can never hold a pair, so emission is refused and logged.
    ASSERT_EQ(definition.capacity, 1);
    auto trail = Start<VFX_ComponentElt_Trail>(definition);
    MoveTo({50.0f, 0.0f, 0.0f});
    trail->Tick(1);
    EXPECT_TRUE(trail->GetParticles().empty());
    EXPECT_TRUE(Logged("Particle buffer for trail effect is *REALLY* too small.")) << Lines();
}

TEST_F(ComponentEltTest, FlowTrailPointsFollowAtTheirSpacing)
{
    // Here the segment length is 10 units, as the expected positions 45 and 35 show.
    auto& definition = Read<VFX_FlowTrailDefinition>("[Effect]\nnumFlowtrails = 1\n[FlowTrail0]\nNbrQuads = 100\n"
                                                     "Length = 1000\n");
    auto flowTrail = Start<VFX_ComponentElt_FlowTrail>(definition);
    for (float x = 10.0f; x <= 30.0f; x += 10.0f)
    {
        MoveTo({x, 0.0f, 0.0f});
        flowTrail->Tick(16);
        for (const SPM::V3d& point : flowTrail->GetPoints())
            EXPECT_EQ(point, SPM::V3d(x, 0.0f, 0.0f)) << "moves of 10 keep every point on the emitter";
    }
    MoveTo({55.0f, 0.0f, 0.0f});
    flowTrail->Tick(16);
    // A jump of 25: each point is pulled to one segment behind the one before, until one is near enough.
    EXPECT_TRUE(flowTrail->GetPoints()[0].IsNearlyEqual({45.0f, 0.0f, 0.0f}));
    for (size_t i = 1; i < flowTrail->GetPoints().size(); ++i)
        EXPECT_TRUE(flowTrail->GetPoints()[i].IsNearlyEqual({35.0f, 0.0f, 0.0f})) << i;
    // Pulling the points does not change the element's state.
    EXPECT_EQ(flowTrail->state, VFX_ComponentElt::kRunning);
}

TEST_F(ComponentEltTest, BillboardsShowFromTheirDelayForTheirLifeSpan)
{
    auto& definition = Read<VFX_BillboardDefinition>(
        "[Effect]\nnumBillboards = 1\n[Billboard0]\nstartDelay = 200\nlifeSpan = 1000\n"
        "[Billboard0RotateDef]\nrotateType = rotate2d\nrotateStart = 0\nrotateEnd = 90\nrotateEndBias = 10\n");
    auto billboard = Start<VFX_ComponentElt_Billboard>(definition);
    // The end angle is checked only within a window around rotateEnd 90, not as an exact value.
    EXPECT_GE(billboard->GetEndAngle(), 85.0f);
    EXPECT_LT(billboard->GetEndAngle(), 95.0f);
    // Records the first and last 10 ms step at which the billboard is running or stopping.
    int shownFrom = -1, shownUntil = -1;
    for (int ms = 10; ms <= 1400; ms += 10)
    {
        billboard->Tick(10);
        const bool shown =
            billboard->state == VFX_ComponentElt::kRunning || billboard->state == VFX_ComponentElt::kStopping;
        if (shown && shownFrom < 0)
            shownFrom = ms;
        if (shown)
            shownUntil = ms;
    }
    EXPECT_EQ(shownFrom, 200);
    // The delay of 200 plus the life span of 1000 ends at 1200 ms.
    EXPECT_EQ(shownUntil, 1210) << "stopping shows one more frame past 1200 ms";
    // By 1400 ms the billboard has finished.
    EXPECT_EQ(billboard->state, VFX_ComponentElt::kFinished);
}

TEST_F(ComponentEltTest, PerpendicularsAreUnitVectorsAQuarterTurnLeft)
{
    // A quarter turn left maps (x, y) to (-y, x), scaled to unit length: (3, 0) becomes (0, 1).
    EXPECT_EQ(VFX::Perpendicular2D({3.0f, 0.0f}), SPM::V2d(0.0f, 1.0f));
    // (0, -2) turns to (2, 0) and then normalises to (1, 0).
    EXPECT_TRUE(VFX::Perpendicular2D({0.0f, -2.0f}).IsNearlyEqual({1.0f, 0.0f}));
}
} // namespace

/*
 * Drives the animation player through Play and Update with probe clips and checks the records it
 * keeps: cuts versus blended transitions, the cap of five records, the blend percent advancing
 * over the time to switch, recursive blending of a chain, synchronised phases, and finite values
 * with zero durations. Each test sets Time and calls Update through Step, and reads the pose by
 * calling Blend on the newest record. The expectations read bone 0's x as a probe's Base plus its
 * clip time, counted from the player's Time when Play was called, so the blended x shows which
 * clips contributed and in what shares.
 */
#include "model/AnimationPlayer.h"

#include "ModelTestSupport.h"
#include "model/PivotDisplacementClip.h"
#include "support/LogCapture.h"

#include <cmath>

using MDL::AnimationPlayer;
using ZephTest::ProbeClip;

namespace
{
// Probe clips on a two-bone skeleton; Base tells them apart in the blended positions.
ProbeClip* Probe(float base, uint32_t timeToSwitch = 1000, float duration = 1.0f, bool loop = true, bool sync = false)
{
    // Made once, on the first call, and bound by every probe clip; bone 1 hangs under bone 0.
    static MDL::Skeleton* skeleton = ZephTest::MakeSkeleton({-1, 0});
    // The test keeps this pointer after Play and reads Stops, CurrentTime and Base through it.
    auto* clip = new ProbeClip(duration, timeToSwitch, loop, sync);
    clip->Base = base;
    clip->BindSkeleton(skeleton);
    return clip;
}

void Step(AnimationPlayer& player, float time)
{
    // Update reads the player's Time, so it is set first.
    player.Time = time;
    player.Update();
}

float BlendedX(AnimationPlayer& player)
{
    // The posture is only filled by Blend, so Blend runs before bone 0 is read.
    player.GetNewest()->Blend();
    return player.GetNewest()->Posture.Keys.at(0).Position.x;
}

std::vector<std::string> Names(const AnimationPlayer& player)
{
    std::vector<std::string> names;
    for (const auto& record : player.GetRecords())
        names.push_back(record.Name.GetString());
    return names;
}

const SYS::Symbol kA("a"), kB("b"), kC("c");
} // namespace

TEST(AnimationPlayer, AClipWithoutTimeToSwitchCutsEverything)
{
    AnimationPlayer player;
    ProbeClip* a = Probe(0);
    ProbeClip* b = Probe(100);
    player.Play(kA, a);
    Step(player, 0.1f);
    player.Play(kB, b);
    Step(player, 0.2f);
    ProbeClip* cut = Probe(500, 0);
    // A time to switch of 0 makes Play drop every older record at once and stop each older clip,
    // leaving only c.
    player.Play(kC, cut);
    EXPECT_EQ(std::vector<std::string>{"c"}, Names(player));
    EXPECT_EQ(1, a->Stops);
    EXPECT_EQ(1, b->Stops);
    // A stopped clip's last evaluated time is reset to kLowestTime.
    EXPECT_EQ(MDL::AbstractClip::kLowestTime, a->LastEvaluatedTime);
    Step(player, 0.3f);
    // c was played at Time 0.2, so at 0.3 its x is 500 + 0.1, at full weight with no blend.
    EXPECT_FLOAT_EQ(500.0f + 0.1f, BlendedX(player)) << "alone at full weight at once";
}

TEST(AnimationPlayer, PlayingTheNewestNameAgainDoesNothing)
{
    AnimationPlayer player;
    ProbeClip* a = Probe(0);
    player.Play(kA, a);
    // The second clip under the same newest name is neither recorded nor played; the first stays
    // the newest clip.
    player.Play(kA, Probe(100));
    ASSERT_EQ(1u, player.GetRecords().size());
    EXPECT_EQ(a, player.GetNewest()->Clip);
}

TEST(AnimationPlayer, ASixthRecordEvictsTheOldestAndStopsItsClip)
{
    AnimationPlayer player;
    std::vector<ProbeClip*> clips;
    // Six plays with no Update between them: with a cap of five records, the first one goes.
    for (int i = 0; i < 6; ++i)
    {
        clips.push_back(Probe(float(i)));
        player.Play(SYS::Symbol("clip" + std::to_string(i)), clips.back());
    }
    EXPECT_EQ((std::vector<std::string>{"clip1", "clip2", "clip3", "clip4", "clip5"}), Names(player));
    EXPECT_EQ(1, clips[0]->Stops);
    EXPECT_EQ(0, clips[1]->Stops);
    // The oldest survivor loses its link to the evicted record and is marked fully blended,
    // Percent 1, so it blends from nothing.
    const auto& oldest = player.GetRecords().front();
    EXPECT_EQ(nullptr, oldest.Previous);
    EXPECT_TRUE(oldest.NoPrevious);
    EXPECT_TRUE(oldest.BlendDone);
    EXPECT_EQ(1.0f, oldest.Percent);
}

TEST(AnimationPlayer, TheFirstUpdateOnlyStoresTheTimeThenTheBlendAdvances)
{
    AnimationPlayer player;
    player.Play(kA, Probe(0));
    Step(player, 1.0f);
    player.Play(kB, Probe(100, 1000));
    // The first Update after Play only stores the time in LastTime; Percent stays 0 at the same
    // time 1.0.
    Step(player, 1.0f);
    EXPECT_EQ(0.0f, player.GetNewest()->Percent);
    EXPECT_EQ(1.0f, player.GetNewest()->LastTime);
    // Percent 0: the previous record's pose.
    EXPECT_FLOAT_EQ(1.0f, BlendedX(player));
    Step(player, 1.25f);
    // 0.25 s later, with 1000 ms to switch, Percent is 0.25; a is at 1.25 and b at 0.25 past its
    // start, x 100.25, hence 1.25 + 0.25 * (100.25 - 1.25).
    EXPECT_FLOAT_EQ(0.25f, player.GetNewest()->Percent);
    // a at 1.25, b at 100.25, a quarter of the way.
    EXPECT_NEAR(1.25f + 0.25f * 99.0f, BlendedX(player), 1e-4f);
}

TEST(AnimationPlayer, AThreeRecordChainBlendsRecursivelyAndIsDroppedWhenTheNewestIsIn)
{
    AnimationPlayer player;
    ProbeClip* a = Probe(0);
    ProbeClip* b = Probe(100, 1000);
    ProbeClip* c = Probe(200, 500);
    player.Play(kA, a);
    Step(player, 0.0f);
    player.Play(kB, b);
    Step(player, 0.5f);
    Step(player, 0.75f); // b at a quarter
    player.Play(kC, c);
    Step(player, 0.75f);
    Step(player, 1.0f); // b at a half, c at a half
    ASSERT_EQ(3u, player.GetRecords().size());
    // a and b were played at Time 0 and c at 0.75, so at 1.0 their clip times are 1, 1 and 0.25;
    // b's blend began at 0.5 over 1 s and c's at 0.75 over 0.5 s, so both are at a half.
    const float ax = 1.0f, bx = 100.0f + 1.0f, cx = 200.0f + 0.25f;
    const float bBlend = ax + 0.5f * (bx - ax);
    // The blend is recursive: b's record blends over a's pose first, then c's record blends over
    // that result.
    EXPECT_NEAR(bBlend + 0.5f * (cx - bBlend), BlendedX(player), 1e-3f);

    // At 1.3 c's percent is 0.55 / 0.5, past 1, so the records under it are dropped and their
    // clips stopped; c alone gives 200 + 0.55.
    Step(player, 1.3f); // c passes 1: everything older goes at the end of this update
    EXPECT_EQ(std::vector<std::string>{"c"}, Names(player));
    EXPECT_EQ(1, a->Stops);
    EXPECT_EQ(1, b->Stops);
    EXPECT_TRUE(player.GetNewest()->NoPrevious);
    EXPECT_FLOAT_EQ(200.0f + 0.55f, BlendedX(player));
}

TEST(AnimationPlayer, ReplayingAClipThatIsBlendingOutKeepsTheWeights)
{
    AnimationPlayer player;
    player.Play(kA, Probe(0));
    Step(player, 0.1f);
    player.Play(kB, Probe(100, 1000));
    Step(player, 0.1f);
    Step(player, 0.6f); // a and b at half each
    const float before = BlendedX(player);
    EXPECT_NEAR(0.5f * (0.6f + 100.5f), before, 1e-4f);
    ProbeClip* again = Probe(0);
    // Playing a recorded name that is not the newest moves that record to the newest place instead
    // of adding one; the moved record starts at Weight and Percent 0.5 so the shares stay as they
    // were, and the record left under it, b, is fully in.
    player.Play(kA, again);
    EXPECT_EQ((std::vector<std::string>{"b", "a"}), Names(player));
    EXPECT_FLOAT_EQ(0.5f, player.GetNewest()->Weight);
    EXPECT_FLOAT_EQ(0.5f, player.GetNewest()->Percent);
    EXPECT_FLOAT_EQ(1.0f, player.GetRecords().front().Percent);
    // The new a shows the old one's pose: the shares are what stay.
    again->Base = 0.6f;
    again->CurrentTime = 0.0f;
    player.GetNewest()->Blend();
    EXPECT_NEAR(before, player.GetNewest()->Posture.Keys[0].Position.x, 1e-4f);
}

TEST(AnimationPlayer, IsClipFinishedOnlyWhenTheTimeWraps)
{
    AnimationPlayer player;
    EXPECT_FALSE(player.IsClipFinished(5.0f)) << "no record";
    // A record may hold a null clip; IsClipFinished then reports false.
    player.Play(kA, nullptr);
    EXPECT_FALSE(player.IsClipFinished(5.0f)) << "no clip";

    AnimationPlayer looping;
    looping.Play(kA, Probe(0, 0, 1.0f, true));
    std::vector<bool> finished;
    for (float t : {0.0f, 0.4f, 0.8f, 1.2f, 1.6f, 2.05f})
    {
        // The flag is read before each Step, so each time is compared with the last stored one:
        // true at 1.2 and 2.05, the first times past each 1 s wrap, and false at 1.6 inside the
        // second cycle.
        finished.push_back(looping.IsClipFinished(t));
        Step(looping, t);
    }
    EXPECT_EQ((std::vector<bool>{false, false, false, true, false, true}), finished);

    AnimationPlayer once;
    once.Play(kA, Probe(0, 0, 1.0f, false));
    EXPECT_FALSE(once.IsClipFinished(0.99f));
    // A clip that does not loop is finished once the time reaches its duration.
    EXPECT_TRUE(once.IsClipFinished(1.0f));
}

TEST(AnimationPlayer, SynchronisedRecordsShareAPhase)
{
    // Worked by hand: a lasts 2 s, b 1 s, both can sync; b plays at 0.5 with 1 s to switch.
    AnimationPlayer player;
    ProbeClip* a = Probe(0, 1000, 2.0f, true, true);
    ProbeClip* b = Probe(100, 1000, 1.0f, true, true);
    player.Play(kA, a);
    Step(player, 0.0f);
    // Time is set before Play, so b's record starts at 0.5.
    player.Time = 0.5f;
    player.Play(kB, b);
    Step(player, 0.5f); // phase 0.5 / 2
    Step(player, 0.7f); // phase + 0.2 / 2; percent 0.2
    const auto& record = *player.GetNewest();
    EXPECT_NEAR(0.35f, record.Phase, 1e-5f);
    EXPECT_NEAR(0.2f, record.Percent, 1e-5f);
    Step(player, 1.2f); // cycle 2 + (1 - 2) * 0.2 = 1.8: phase + 0.5 / 1.8
    const float phase = 0.35f + 0.5f / 1.8f;
    EXPECT_NEAR(phase, record.Phase, 1e-5f);
    // The previous clip a is set to the phase times its own 2 s duration.
    EXPECT_NEAR(phase * 2.0f, a->CurrentTime, 1e-5f) << "the previous clip is driven to the phase";
    EXPECT_NEAR(1.2f + (phase * 2.0f - 1.2f) - 0.5f, b->CurrentTime, 1e-5f);
}

TEST(AnimationPlayer, TimeGoingBackPastASyncedRecordIsReported)
{
    ZephTest::LogCapture log(SYS::Message | SYS::Warning);
    AnimationPlayer player;
    player.Play(kA, Probe(0, 1000, 1.0f, true, true));
    Step(player, 0.0f);
    player.Time = 0.1f;
    player.Play(kB, Probe(100, 1000, 0.5f, true, true));
    Step(player, 0.1f);
    Step(player, 0.8f);
    const float phase = player.GetNewest()->Phase;
    // Time going back from 0.8 to 0.1 counts as no elapsed time, and one message is logged.
    Step(player, 0.1f);
    EXPECT_EQ(phase, player.GetNewest()->Phase) << "no time elapses";
    ASSERT_EQ(1u, log.lines.size());
    EXPECT_NE(std::string::npos, log.lines[0].find("[Message (0)] weird previous time 0.80"));
}

TEST(AnimationPlayer, ZeroDurationsAndTimesToSwitchStayFinite)
{
    AnimationPlayer player;
    // Zero durations would make the phase steps divide by zero; the test expects Phase, Offset and
    // Percent to stay finite and Phase to stay 0.
    player.Play(kA, Probe(0, 1000, 0.0f, true, true));
    Step(player, 0.0f);
    ProbeClip* b = Probe(100, 1000, 0.0f, true, true);
    player.Play(kB, b);
    for (float t : {0.0f, 0.1f, 0.2f})
    {
        Step(player, t);
        const auto& record = *player.GetNewest();
        EXPECT_TRUE(std::isfinite(record.Phase) && std::isfinite(record.Offset) && std::isfinite(record.Percent));
        EXPECT_TRUE(std::isfinite(BlendedX(player)));
    }
    EXPECT_EQ(0.0f, player.GetNewest()->Phase);

    // A time to switch that became 0 after the record was made ends its blend at once.
    player.Play(kC, Probe(200, 1000));
    // The record was made while the clip's time to switch was 1000 ms; the next Update reads the
    // changed 0 and ends the blend, leaving c alone at 200 + 0.1, since c was played at 0.2.
    static_cast<ProbeClip*>(player.GetNewest()->Clip)->timeToSwitch_ = 0;
    Step(player, 0.3f);
    EXPECT_EQ(std::vector<std::string>{"c"}, Names(player));
    EXPECT_FLOAT_EQ(200.0f + 0.1f, BlendedX(player));
}

TEST(AnimationPlayer, APostureClipBlendsInOverAPivotOnlyClip)
{
    auto* definition = new MDL::PivotDisplacementClipDef;
    // Both keys hold x 4, so the pivot displacement stays (4, 0, 0) over the whole 10 s track.
    definition->Track.Keys = {ZephTest::TrackKey(0.0f, {4, 0, 0}), ZephTest::TrackKey(10.0f, {4, 0, 0})};
    definition->Track.Duration = 10.0f;
    definition->Track.UpdateKeys();
    AnimationPlayer player;
    player.Play(kA, new MDL::PivotDisplacementClip(definition));
    Step(player, 0.1f);
    player.Play(kB, Probe(100, 1000));
    Step(player, 0.1f);
    // Not blended in yet: the pivot's displacement, the posture clip's keys.
    EXPECT_FLOAT_EQ(100.0f, BlendedX(player));
    EXPECT_EQ(SPM::V3d(4, 0, 0), player.GetNewest()->Pivot.pos);
    Step(player, 0.6f);
    EXPECT_FLOAT_EQ(100.5f, BlendedX(player));
    EXPECT_EQ(2u, player.GetNewest()->Posture.Keys.size());
    // At Percent 0.5 the pivot is half way from 4 to 0, while x is b's 100.5 alone, since the
    // pivot-only clip adds no posture keys.
    EXPECT_NEAR(2.0f, player.GetNewest()->Pivot.pos.x, 1e-5f) << "half way to no displacement";
}

TEST(AnimationPlayer, ModelSpaceBlendingConvertsTheClipsPostures)
{
    AnimationPlayer player;
    // With ModelSpaceBlending set, each clip's posture is converted to model space before
    // blending.
    player.ModelSpaceBlending = true;
    player.Play(kA, Probe(1));
    Step(player, 0.0f);
    player.GetNewest()->Blend();
    const auto& posture = player.GetNewest()->Posture;
    EXPECT_TRUE(posture.ModelSpace);
    // Bone 1 at (1, 1, 0) under its parent at (1, 0, 0).
    EXPECT_EQ(SPM::V3d(2, 1, 0), posture.Keys[1].Position);
    // Clear removes every record, so GetNewest then returns null.
    player.Clear();
    EXPECT_EQ(nullptr, player.GetNewest());
}

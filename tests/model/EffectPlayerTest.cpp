/*
 * Tests EffectPlayer, which starts effects on named hot points of its owner through an effect
 * service and tracks each started element as playing or stopping. FakeEffects records each
 * element's parent node, stop count and release state, and its End finishes an element as if it
 * had died out. FakeHotPoints resolves hot point names to nodes. The tests cover duplicate plays,
 * unknown hot points, failed starts and their log lines, stopping and the later end of stopped
 * elements, and destroying the player.
 */
#include "model/EffectPlayer.h"

#include "FakeEffects.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>
#include <memory>

using ZephTest::FakeEffects;
using ZephTest::FakeHotPoints;

namespace
{
struct EffectPlayerFixture : ::testing::Test
{
    // Makes hotPoints the player's owner, so the names hand and foot resolve to the nodes that
    // elements should be parented to.
    EffectPlayerFixture()
    {
        smoke = effects.Define("smoke");
        spark = effects.Define("spark");
        hand = hotPoints.Add("hand");
        foot = hotPoints.Add("foot");
        player->SetOwner(&hotPoints);
    }

    FakeEffects effects;
    FakeHotPoints hotPoints;
    VFX_EffectDefinition* smoke = nullptr;
    VFX_EffectDefinition* spark = nullptr;
    SPM::TNode* hand = nullptr;
    SPM::TNode* foot = nullptr;
    // Held by pointer so a test can destroy the player while the fake effects and hot points still
    // exist.
    std::unique_ptr<MDL::EffectPlayer> player = std::make_unique<MDL::EffectPlayer>();
    const SYS::Symbol handName{"hand"};
    const SYS::Symbol footName{"foot"};
};
} // namespace

TEST_F(EffectPlayerFixture, PlaysOncePerEffectAndHotPoint)
{
    // smoke on hand is asked for twice but starts once. The four calls make three elements,
    // numbered 0, 1 and 2 in call order.
    player->Play(smoke, handName);
    player->Play(smoke, handName);
    player->Play(smoke, footName);
    player->Play(spark, handName);
    ASSERT_EQ(effects.elements.size(), 3u) << "the same pair twice starts one effect";
    EXPECT_EQ(effects.elements.at(0).Parent, hand);
    EXPECT_EQ(effects.elements.at(1).Parent, foot);
    EXPECT_EQ(player->GetPlaying().size(), 3u);

    // An effect that ended by itself while playing still blocks its pair.
    effects.End(0);
    // Element 0 ended without a stop request, so the player still lists it and refuses a second
    // smoke on hand.
    player->Play(smoke, handName);
    EXPECT_EQ(effects.elements.size(), 3u);
}

TEST_F(EffectPlayerFixture, UnknownHotPointPlaysUnattached)
{
    player->Play(smoke, SYS::Symbol("tail"));
    ASSERT_EQ(effects.elements.size(), 1u);
    EXPECT_EQ(effects.elements.at(0).Parent, nullptr);

    // A player with no owner has no hot points to look up, so even the known name hand gives an
    // unattached element.
    MDL::EffectPlayer withoutOwner;
    withoutOwner.Play(spark, handName);
    ASSERT_EQ(effects.elements.size(), 2u);
    EXPECT_EQ(effects.elements.at(1).Parent, nullptr);
}

TEST_F(EffectPlayerFixture, ReportsEffectsThatCannotStart)
{
    ZephTest::LogCapture log(SYS::Error);
    // Zero slots makes the fake refuse the effect, and a null definition cannot start either. Each
    // failure logs one error line and adds nothing to playing.
    smoke->Slots = 0;
    player->Play(smoke, handName);
    player->Play(nullptr, handName);
    EXPECT_TRUE(player->GetPlaying().empty());
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_NE(log.lines[0].find("EffecPlayer::Play could not start its effect"), std::string::npos) << log.lines[0];
}

TEST_F(EffectPlayerFixture, WithoutEffectServicePlayReports)
{
    // Clearing the service makes Play log an error and start nothing. The service is restored at
    // the end so later tests find it.
    MDL::SetEffectService(nullptr);
    ZephTest::LogCapture log(SYS::Error);
    player->Play(smoke, handName);
    EXPECT_TRUE(player->GetPlaying().empty());
    EXPECT_EQ(log.lines.size(), 1u);
    MDL::SetEffectService(&effects);
}

TEST_F(EffectPlayerFixture, StoppedEffectsLeaveWhenTheyEnd)
{
    player->Play(smoke, handName);
    player->Play(smoke, footName);
    // Only the element whose effect and hot point both match is stopped, and it moves from playing
    // to stopping.
    player->StopOnHotPoint(smoke, handName);
    EXPECT_EQ(effects.elements.at(0).Stops, 1) << "particles die out";
    EXPECT_EQ(effects.elements.at(1).Stops, 0);
    EXPECT_EQ(player->GetPlaying().size(), 1u);
    EXPECT_EQ(player->GetStopping().size(), 1u);

    // Stopped, the pair may start again while the old element dies out.
    player->Play(smoke, handName);
    EXPECT_EQ(effects.elements.size(), 3u);

    effects.End(0);
    EXPECT_TRUE(effects.elements.at(0).Unlinked);
    EXPECT_TRUE(player->GetStopping().empty());
    EXPECT_EQ(player->GetPlaying().size(), 2u);
}

TEST_F(EffectPlayerFixture, StoppingWhatDoesNotPlayDoesNothing)
{
    // One stop names the wrong effect and the other the wrong hot point, so neither matches
    // anything.
    player->Play(smoke, handName);
    player->StopOnHotPoint(spark, handName);
    player->StopOnHotPoint(smoke, footName);
    EXPECT_EQ(player->GetPlaying().size(), 1u);
    EXPECT_TRUE(player->GetStopping().empty());
    EXPECT_EQ(effects.elements.at(0).Stops, 0);

    // The end of an effect not asked to stop is not taken for one.
    effects.End(0);
    EXPECT_EQ(player->GetPlaying().size(), 1u);
    EXPECT_FALSE(effects.elements.at(0).Unlinked);
}

TEST_F(EffectPlayerFixture, StopAllStopsEveryEffect)
{
    player->Play(smoke, handName);
    player->Play(spark, footName);
    player->Play(smoke, footName);
    // StopAll stops each of the three elements once and moves all of them to stopping.
    player->StopAll();
    EXPECT_TRUE(player->GetPlaying().empty());
    EXPECT_EQ(player->GetStopping().size(), 3u);
    for (const auto& [id, element] : effects.elements)
        EXPECT_EQ(element.Stops, 1) << "element " << id;
}

TEST_F(EffectPlayerFixture, EndOfAnElementAlreadyGoneIsReported)
{
    player->Play(smoke, handName);
    player->StopAll();
    // Marking element 0 released before it ends means the player cannot find it at its end. The
    // player logs one error and still drops the entry from stopping.
    effects.elements.at(0).Released = true;
    ZephTest::LogCapture log(SYS::Error);
    effects.End(0);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("EffecPlayer::Stop did not found its effect"), std::string::npos) << log.lines[0];
    EXPECT_TRUE(player->GetStopping().empty());
}

TEST_F(EffectPlayerFixture, DestroyingThePlayerReleasesItsEffectsAndEndsItsConnections)
{
    player->Play(smoke, handName);
    player->Play(spark, handName);
    player->StopOnHotPoint(spark, handName);
    // Destroying the player releases both the playing and the stopping element and clears every
    // Ended callback, so the End(1) on the stopped spark must not reach the destroyed player.
    player.reset();
    for (const auto& [id, element] : effects.elements)
    {
        EXPECT_TRUE(element.Released) << "element " << id;
        EXPECT_TRUE(element.Ended.empty()) << "element " << id << " still calls the player";
    }
    effects.End(1);
}

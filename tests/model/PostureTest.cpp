#include "ModelTestSupport.h"
#include "model/PostureClip.h"

#include <cmath>

using MDL::AnimKey;
using SPM::Quat;
using SPM::V3d;
using ZephTest::AboutZ;
using ZephTest::ExpectKeyNear;
using ZephTest::TrackKey;

namespace
{
// A definition whose track i moves from (0, i, 0) at time 0 to (10, i, 0) at time 1.
MDL::PostureClipDef* MakeDefinition(int trackCount, bool loop)
{
    auto* definition = new MDL::PostureClipDef;
    for (int i = 0; i < trackCount; ++i)
    {
        MDL::BoneTrack track;
        track.second.Keys = {TrackKey(0.0f, {0, float(i), 0}), TrackKey(1.0f, {10, float(i), 0})};
        track.second.Duration = 1.0f;
        track.second.UpdateKeys();
        definition->Tracks.push_back(track);
    }
    definition->Duration = 1.0f;
    definition->IsLoop = loop;
    return definition;
}
} // namespace

TEST(PlainPosture, ToModelSpaceComposesAThreeBoneChain)
{
    // Each bone one unit along its parent's x and turned 90 degrees about z, worked by hand: the
    // root's x points along y, so bone 1 sits at (0, 1, 0) turned 180; bone 1's x points along -x,
    // so bone 2 sits at (-1, 1, 0), turned 180 as well.
    MDL::PlainPosture posture;
    posture.Skeleton = ZephTest::MakeSkeleton({-1, 0, 1});
    posture.Keys = {{{0, 0, 0}, AboutZ(90)}, {{1, 0, 0}, AboutZ(90)}, {{1, 0, 0}, AboutZ(0)}, {{5, 5, 5}, Quat()}};
    posture.ToModelSpace();
    EXPECT_TRUE(posture.ModelSpace);
    ExpectKeyNear({{0, 0, 0}, AboutZ(90)}, posture.Keys[0], "root");
    ExpectKeyNear({{0, 1, 0}, AboutZ(180)}, posture.Keys[1], "bone 1");
    ExpectKeyNear({{-1, 1, 0}, AboutZ(180)}, posture.Keys[2], "bone 2");
    // A key beyond the skeleton's bones stays as it is.
    EXPECT_EQ(V3d(5, 5, 5), posture.Keys[3].Position);

    // Already in model space: nothing more happens.
    const auto before = posture.Keys;
    posture.ToModelSpace();
    EXPECT_EQ(before[2].Position, posture.Keys[2].Position);
}

TEST(PlainPosture, ToModelSpaceWithoutSkeletonOrWithALaterParentKeepsTheKeys)
{
    MDL::PlainPosture alone;
    alone.Keys = {{{1, 0, 0}, AboutZ(90)}, {{1, 0, 0}, AboutZ(90)}};
    alone.ToModelSpace();
    EXPECT_TRUE(alone.ModelSpace);
    EXPECT_EQ(V3d(1, 0, 0), alone.Keys[1].Position);

    // A parent index at or after its bone is no parent to compose with.
    MDL::PlainPosture broken;
    broken.Skeleton = ZephTest::MakeSkeleton({1, 7});
    broken.Keys = alone.Keys;
    broken.ModelSpace = false;
    broken.ToModelSpace();
    EXPECT_EQ(V3d(1, 0, 0), broken.Keys[0].Position);
    EXPECT_EQ(V3d(1, 0, 0), broken.Keys[1].Position);
}

TEST(ClipTime, WrapsLoopingClipsAndClampsOthers)
{
    struct Case
    {
        float t, d;
        bool loop;
        float expected;
        const char* what;
    } cases[] = {
        {2.5f, 1.0f, true, 0.5f, "wraps"},
        {-0.25f, 1.0f, true, 0.75f, "negative time wraps forward"},
        {3.0f, 0.0f, true, 0.0f, "looping without duration"},
        {2.5f, 1.0f, false, 1.0f, "held at the end"},
        {-1.0f, 1.0f, false, 0.0f, "held at the start"},
        {0.4f, 1.0f, false, 0.4f, "inside"},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(c.expected, MDL::ClipTime(c.t, c.d, c.loop)) << c.what;
}

TEST(PostureClip, SamplesTracksIntoTheBonesTheyName)
{
    MDL::Skeleton* skeleton = ZephTest::MakeSkeleton({-1, 0, 1});
    MDL::PostureClipDef* definition = MakeDefinition(3, false);
    // Files carry no names: track i belongs to bone i.
    definition->SetTrackNames(*skeleton);
    EXPECT_EQ(SYS::Symbol("b2"), definition->Tracks[2].first);
    // Track 0 names a bone the skeleton lacks, track 1 is swapped onto bone 2.
    definition->Tracks[0].first = SYS::Symbol("nowhere");
    definition->Tracks[1].first = SYS::Symbol("b2");
    definition->Tracks[2].first = SYS::Symbol("b1");

    MDL::PostureClip clip(definition);
    clip.BindSkeleton(skeleton);
    ZephTest::PlayAt(clip, 0.5f);
    EXPECT_EQ(AnimKey().Position, clip.Posture.Keys[0].Position) << "unnamed bone keeps its key";
    EXPECT_EQ(V3d(5, 2, 0), clip.Posture.Keys[1].Position);
    EXPECT_EQ(V3d(5, 1, 0), clip.Posture.Keys[2].Position);
}

TEST(PostureClip, TracksBeyondEitherCountAreNotSampled)
{
    // Three tracks on two bones: the third is not read (it names no bone anyway).
    MDL::Skeleton* two = ZephTest::MakeSkeleton({-1, 0});
    MDL::PostureClipDef* definition = MakeDefinition(3, false);
    definition->SetTrackNames(*ZephTest::MakeSkeleton({-1, 0, 1}));
    MDL::PostureClip clip(definition);
    clip.BindSkeleton(two);
    ZephTest::PlayAt(clip, 1.0f);
    ASSERT_EQ(2u, clip.Posture.Keys.size());
    EXPECT_EQ(V3d(10, 1, 0), clip.Posture.Keys[1].Position);

    // Two tracks on three bones: the third bone keeps its key.
    MDL::Skeleton* three = ZephTest::MakeSkeleton({-1, 0, 1});
    MDL::PostureClipDef* shorter = MakeDefinition(2, false);
    shorter->SetTrackNames(*three);
    MDL::PostureClip other(shorter);
    other.BindSkeleton(three);
    ZephTest::PlayAt(other, 1.0f);
    EXPECT_EQ(V3d(10, 1, 0), other.Posture.Keys[1].Position);
    EXPECT_EQ(V3d(), other.Posture.Keys[2].Position);
}

TEST(PostureClip, HoldsItsLastPoseUnlessItLoops)
{
    MDL::Skeleton* skeleton = ZephTest::MakeSkeleton({-1});
    MDL::PostureClipDef* held = MakeDefinition(1, false);
    held->SetTrackNames(*skeleton);
    MDL::PostureClip clip(held);
    clip.BindSkeleton(skeleton);
    ZephTest::PlayAt(clip, 3.7f);
    EXPECT_EQ(V3d(10, 0, 0), clip.Posture.Keys[0].Position);

    MDL::PostureClipDef* looping = MakeDefinition(1, true);
    looping->SetTrackNames(*skeleton);
    MDL::PostureClip wrapped(looping);
    wrapped.BindSkeleton(skeleton);
    ZephTest::PlayAt(wrapped, 3.25f);
    EXPECT_NEAR(2.5f, wrapped.Posture.Keys[0].Position.x, 1e-5f);
}

TEST(PostureClip, IsAPostureClipOnlyWithTracksAndCopiesItsStateWhenCloned)
{
    MDL::PostureClip empty(new MDL::PostureClipDef);
    EXPECT_FALSE(empty.IsPostureClip());
    EXPECT_FALSE(MDL::PostureClip().IsPostureClip());

    MDL::PostureClipDef* definition = MakeDefinition(1, true);
    definition->TimeToSwitch = 300;
    definition->CanSync = true;
    MDL::PostureClip clip(definition);
    clip.Key = SYS::Symbol("walk");
    clip.CurrentTime = 0.25f;
    std::unique_ptr<MDL::AbstractClip> clone(clip.Clone());
    auto& copy = dynamic_cast<MDL::PostureClip&>(*clone);
    EXPECT_EQ(definition, copy.Definition);
    EXPECT_EQ(clip.Key, copy.Key);
    EXPECT_EQ(0.25f, copy.CurrentTime);
    EXPECT_TRUE(copy.IsPostureClip());
    EXPECT_TRUE(copy.CanSync());
    EXPECT_TRUE(copy.IsLoop());
    EXPECT_EQ(300u, copy.GetTimeToSwitch());
    EXPECT_EQ(1.0f, copy.GetDuration());
    // The definition is visited after the clip's pre call and before its post call.
    std::vector<std::string> order;
    copy.Visit([&](MDL::ArchiveItem* item) { order.push_back(item == &copy ? "pre clip" : "pre def"); },
               [&](MDL::ArchiveItem* item) { order.push_back(item == &copy ? "post clip" : "post def"); });
    EXPECT_EQ((std::vector<std::string>{"pre clip", "pre def", "post def", "post clip"}), order);
}

TEST(PlainPosture, BlendsRunOverTheKeysBothPosturesHave)
{
    MDL::PlainPosture out, a, b;
    out.Keys.assign(3, AnimKey::GetZero());
    a.Keys = {{{0, 0, 0}, AboutZ(0)}, {{0, 0, 0}, AboutZ(0)}};
    b.Keys = {{{4, 0, 0}, AboutZ(90)}};
    out.Blend(a, b, 0.5f);
    ExpectKeyNear({{2, 0, 0}, AboutZ(45)}, out.Keys[0], "blended");
    EXPECT_EQ(AnimKey::GetZero().Rotation, out.Keys[1].Rotation) << "b has no key 1";

    out.BlendPerBone(a, a, {1.0f});
    ExpectKeyNear(a.Keys[0], out.Keys[0], "per bone weight 1");

    MDL::PlainPosture towards;
    towards.Keys = {{{0, 0, 0}, AboutZ(0)}, {{0, 0, 0}, AboutZ(0)}};
    towards.BlendTowards(b, 0.5f);
    // Normalised linear: the rotation lands half way in angle for two unit quaternions.
    ExpectKeyNear({{2, 0, 0}, AboutZ(45)}, towards.Keys[0], "towards");
    EXPECT_EQ(V3d(), towards.Keys[1].Position);
    towards.BlendTowardsPerBone(b, {1.0f, 1.0f});
    ExpectKeyNear(b.Keys[0], towards.Keys[0], "towards per bone");
}

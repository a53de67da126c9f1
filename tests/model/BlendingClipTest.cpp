/*
 * Tests the clips that mix child clips into one posture: BlendingClip by normalised weights over
 * any number of children, PairBlendingClip by a blend factor between two clips, and
 * PerBoneBlendingClip and WeightedBoneBlendingClip by weights per bone looked up by bone name.
 * Each test builds children from probe clips or fixed-pose clips, binds a three-bone skeleton,
 * then calls RunAt, which sets the time and evaluates. The checks also cover how each blending
 * clip derives its duration, time to switch, loop and sync flags from its children, and how it
 * maps its own time onto theirs.
 */
#include "ModelTestSupport.h"
#include "model/BlendingClips.h"

#include <memory>

using MDL::AnimKey;
using SPM::Quat;
using SPM::V3d;
using ZephTest::AboutX;
using ZephTest::ExpectKeyNear;
using ZephTest::ProbeClip;

namespace
{
// A posture clip holding one pose, whatever the time; it remembers the time it was given.
class PoseClip : public ProbeClip
{
public:
    // The time to switch defaults to 100 ms; the pose is given once and kept for every time.
    PoseClip(const AnimKey& key, float duration, bool loop = true, uint32_t timeToSwitch = 100)
        : ProbeClip(duration, timeToSwitch, loop), pose(key)
    {
    }
    // Clone copies the pose, so clones of blending clips get PoseClips of their own.
    AbstractClip* Clone() const override { return new PoseClip(*this); }
    // Every bone gets the same key, so any bone index can be checked against the expected blend.
    void ComputePosture() override { std::fill(Posture.Keys.begin(), Posture.Keys.end(), pose); }
    AnimKey pose;
};

MDL::Skeleton* ThreeBones()
{
    // Three bones, each under the one before; the per-bone tests name them b0, b1 and b2. Each
    // call makes a new skeleton.
    return ZephTest::MakeSkeleton({-1, 0, 1});
}

void RunAt(MDL::AbstractClip& clip, float time)
{
    // Sets the clip's own CurrentTime, passes the time on through SetTime, then evaluates the
    // posture.
    clip.CurrentTime = time;
    clip.SetTime(time);
    clip.Evaluate();
}

const AnimKey kWalk{{0, 0, 0}, AboutX(0)};
// Walk and run differ by (2, 4, 0) and a 90 degree turn about x, so a share f of run gives (2f,
// 4f, 0) and about f times 90 degrees.
const AnimKey kRun{{2, 4, 0}, AboutX(90)};
} // namespace

TEST(BlendingClip, AveragesItsChildrenByNormalisedWeight)
{
    struct Case
    {
        float first, second;
        AnimKey expected;
        const char* what;
    } cases[] = {
        {0.0f, 1.0f, kRun, "the second child alone"},
        {1.0f, 0.0f, kWalk, "the first child alone"},
        {1.0f, 1.0f, {{1, 2, 0}, AboutX(45)}, "the midpoint"},
        {3.0f, 1.0f, {{0.5f, 1, 0}, Quat::Lerp(AboutX(0), AboutX(90), 0.25f)}, "a quarter"},
    };
    // Weights 3 and 1 normalise to 0.75 and 0.25, so the quarter case lands at 0.25 * (2, 4, 0) =
    // (0.5, 1, 0).
    for (const Case& c : cases)
    {
        MDL::BlendingClip clip;
        clip.Children = {{new PoseClip(kWalk, 1.0f), c.first}, {new PoseClip(kRun, 2.0f), c.second}};
        clip.BindSkeleton(ThreeBones());
        RunAt(clip, 0.5f);
        ASSERT_EQ(3u, clip.Posture.Keys.size());
        ExpectKeyNear(c.expected, clip.Posture.Keys[2], c.what);
        // The blended posture stays in local space.
        EXPECT_FALSE(clip.Posture.ModelSpace);
    }
}

TEST(BlendingClip, RunsEveryChildOnTheLongestCycle)
{
    MDL::BlendingClip clip;
    auto* shortLoop = new ProbeClip(1.0f, 300, true);
    auto* shortOnce = new ProbeClip(1.0f, 50, false, true);
    auto* longer = new ProbeClip(2.0f, 100, false);
    clip.Children = {{shortLoop, 1.0f}, {shortOnce, 1.0f}, {longer, 1.0f}};
    // UpdateTimes derives the figures from the children: the longest duration 2, the largest time
    // to switch 300, and loop and sync true here because one child has each.
    clip.UpdateTimes();
    EXPECT_FLOAT_EQ(2.0f, clip.GetDuration());
    EXPECT_EQ(300u, clip.GetTimeToSwitch());
    EXPECT_TRUE(clip.IsLoop());
    EXPECT_TRUE(clip.CanSync());
    // 3.5 on a 2 s cycle wraps to 1.5 for the looping child; the two that do not loop hold at 2,
    // even shortOnce, whose own duration is 1 s.
    clip.SetTime(3.5f);
    // The cycle is the blending clip's: each child wraps or holds on 2 s.
    EXPECT_FLOAT_EQ(1.5f, shortLoop->Time);
    EXPECT_FLOAT_EQ(2.0f, shortOnce->Time);
    EXPECT_FLOAT_EQ(2.0f, longer->Time);

    MDL::BlendingClip empty;
    // With no children, the figures are zero or false.
    empty.UpdateTimes();
    EXPECT_EQ(0.0f, empty.GetDuration());
    EXPECT_EQ(0u, empty.GetTimeToSwitch());
    EXPECT_FALSE(empty.IsLoop());

    // Clones own their children.
    std::unique_ptr<MDL::AbstractClip> clone(clip.Clone());
    auto& copy = dynamic_cast<MDL::BlendingClip&>(*clone);
    ASSERT_EQ(3u, copy.Children.size());
    EXPECT_NE(shortLoop, copy.Children[0].first);
    EXPECT_EQ(4, copy.CountDependencies());
}

TEST(PairBlendingClip, StretchesBothClipsToTheWeightedCycle)
{
    // Weights start at 1 for the first clip and 0 for the second.
    MDL::PairBlendingClip clip(new ProbeClip(1.0f, 100), new ProbeClip(3.0f, 400));
    auto* first = static_cast<ProbeClip*>(clip.First);
    auto* second = static_cast<ProbeClip*>(clip.Second);
    EXPECT_FLOAT_EQ(1.0f, clip.GetDuration()) << "weights 1 and 0: the first clip's own speed";
    clip.SetTime(0.5f);
    EXPECT_FLOAT_EQ(0.5f, first->Time);

    // Duration and blend factor follow the weights: (1 * w1 + 3 * w2) / (w1 + w2) and w2 / (w1 +
    // w2); weights 0 and 1 give 3 and 1.
    clip.SetFirstWeight(0.0f);
    clip.SetSecondWeight(1.0f);
    EXPECT_FLOAT_EQ(3.0f, clip.GetDuration());
    EXPECT_FLOAT_EQ(1.0f, clip.GetBlendFactor());
    clip.SetTime(1.5f);
    EXPECT_FLOAT_EQ(1.5f, second->Time);
    EXPECT_EQ(400u, clip.GetTimeToSwitch());

    clip.SetFirstWeight(1.0f);
    // (3 * 1 + 1 * 1) / 2: both at the same phase of their own cycles.
    EXPECT_FLOAT_EQ(2.0f, clip.GetDuration());
    EXPECT_FLOAT_EQ(0.5f, clip.GetBlendFactor());
    // Time 1 of a 2 s cycle is phase 0.5: 0.5 s into the 1 s clip and 1.5 s into the 3 s one.
    clip.SetTime(1.0f);
    EXPECT_FLOAT_EQ(0.5f, first->Time);
    EXPECT_FLOAT_EQ(1.5f, second->Time);
    // The time to switch is weighted the same way: (100 + 400) / 2 = 250.
    EXPECT_EQ(250u, clip.GetTimeToSwitch());
}

TEST(PairBlendingClip, BothWeightsZeroKeepTheLastCycleAndSwitchInTheLongerTime)
{
    MDL::PairBlendingClip clip(new PoseClip(kWalk, 1.0f, true, 100), new PoseClip(kRun, 3.0f, false, 400));
    clip.SetSecondWeight(1.0f);
    clip.SetFirstWeight(0.0f);
    // Both weights at zero would divide by zero; the test expects the last cycle, 3 s at factor 1,
    // to be kept and the time to switch to be the larger one, 400.
    clip.SetSecondWeight(0.0f);
    EXPECT_FLOAT_EQ(3.0f, clip.GetDuration());
    EXPECT_FLOAT_EQ(1.0f, clip.GetBlendFactor());
    EXPECT_EQ(400u, clip.GetTimeToSwitch());
    EXPECT_TRUE(clip.IsLoop());
    EXPECT_FALSE(clip.CanSync());

    clip.SetFirstWeight(1.0f);
    clip.SetSecondWeight(1.0f);
    clip.BindSkeleton(ThreeBones());
    RunAt(clip, 0.2f);
    // Spherical: half the angle.
    ExpectKeyNear({{1, 2, 0}, AboutX(45)}, clip.Posture.Keys[1], "blend factor 0.5");

    // The clone owns new child clips and copies the weights, duration and blend factor.
    std::unique_ptr<MDL::AbstractClip> clone(clip.Clone());
    auto& copy = dynamic_cast<MDL::PairBlendingClip&>(*clone);
    EXPECT_NE(clip.First, copy.First);
    EXPECT_FLOAT_EQ(2.0f, copy.GetDuration());
    EXPECT_FLOAT_EQ(0.5f, copy.GetBlendFactor());
    EXPECT_FLOAT_EQ(1.0f, copy.GetFirstWeight());
}

TEST(PerBoneBlendingClip, BlendsBoneByBoneAndIgnoresTheRootsWeight)
{
    // Weights are matched to bones by name; the entry for a name not in the skeleton has no bone
    // to go to.
    MDL::PerBoneBlendingClip clip(new PoseClip(kWalk, 1.0f), new PoseClip(kRun, 2.0f),
                                  {{SYS::Symbol("b0"), 1.0f},
                                   {SYS::Symbol("b1"), 0.5f},
                                   {SYS::Symbol("b2"), 1.0f},
                                   {SYS::Symbol("elsewhere"), 1.0f}});
    clip.BindSkeleton(ThreeBones());
    // Bone 0's weight is 0 though the map gives it 1: the root's entry is ignored, so the root
    // keeps the first clip's key.
    EXPECT_EQ((std::vector<float>{0.0f, 0.5f, 1.0f}), clip.BoneWeights);
    RunAt(clip, 0.1f);
    ExpectKeyNear(kWalk, clip.Posture.Keys[0], "root keeps 0");
    ExpectKeyNear({{1, 2, 0}, AboutX(45)}, clip.Posture.Keys[1], "half");
    ExpectKeyNear(kRun, clip.Posture.Keys[2], "all second");
}

TEST(PerBoneBlendingClip, StretchDecidesTheTimeScales)
{
    // Stretch is on by default, and the shorter clip's time scale is the ratio of durations, 1 / 4
    // = 0.25.
    MDL::PerBoneBlendingClip clip(new ProbeClip(1.0f, 100), new ProbeClip(4.0f, 300), {});
    EXPECT_TRUE(clip.Stretch);
    EXPECT_FLOAT_EQ(0.25f, clip.FirstTimeScale);
    clip.SetStretch(false);
    EXPECT_FLOAT_EQ(4.0f, clip.GetDuration()) << "the longer duration";
    clip.SetTime(3.0f);
    EXPECT_FLOAT_EQ(3.0f, static_cast<ProbeClip*>(clip.First)->Time) << "own speed";
    EXPECT_FLOAT_EQ(3.0f, static_cast<ProbeClip*>(clip.Second)->Time);
    clip.SetStretch(true);
    // Stretched, both clips cover their whole cycle together: time 2 of 4 is 0.5 into the 1 s
    // clip.
    clip.SetTime(2.0f);
    EXPECT_FLOAT_EQ(0.5f, static_cast<ProbeClip*>(clip.First)->Time);
    EXPECT_FLOAT_EQ(2.0f, static_cast<ProbeClip*>(clip.Second)->Time);
    EXPECT_EQ(300u, clip.GetTimeToSwitch());

    MDL::PerBoneBlendingClip equal(new ProbeClip(2.0f), new ProbeClip(2.0f), {});
    // Equal durations give time scales of 1.
    EXPECT_FLOAT_EQ(1.0f, equal.FirstTimeScale);
    EXPECT_FLOAT_EQ(1.0f, equal.SecondTimeScale);
}

TEST(WeightedBoneBlendingClip, AveragesLayersBoneByBone)
{
    MDL::WeightedBoneBlendingClip clip;
    MDL::WeightedBoneBlendingClip::Layer walk, run;
    walk.Clip = new PoseClip(kWalk, 1.0f);
    walk.DefaultBoneWeight = 1.0f;
    run.Clip = new PoseClip(kRun, 2.0f, false);
    // The layer's Loop flag is set though its clip does not loop; the blend's IsLoop follows the
    // layer.
    run.Loop = true;
    run.DefaultBoneWeight = 1.0f;
    // Bone 0's entry does nothing; bone 2 takes only walk.
    run.BoneWeightMap = {{SYS::Symbol("b0"), 0.0f}, {SYS::Symbol("b2"), 0.0f}};
    clip.Layers = {walk, run};
    clip.UpdateDuration();
    EXPECT_FLOAT_EQ(2.0f, clip.GetDuration());
    // The children's 100 ms is not taken: the layered blend's time to switch is 0.
    EXPECT_EQ(0u, clip.GetTimeToSwitch());
    EXPECT_TRUE(clip.IsLoop()) << "the layer's flag, not its clip's";
    clip.BindSkeleton(ThreeBones());
    // Binding turns the name map into one weight per bone: bone 0's 0 is ignored and gets the
    // default 1, bone 1 is not named and gets the default 1, and b2 keeps its 0.
    EXPECT_EQ((std::vector<float>{1.0f, 1.0f, 0.0f}), clip.Layers[1].BoneWeights);

    // Layers at weight 1 until told otherwise.
    RunAt(clip, 0.5f);
    ExpectKeyNear({{1, 2, 0}, AboutX(45)}, clip.Posture.Keys[0], "root: both");
    ExpectKeyNear(kWalk, clip.Posture.Keys[2], "walk only");

    // Layer weights 1 and 3 give run 3 / 4 of bone 1: position 0.75 * (2, 4, 0) = (1.5, 3, 0).
    clip.SetLayerWeights({1.0f, 3.0f});
    RunAt(clip, 0.6f);
    ExpectKeyNear({{1.5f, 3, 0}, Quat::Lerp(AboutX(0), AboutX(90), 0.75f)}, clip.Posture.Keys[1], "three to one");
}

TEST(WeightedBoneBlendingClip, LayersStartAtTheirOffsets)
{
    MDL::WeightedBoneBlendingClip clip;
    MDL::WeightedBoneBlendingClip::Layer late, early;
    late.Clip = new ProbeClip(1.0f);
    // A layer's clip time is the blend time plus its Offset, held at 0 while that is negative: at
    // 0.3 the late layer stays at 0 and the early one is at 0.55; at 0.75 the late one reaches
    // 0.25.
    late.Offset = -0.5f;
    early.Clip = new ProbeClip(1.0f);
    early.Offset = 0.25f;
    clip.Layers = {late, early};
    clip.UpdateDuration();
    EXPECT_FLOAT_EQ(1.25f, clip.GetDuration());
    clip.SetTime(0.3f);
    EXPECT_EQ(0.0f, static_cast<ProbeClip*>(clip.Layers[0].Clip)->Time) << "before its offset";
    EXPECT_FLOAT_EQ(0.55f, static_cast<ProbeClip*>(clip.Layers[1].Clip)->Time);
    clip.SetTime(0.75f);
    EXPECT_FLOAT_EQ(0.25f, static_cast<ProbeClip*>(clip.Layers[0].Clip)->Time);

    // The clone owns new layer clips and copies each layer's Offset.
    std::unique_ptr<MDL::AbstractClip> clone(clip.Clone());
    auto& copy = dynamic_cast<MDL::WeightedBoneBlendingClip&>(*clone);
    EXPECT_NE(clip.Layers[0].Clip, copy.Layers[0].Clip);
    EXPECT_EQ(-0.5f, copy.Layers[0].Offset);
}

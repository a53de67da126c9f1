/*
 * Tests how each kind of clip descriptor turns a ModelDef's named clips into a playable clip: a
 * plain clone, a blend of weighted clips, a pair blend, a per-bone blend and weighted-bone layers.
 * The fixture fills one definition with three ProbeClip prototypes and keeps a second definition
 * with none, so each descriptor is tried against both. The tests check that created clips are not
 * the prototypes, that unknown names fall back to the default clip, that CreateClip returns null
 * when nothing can play, and that UpdateClip refreshes an existing clip's weights.
 */
#include "ModelTestSupport.h"
#include "model/BlendingClips.h"
#include "model/ClipDescriptors.h"
#include "model/ModelDef.h"

#include <memory>

using ZephTest::ProbeClip;

namespace
{
// A definition with the clips "walk" (1 s, 200 ms to switch), "run" (2 s, 600 ms) and "idle"
// (3 s, 100 ms), idle being the default.
class ClipDescriptorTest : public testing::Test
{
protected:
    // ResolveDefaults runs after every clip is added and DefaultClip is set. The unresolved
    // definition in the first test shows the fallback when it has not run.
    void SetUp() override
    {
        Add("walk", 1.0f, 200);
        Add("run", 2.0f, 600);
        Add("idle", 3.0f, 100);
        definition.DefaultClip = SYS::Symbol("idle");
        definition.ResolveDefaults();
    }

    // Key is set on the prototype so that clips made from it can be told apart by name.
    void Add(const char* name, float duration, uint32_t timeToSwitch)
    {
        auto* clip = new ProbeClip(duration, timeToSwitch);
        clip->Key = SYS::Symbol(name);
        definition.Animation[SYS::Symbol(name)] = clip;
    }

    // Maps a null clip to the symbol (none), so expectations of no clip compare symbols like the
    // others.
    static SYS::Symbol KeyOf(const MDL::AbstractClip* clip) { return clip ? clip->Key : SYS::Symbol("(none)"); }

    MDL::ModelDef definition;
    MDL::ModelDef empty;
};
} // namespace

TEST_F(ClipDescriptorTest, DefaultDescriptorPlaysAClone)
{
    MDL::DefaultDescriptor walk(SYS::Symbol("walk"));
    std::unique_ptr<MDL::AbstractClip> clip(walk.CreateClip(definition));
    ASSERT_NE(nullptr, clip);
    EXPECT_EQ(SYS::Symbol("walk"), clip->Key);
    EXPECT_NE(definition.Animation[SYS::Symbol("walk")], clip.get()) << "never the prototype";
    EXPECT_EQ("No Animation", walk.ToString());

    // An unknown name falls back to the default clip. An empty name yields no clip even though a
    // default exists, and a definition with no clips yields none.
    struct Case
    {
        SYS::Symbol name;
        const MDL::ModelDef* in;
        SYS::Symbol expected;
        const char* what;
    } cases[] = {
        {SYS::Symbol("swim"), &definition, SYS::Symbol("idle"), "unknown name: the default clip"},
        {SYS::Symbol(), &definition, SYS::Symbol("(none)"), "empty name: no clip"},
        {SYS::Symbol("walk"), &empty, SYS::Symbol("(none)"), "no clip at all"},
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<MDL::AbstractClip> made(MDL::DefaultDescriptor(c.name).CreateClip(*c.in));
        EXPECT_EQ(c.expected, KeyOf(made.get())) << c.what;
    }

    // Without a resolved default, the first clip in the map's order.
    MDL::ModelDef unresolved;
    // zz is present but maps to null, and the test expects walk rather than no clip.
    unresolved.Animation[SYS::Symbol("walk")] = new ProbeClip;
    unresolved.Animation[SYS::Symbol("walk")]->Key = SYS::Symbol("walk");
    unresolved.Animation[SYS::Symbol("zz")] = nullptr;
    std::unique_ptr<MDL::AbstractClip> first(MDL::DefaultDescriptor(SYS::Symbol("zz")).CreateClip(unresolved));
    EXPECT_EQ(SYS::Symbol("walk"), KeyOf(first.get())) << "a null entry falls back";
}

TEST_F(ClipDescriptorTest, BlendDescriptorMakesABlendingClip)
{
    MDL::BlendDescriptor blend(SYS::Symbol("move"));
    // With no entries, CreateClip returns null and ToString is empty. Later, each entry prints as
    // a space, its name, " = " and its weight with one decimal, on its own line.
    EXPECT_EQ(nullptr, blend.CreateClip(definition)) << "no entry";
    EXPECT_EQ("", blend.ToString());

    blend.Entries = {{SYS::Symbol("walk"), 0.5f}, {SYS::Symbol("run"), 1.0f}};
    EXPECT_EQ(" walk = 0.5\n run = 1.0\n", blend.ToString());
    blend.TimeToSwitch = 50;
    // Children follow Entries in order, the duration matches run's 2 s, and the switch time is the
    // descriptor's 50 ms set just above.
    std::unique_ptr<MDL::AbstractClip> clip(blend.CreateClip(definition));
    auto* blending = dynamic_cast<MDL::BlendingClip*>(clip.get());
    ASSERT_NE(nullptr, blending);
    ASSERT_EQ(2u, blending->Children.size());
    EXPECT_EQ(SYS::Symbol("run"), blending->Children[1].first->Key);
    EXPECT_EQ(1.0f, blending->Children[1].second);
    EXPECT_FLOAT_EQ(2.0f, blending->GetDuration());
    EXPECT_EQ(50u, blending->GetTimeToSwitch()) << "the descriptor's own";

    // UpdateClip copies the changed weight into the existing child. The switch time becomes 600,
    // the larger of walk's 200 and run's 600, instead of the descriptor's 50.
    blend.Entries[0].second = 0.25f;
    blend.UpdateClip(definition, *clip);
    EXPECT_EQ(0.25f, blending->Children[0].second);
    EXPECT_EQ(600u, blending->GetTimeToSwitch()) << "after an update, the children's largest";

    // Another kind of clip is left alone.
    ProbeClip other;
    // The test passes as long as this call on a clip that is not a BlendingClip returns.
    blend.UpdateClip(definition, other);

    // swim names no clip, so idle is used. TimeToSwitch is left at its default, so the clip takes
    // idle's 100 ms.
    MDL::BlendDescriptor unknown;
    unknown.Entries = {{SYS::Symbol("swim"), 1.0f}};
    std::unique_ptr<MDL::AbstractClip> fallBack(unknown.CreateClip(definition));
    auto& single = dynamic_cast<MDL::BlendingClip&>(*fallBack);
    EXPECT_EQ(SYS::Symbol("idle"), single.Children[0].first->Key) << "the default clip at full weight";
    EXPECT_EQ(100u, single.GetTimeToSwitch()) << "-1 takes the clips'";
    // With no clips at all, even the fallback fails and CreateClip returns null.
    EXPECT_EQ(nullptr, unknown.CreateClip(empty));
}

TEST_F(ClipDescriptorTest, PairAndPerBoneDescriptors)
{
    MDL::PairBlendDescriptor pair(SYS::Symbol("pace"));
    pair.FirstClip = SYS::Symbol("walk");
    pair.SecondClip = SYS::Symbol("run");
    pair.FirstWeight = 1.0f;
    pair.SecondWeight = 3.0f;
    // Weights 1 and 3 give a blend factor of 3 / (1 + 3) = 0.75 toward run and a duration of 0.25
    // × 1 s + 0.75 × 2 s = 1.75 s. After SecondWeight drops to 1, UpdateClip recomputes the factor
    // as 1 / 2 = 0.5.
    std::unique_ptr<MDL::AbstractClip> clip(pair.CreateClip(definition));
    auto& pairClip = dynamic_cast<MDL::PairBlendingClip&>(*clip);
    EXPECT_FLOAT_EQ(1.75f, pairClip.GetDuration());
    EXPECT_FLOAT_EQ(0.75f, pairClip.GetBlendFactor());
    pair.SecondWeight = 1.0f;
    pair.UpdateClip(definition, *clip);
    EXPECT_FLOAT_EQ(0.5f, pairClip.GetBlendFactor());
    EXPECT_EQ("No Animation", pair.ToString());
    EXPECT_EQ(nullptr, pair.CreateClip(empty));

    // With Stretch off, the per-bone clip keeps SecondTimeScale at 1, copies the one bone weight,
    // and has a duration matching idle's 3 s.
    MDL::PerBoneBlendDescriptor perBone(SYS::Symbol("wave"));
    perBone.FirstClip = SYS::Symbol("idle");
    perBone.SecondClip = SYS::Symbol("walk");
    perBone.BoneWeights = {{SYS::Symbol("b1"), 1.0f}};
    perBone.Stretch = false;
    std::unique_ptr<MDL::AbstractClip> made(perBone.CreateClip(definition));
    auto& perBoneClip = dynamic_cast<MDL::PerBoneBlendingClip&>(*made);
    EXPECT_FALSE(perBoneClip.Stretch);
    EXPECT_EQ(1.0f, perBoneClip.SecondTimeScale);
    EXPECT_EQ(1u, perBoneClip.BoneWeightMap.size());
    EXPECT_FLOAT_EQ(3.0f, perBoneClip.GetDuration());
    EXPECT_EQ(nullptr, perBone.CreateClip(empty));
}

TEST_F(ClipDescriptorTest, WBBTDescriptorLayersStartAtFullWeight)
{
    MDL::WBBTDescriptor layers(SYS::Symbol("layers"));
    EXPECT_EQ(nullptr, layers.CreateClip(definition));
    MDL::WBBTDescriptor::Entry walk, run;
    walk.Clip = SYS::Symbol("walk");
    walk.Weight = 0.2f;
    walk.StartTimeOffset = 0.5f;
    run.Clip = SYS::Symbol("run");
    run.Loop = true;
    run.Weight = 0.7f;
    run.DefaultBoneWeight = 0.5f;
    layers.Entries = {walk, run};
    // CreateClip keeps each entry's Loop and DefaultBoneWeight but starts every layer at weight 1.
    // Only the UpdateClip below copies in 0.2 and 0.7. The duration matches run's 2 s.
    std::unique_ptr<MDL::AbstractClip> clip(layers.CreateClip(definition));
    auto& weighted = dynamic_cast<MDL::WeightedBoneBlendingClip&>(*clip);
    ASSERT_EQ(2u, weighted.Layers.size());
    EXPECT_EQ(1.0f, weighted.Layers[0].Weight);
    EXPECT_EQ(1.0f, weighted.Layers[1].Weight);
    EXPECT_TRUE(weighted.Layers[1].Loop);
    EXPECT_EQ(0.5f, weighted.Layers[1].DefaultBoneWeight);
    EXPECT_FLOAT_EQ(2.0f, weighted.GetDuration());
    layers.UpdateClip(definition, *clip);
    EXPECT_EQ(0.2f, weighted.Layers[0].Weight);
    EXPECT_EQ(0.7f, weighted.Layers[1].Weight);
    // This descriptor kind prints nothing, and GetName returns the symbol given to the
    // constructor.
    EXPECT_EQ("", layers.ToString());
    EXPECT_EQ(nullptr, layers.CreateClip(empty));
    EXPECT_EQ(SYS::Symbol("layers"), layers.GetName());
}

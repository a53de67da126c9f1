/*
 * Writes animation files on the fly and checks the clip tree that AddAnimation registers on a
 * model definition. The ModelAnimations fixture supplies a body geometry with a two-bone skeleton,
 * one visual effect and one hot point. Its Add helper runs AddAnimation and looks the result up by
 * name. Describe turns a clip tree into text, so each mix of tracks, pivot displacement, trigger
 * and texture animations compares as one string. Further tests cover shared durations and the
 * posture binding, per-animation copies of texture clips, which skeleton names the tracks, and
 * unreadable files.
 */
#include "FakeEffects.h"
#include "ModelFilesFixture.h"
#include "ModelTestSupport.h"
#include "model/BodyEffects.h"
#include "model/CompositeClip.h"
#include "model/Geometry.h"
#include "model/ModelDef.h"
#include "model/ModelFileLoader.h"
#include "model/PivotDisplacementClip.h"
#include "model/PostureClip.h"
#include "model/ShaderConstantsModifier.h"
#include "model/TextureAnimsInfo.h"
#include "model/TriggerClip.h"
#include "support/AnimFileWriter.h"
#include "support/LogCapture.h"

namespace
{
using namespace ZephTest;
using SYS::Symbol;

// The clip's kind and key, a posture clip's definition key, a composite's children in order.
std::string Describe(const MDL::AbstractClip* clip)
{
    // Children of a composite are described recursively, in order and separated by single spaces.
    // A posture clip also shows its definition's key, and any kind not listed here shows as
    // unknown.
    if (!clip)
        return "none";
    const std::string key = clip->Key.GetString();
    if (const auto* composite = dynamic_cast<const MDL::CompositeClip*>(clip))
    {
        std::string text = "Composite(" + key + ")[";
        for (size_t i = 0; i < composite->Children.size(); ++i)
            text += (i ? " " : "") + Describe(composite->Children[i]);
        return text + "]";
    }
    if (const auto* posture = dynamic_cast<const MDL::PostureClip*>(clip))
        return "Posture(" + key + " def=" + posture->Definition->Key.GetString() + ")";
    if (dynamic_cast<const MDL::PivotDisplacementClip*>(clip))
        return "Pivot(" + key + ")";
    if (dynamic_cast<const MDL::TriggerClip*>(clip))
        return "Trigger(" + key + ")";
    if (dynamic_cast<const MDL::UVShiftClip*>(clip))
        return "UVShift(" + key + ")";
    return "unknown(" + key + ")";
}

// Each flag adds one part to the file AnimFile writes; with every flag false, the file has none of
// these parts.
struct Parts
{
    bool tracks = false;
    bool pivot = false;
    bool trigger = false;
};

// An animation file with a 0.5 s track, a pivot moving for 0.8 s, a trigger at 0.1 s.
std::string AnimFile(const Parts& parts)
{
    AnimFileContent content;
    content.flags = 4; // loops
    if (parts.tracks)
    {
        AnimFileContent::Track track;
        track.keys.resize(2);
        track.keys[1].time = 0.5f;
        content.first.tracks = {track};
    }
    if (parts.pivot)
    {
        // Two displacement keys, the second at 0.8 and moved 1 along x, so the pivot outlasts the
        // 0.5 s track.
        content.first.displacement.resize(2);
        content.first.displacement[1].position[0] = 1.0f;
        content.first.displacement[1].time = 0.8f;
    }
    if (parts.trigger)
        content.triggers[0] = {0, 0x80, 100}; // bit 7 of the hook is not part of it
    return AnimFileWriter::Write(content);
}

// Returns a new clip that the caller owns and must delete. As the archive round trip reads AddKey
// back, its last argument is the key time, so this clip's own keys end at 0.2.
MDL::UVShiftClip* Scroll(const char* mesh)
{
    auto* clip = new MDL::UVShiftClip;
    clip->AssociatedMesh = Symbol(mesh);
    clip->AddKey(0.0f, 0.0f, 0.0f);
    clip->AddKey(0.5f, 0.0f, 0.2f);
    return clip;
}

class ModelAnimations : public ModelFiles
{
protected:
    // Effect "smoke" at index 0 and hot point "hand" are the only names a trigger can resolve to.
    // The body skeleton gets parent indices -1 and 0, which makes two bones.
    ModelAnimations()
    {
        effects.Define("smoke");
        bodyEffects.Effects = {{"smoke", 0}};
        bodyEffects.HotPointNames = {"hand"};
        auto* geometry = new MDL::Geometry;
        geometry->Skeleton = MakeSkeleton({-1, 0});
        definition->Geometry[Symbol("body")] = geometry;
    }

    // Returns null when nothing is registered under name. When an Add fails, the map still holds
    // whatever was registered earlier, and the unreadable-file test relies on that.
    MDL::AbstractClip* Add(const std::string& name, const std::string& file)
    {
        MDL::AddAnimation(context, name, file, bodyEffects, textureAnims);
        const auto found = definition->Animation.find(Symbol(name));
        return found == definition->Animation.end() ? nullptr : found->second;
    }

    FakeEffects effects;
    MDL::BodyEffects bodyEffects;
    MDL::TextureAnimsInfo textureAnims;
    MDL::ModelDef* definition = new MDL::ModelDef;
    // The context names the model "hero", which starts every clip key, as in hero/Animation/Walk.
    MDL::ModelLoadContext context{"hero", definition};
};
} // namespace

TEST_F(ModelAnimations, PartsOfAnAnimationMakeItsClip)
{
    // A is the key that a single clip, or the composite, receives.
    const std::string A = "hero/Animation/Walk";
    const std::string textures = "UVShift(" + A + "/Textures0) UVShift(" + A + "/Textures1)";
    const struct
    {
        Parts parts;
        const char* texturesUnder; // the name the body files list texture animations under
        std::string expected;
        const char* why;
    } cases[] = {
        {{}, nullptr, "Posture(" + A + " def=" + A + "/SkeletalDef)", "nothing: a still posture clip"},
        {{true}, nullptr, "Posture(" + A + " def=" + A + "/SkeletalDef)", "tracks"},
        {{false, true}, nullptr, "Pivot(" + A + ")", "a pivot displacement"},
        {{false, false, true}, nullptr, "Trigger(" + A + ")", "a trigger"},
        {{}, "Walk", "Composite(" + A + ")[" + textures + "]", "texture animations: their composite"},
        {{}, "walk", "Composite(" + A + ")[" + textures + "]", "texture animations under the file's name"},
        {{}, "Run", "Posture(" + A + " def=" + A + "/SkeletalDef)", "texture animations of another animation"},
        {{true, false, true},
         nullptr,
         "Composite(" + A + ")[Posture(" + A + "/Skeletal def=" + A + "/SkeletalDef) Trigger(" + A + "/FX)]",
         "tracks and a trigger"},
        {{false, true, false},
         "Walk",
         "Composite(" + A + ")[" + textures + " Pivot(" + A + "/Node)]",
         "texture animations and a pivot"},
        {{true, true, true},
         "Walk",
         "Composite(" + A + ")[" + textures + " Posture(" + A + "/Skeletal def=" + A + "/SkeletalDef) Pivot(" + A +
             "/Node) Trigger(" + A + "/FX)]",
         "every part"},
    };
    for (const auto& c : cases)
    {
        // Each case rewrites the same file. The texture clips listed by the previous case are
        // deleted and the map cleared, so only this case's listing is seen.
        WriteBytes("walk.anm", AnimFile(c.parts));
        for (auto& [name, clips] : textureAnims.Clips)
            for (MDL::UVShiftClip* clip : clips)
                delete clip;
        textureAnims.Clips.clear();
        if (c.texturesUnder)
            textureAnims.Clips[Symbol(c.texturesUnder)] = {Scroll("SG0"), Scroll("SG1")};
        // A single part takes the animation's own key. Several parts become a composite whose
        // children come in a fixed order: texture shifts, posture keyed /Skeletal, pivot keyed
        // /Node, trigger keyed /FX. A file with nothing, or with only tracks, still gives a
        // posture clip.
        EXPECT_EQ(c.expected, Describe(Add("Walk", "walk.anm"))) << c.why;
    }
}

TEST_F(ModelAnimations, PartsShareTheLongestDurationAndThePostureIsBound)
{
    WriteBytes("walk.anm", AnimFile({true, true, true}));
    MDL::UVShiftClip* scroll = Scroll("SG0");
    textureAnims.Clips[Symbol("Walk")] = {scroll};
    auto* composite = dynamic_cast<MDL::CompositeClip*>(Add("Walk", "walk.anm"));
    ASSERT_NE(nullptr, composite);
    ASSERT_EQ(4u, composite->Children.size());
    // Indices count the texture shift first, so the posture is at 1, the pivot at 2 and the
    // trigger at 3.
    EXPECT_EQ(1, composite->PostureClipIndex);
    EXPECT_EQ(2, composite->PivotDisplacementClipIndex);
    const auto* trigger = dynamic_cast<const MDL::TriggerClip*>(composite->Children[3]);
    ASSERT_NE(nullptr, trigger);
    EXPECT_FLOAT_EQ(0.8f, trigger->GetDuration()) << "the pivot's 0.8 s, longer than the tracks' 0.5 s";
    EXPECT_TRUE(trigger->IsLoop()) << "as the file's posture";
    ASSERT_EQ(1u, trigger->Triggers.size());
    const auto* smoke = dynamic_cast<const MDL::TriggerVisualEffectElt*>(trigger->Triggers[0]);
    ASSERT_NE(nullptr, smoke);
    // The hook value 0x80 loses bit 7 and resolves to "hand", the fixture's only hot point name.
    EXPECT_EQ(Symbol("hand"), smoke->HookName);
    EXPECT_FLOAT_EQ(0.1f, smoke->GetDelay());
    // The listed clip itself is stretched to the animation's 0.8 s. The composite holds a separate
    // copy with three keys, one more than Scroll added.
    EXPECT_FLOAT_EQ(0.8f, scroll->GetDuration()) << "the listed clip lasts the animation";
    const auto* copy = dynamic_cast<const MDL::UVShiftClip*>(composite->Children[0]);
    ASSERT_NE(nullptr, copy);
    EXPECT_NE(scroll, copy) << "the animation owns a copy";
    EXPECT_EQ(3u, copy->Track.Keys.size());
    const auto* posture = dynamic_cast<const MDL::PostureClip*>(composite->Children[1]);
    ASSERT_NE(nullptr, posture);
    ASSERT_EQ(1u, posture->Definition->Tracks.size());
    // Tracks take bone names by position, so track 0 is named after bone 0.
    EXPECT_EQ(Symbol("b0"), posture->Definition->Tracks[0].first) << "track 0 belongs to bone 0";
}

TEST_F(ModelAnimations, TwoAnimationsOfOneFileOwnTheirOwnTextureClips)
{
    WriteBytes("walk.anm", AnimFile({}));
    // Listed under the stem "walk", which both animations share because they read the same file.
    textureAnims.Clips[Symbol("walk")] = {Scroll("SG0")};
    auto* walk = dynamic_cast<MDL::CompositeClip*>(Add("Walk", "walk.anm"));
    auto* run = dynamic_cast<MDL::CompositeClip*>(Add("Run", "walk.anm"));
    ASSERT_TRUE(walk && run);
    // Each animation gets its own copy, keyed under that animation's name.
    EXPECT_NE(walk->Children[0], run->Children[0]);
    EXPECT_EQ(Symbol("hero/Animation/Walk/Textures0"), walk->Children[0]->Key);
    EXPECT_EQ(Symbol("hero/Animation/Run/Textures0"), run->Children[0]->Key);
}

TEST_F(ModelAnimations, SkeletonOfTheUnnamedGeometryElseTheFirst)
{
    AnimFileContent content;
    content.first.tracks.resize(3);
    WriteBytes("walk.anm", AnimFileWriter::Write(content));
    // Re-adds Walk on each call, so the current geometry map decides which skeleton names the
    // tracks. Track index 2 has a bone only when the skeleton has three bones.
    const auto thirdTrackBone = [&]
    {
        auto* clip = dynamic_cast<MDL::PostureClip*>(Add("Walk", "walk.anm"));
        return clip ? clip->Definition->Tracks[2].first : Symbol("no clip");
    };
    EXPECT_EQ(Symbol(), thirdTrackBone()) << "the first geometry's skeleton has two bones";
    auto* unnamed = new MDL::Geometry;
    unnamed->Skeleton = MakeSkeleton({-1, 0, 1});
    // The geometry with the empty name is chosen over body, even though body was registered first.
    definition->Geometry[Symbol()] = unnamed;
    EXPECT_EQ(Symbol("b2"), thirdTrackBone()) << "the unnamed geometry's";
    // Replaces the whole map with one geometry that has no skeleton.
    definition->Geometry = {{Symbol("a"), new MDL::Geometry}};
    EXPECT_EQ(Symbol(), thirdTrackBone()) << "the first geometry has no skeleton: the tracks keep no name";
}

TEST_F(ModelAnimations, UnreadableAnimationFilesAreMissingAndReported)
{
    WriteBytes("walk.anm", AnimFile({true}));
    MDL::AbstractClip* first = Add("Walk", "walk.anm");
    ASSERT_NE(nullptr, first);
    // Captures errors only from here on, so the successful Add above is not counted.
    ZephTest::LogCapture log(SYS::Error);
    EXPECT_EQ(first, Add("Walk", "missing.anm")) << "the clip read before stays";
    EXPECT_EQ(nullptr, Add("Run", "missing.anm"));
    // One error line for each failed Add.
    ASSERT_EQ(2u, log.lines.size());
    EXPECT_NE(std::string::npos, log.lines[0].find("Cannot load anim file missing.anm"));
}

/*
 * Checks how a Model built from a ModelDef takes its default geometry, shading and clip, and falls
 * back to them when a name is unknown. It also covers copying materials and finding bones and
 * chained hot points by name, as well as blending, re-entering and resetting clips through the
 * animation player. Further tests attach models that share the holder's skeleton, carry the
 * bounding volume into world space and run posture modifiers. TwoLooks builds the shared
 * definition and deletes it when destroyed. TextureShift builds one whose looping UV shift clip
 * writes an offset constant into SG1's material, and it cleans up the shader-constant dictionary
 * singleton. The last test fires a triggered visual effect on a hot point.
 */
#include "FakeEffects.h"
#include "ModelBuilder.h"
#include "display/ShaderConstants.h"
#include "math/CLN/AABox.h"
#include "model/ClipDescriptors.h"
#include "model/BlendingClips.h"
#include "model/Model.h"
#include "model/ShaderConstantsModifier.h"
#include "model/TriggerClip.h"

#include <gtest/gtest.h>

namespace
{
using ZephTest::DefinitionBuilder;
using ZephTest::ProbeClip;

SPM::V3d WorldPosition(SPM::TNode& node)
{
    return node.GetWorldMatrix().pos;
}

// Two geometries over a three-bone chain, two shadings, three clips and two hot points.
struct TwoLooks
{
    TwoLooks()
    {
        DefinitionBuilder builder;
        chain = builder.AddGeometry("chain", {-1, 0, 1}, {true, false});
        builder.AddGeometry("plain", {}, {false});
        builder.AddShading("dark", 1.0f, {"SG0", "SG1"});
        builder.AddShading("light", 2.0f, {"SG0"});
        // walk lasts one second and run two, as the ratio check below relies on.
        walk = builder.AddClip("walk", new ProbeClip(1.0f, 100));
        run = builder.AddClip("run", new ProbeClip(2.0f, 100));
        run->Base = 10.0f;
        builder.AddHotPoint("hand", "b2", {0, 0, 1});
        // ring hangs from the hand hot point rather than from a bone, so hot points can chain.
        builder.AddHotPoint("ring", "hand", {0, 1, 0});
        // Defaults of the definition: chain geometry, light shading, walk clip.
        definition = builder.Finish("chain", "light", "walk");
    }
    // Tests declare their Model after TwoLooks, so by the language's reverse order of destruction
    // the model goes before the definition.
    ~TwoLooks() { delete definition; }

    MDL::ModelDef* definition;
    // Kept to compare against what the model picks, and to adjust clips before Finish.
    MDL::Geometry* chain;
    ProbeClip* walk;
    ProbeClip* run;
};

TEST(Model, TakesTheDefinitionsDefaultsAndFallsBackByName)
{
    TwoLooks looks;
    MDL::Model model(looks.definition);
    EXPECT_EQ(model.GetBody().Geometry, looks.chain);
    EXPECT_EQ(model.GetBody().Posture.GetBoneCount(), 3u);
    EXPECT_EQ(model.GetShading().Key, SYS::Symbol("light"));
    EXPECT_EQ(model.GetCurrentClipName(), SYS::Symbol("walk"));
    ASSERT_EQ(model.GetAnimationPlayer().GetRecords().size(), 1u);
    // The player's clip differs from the definition's walk pointer, so each model plays its own
    // copy.
    EXPECT_NE(model.GetAnimationPlayer().GetRecords().back().Clip, looks.walk) << "models play clones";

    // An unknown or empty geometry name falls back to the default chain, and switching geometry
    // keeps the three-bone skeleton.
    const struct
    {
        const char* geometry;
        const char* expected;
    } geometries[] = {{"plain", "plain"}, {"missing", "chain"}, {"", "chain"}};
    for (const auto& c : geometries)
    {
        model.SetGeometry(SYS::Symbol(c.geometry));
        EXPECT_EQ(model.GetBody().Geometry->Key, SYS::Symbol(c.expected)) << c.geometry;
    }
    EXPECT_EQ(model.GetBody().Posture.GetBoneCount(), 3u);

    model.SetShading(SYS::Symbol("dark"));
    ASSERT_EQ(model.GetShading().Materials.size(), 2u);
    EXPECT_EQ(ZephTest::ConstantTag(model.GetShading().Materials[SYS::Symbol("SG1")]), 1.0f);
    // Constant 7 is changed on the model's SG1 only; the definition's tag must stay 1.0, which
    // shows SetShading copied the materials.
    model.GetShading().Materials[SYS::Symbol("SG1")].GetConstants().SetConstant(7, {9, 9, 9, 9});
    EXPECT_EQ(ZephTest::ConstantTag(looks.definition->Shading[SYS::Symbol("dark")]->Materials[SYS::Symbol("SG1")]),
              1.0f)
        << "the model's materials are copies";
    // An unknown shading name falls back to the default light, not to the dark shading set last.
    model.SetShading(SYS::Symbol("missing"));
    EXPECT_EQ(model.GetShading().Key, SYS::Symbol("light")) << "the default shading";
}

TEST(Model, WithoutGeometryOrShadingNothingChanges)
{
    DefinitionBuilder builder;
    MDL::ModelDef* empty = builder.Finish();
    MDL::Model model(empty);
    // With an empty definition the model has no geometry and no volume; updating and rendering
    // must still run.
    EXPECT_EQ(model.GetBody().Geometry, nullptr);
    EXPECT_EQ(model.GetBoundingVolume(), nullptr);
    model.SetShading(SYS::Symbol("any"));
    EXPECT_TRUE(model.GetShading().Materials.empty());
    EXPECT_TRUE(model.GetAnimationPlayer().GetRecords().empty()) << "a definition without clips plays none";
    model.UpdateAnimation(0.5f);
    model.Render();
    delete empty;
}

TEST(Model, FindsNodesByNameAndHangsHotPointsBelowThem)
{
    TwoLooks looks;
    MDL::Model model(looks.definition);
    SPM::TNode& root = model.GetRootNode();
    EXPECT_EQ(model.GetNode(MDL::Model::RootName()), &root);
    EXPECT_EQ(model.GetNode(SYS::Symbol("b1")), &model.GetBody().Posture.GetBone(1));
    EXPECT_EQ(model.GetNode(SYS::Symbol("nobody")), nullptr);
    SPM::TNode* hand = model.GetNode(SYS::Symbol("hand"));
    SPM::TNode* ring = model.GetNode(SYS::Symbol("ring"));
    ASSERT_NE(hand, nullptr);
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(hand->GetParent(), &model.GetBody().Posture.GetBone(2)) << "a hot point on a bone";
    EXPECT_EQ(ring->GetParent(), hand) << "a hot point on a hot point";

    // The walk clip puts bone i at (time, i, 0) from its parent: b2 sits at (3t, 3, 0).
    model.SetMatrix(SPM::Mtx4(SPM::Mtx3::GetIdentity(), {100, 0, 0}));
    // Walk puts b2 at (0.75, 3, 0) at t=0.25. The hand adds (0, 0, 1) and ring (0, 1, 0), giving
    // (0.75, 4, 1). The (100, 0, 0) placement does not appear, because the update resets the
    // root's local translation, as checked below.
    model.SetAnimationTime(0.25f);
    const SPM::V3d expected(0.75f, 3.0f + 1.0f, 1.0f);
    const SPM::V3d actual = WorldPosition(*ring);
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
    EXPECT_EQ(root.GetLocalMatrix().pos, SPM::V3d(0, 0, 0))
        << "an animation update replaces the placement by the pivot displacement";
}

TEST(Model, SameDescriptorNameOnlyUpdatesTheRunningClipsWeights)
{
    TwoLooks looks;
    MDL::Model model(looks.definition);
    MDL::BlendDescriptor mix(SYS::Symbol("mix"));
    mix.Entries = {{SYS::Symbol("walk"), 0.5f}, {SYS::Symbol("run"), 1.0f}};
    // The mix descriptor creates a BlendingClip bound to the model's three-bone posture.
    model.SetAnimation(mix);
    auto* clip = dynamic_cast<MDL::BlendingClip*>(model.GetAnimationPlayer().GetNewest()->Clip);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->GetPosture()->Keys.size(), 3u) << "bound to the model's skeleton";

    mix.Entries[0].second = 0.25f;
    // Resending a descriptor with the same name only changes walk's weight to 0.25: the clip is
    // the same and the record count stays at two.
    model.SetAnimation(mix);
    EXPECT_EQ(model.GetAnimationPlayer().GetNewest()->Clip, clip) << "no new clip";
    EXPECT_EQ(model.GetAnimationPlayer().GetRecords().size(), 2u);
    EXPECT_EQ(clip->Children[0].second, 0.25f);
}

TEST(Model, ANameStillBlendingOutReentersThroughThePlayer)
{
    TwoLooks looks;
    MDL::Model model(looks.definition);
    // Walk runs for 0.01 before run starts, then two more updates advance the cross-fade while
    // walk is still blending out.
    model.UpdateAnimation(0.01f);
    model.SetAnimationByName(SYS::Symbol("run"));
    model.UpdateAnimation(0.01f);
    model.UpdateAnimation(0.03f);
    ASSERT_EQ(model.GetAnimationPlayer().GetRecords().size(), 2u);
    // Switching back to walk reuses its record in the player: still two records, walk last with
    // the weight it had left, 0.7.
    model.SetAnimationByName(SYS::Symbol("walk"));
    const auto& records = model.GetAnimationPlayer().GetRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records.front().Name, SYS::Symbol("run"));
    EXPECT_EQ(records.back().Name, SYS::Symbol("walk"));
    EXPECT_NEAR(records.back().Percent, 0.7f, 1e-4f) << "walk re-enters at the weight it still had";
    EXPECT_EQ(model.GetCurrentClipName(), SYS::Symbol("walk"));
}

TEST(Model, AnimationTimeRatioAndReset)
{
    TwoLooks looks;
    MDL::Model model(looks.definition);
    model.SetAnimationByName(SYS::Symbol("run"));
    // The ratio is scaled by the newest clip's duration: 0.5 of run's 2 seconds gives time 1.0.
    model.SetAnimationRatio(0.5f);
    EXPECT_EQ(model.GetAnimationPlayer().Time, 1.0f) << "half of run's two seconds";

    auto* playing = static_cast<ProbeClip*>(model.GetAnimationPlayer().GetNewest()->Clip);
    // ResetAnimation(false) removes every record without restarting the default: the clip is
    // stopped once, its evaluation time goes back to kLowestTime, and no clip name remains.
    model.ResetAnimation(false);
    EXPECT_TRUE(model.GetAnimationPlayer().GetRecords().empty());
    EXPECT_EQ(model.GetCurrentClipName(), SYS::Symbol());
    EXPECT_EQ(playing->Stops, 1);
    EXPECT_EQ(playing->LastEvaluatedTime, MDL::AbstractClip::kLowestTime);
    model.SetAnimationRatio(1.0f);
    EXPECT_EQ(model.GetAnimationPlayer().Time, 0.0f) << "no record: duration 0";

    // ResetAnimation(true) restarts the definition's default, walk, as the single record.
    model.ResetAnimation(true);
    EXPECT_EQ(model.GetCurrentClipName(), SYS::Symbol("walk"));
    EXPECT_EQ(model.GetAnimationPlayer().GetRecords().size(), 1u);
}

TEST(Model, AnAttachedModelSharingTheSkeletonGetsItsAnimationBackOnlyWhenDetached)
{
    TwoLooks looks;
    MDL::Model holder(looks.definition);
    MDL::Model sword(looks.definition);
    // Sharing parents the sword's root to the holder's hand node and turns off the sword's own
    // animation. The sword's posture then follows the holder's, so its skinning bone 1 is the
    // holder's bone 1.
    ASSERT_TRUE(holder.AttachModel(sword, SYS::Symbol("hand"), true));
    EXPECT_EQ(sword.GetRootNode().GetParent(), holder.GetNode(SYS::Symbol("hand")));
    EXPECT_FALSE(sword.Animated);
    EXPECT_EQ(sword.GetBody().Posture.Source, &holder.GetBody().Posture);
    EXPECT_EQ(&sword.GetBody().GetSkinningBone(1), &holder.GetBody().Posture.GetBone(1));

    // An unknown node still attaches, under the holder's root, and attaching without sharing turns
    // the sword's animation back on.
    ASSERT_TRUE(holder.AttachModel(sword, SYS::Symbol("nowhere"), false)) << "attaching again moves it";
    EXPECT_EQ(sword.GetRootNode().GetParent(), &holder.GetRootNode());
    EXPECT_TRUE(sword.Animated);

    holder.AttachModel(sword, SYS::Symbol("b1"), true);
    EXPECT_TRUE(holder.DetachModel(sword, SYS::Symbol("b1")));
    // A second detach from the same node finds nothing and returns false.
    EXPECT_FALSE(holder.DetachModel(sword, SYS::Symbol("b1"))) << "no longer attached";
    EXPECT_TRUE(sword.Animated);
    EXPECT_EQ(sword.GetBody().Posture.Source, nullptr);
    EXPECT_EQ(sword.GetRootNode().GetParent(), nullptr);

    holder.AttachModel(sword, SYS::Symbol("hand"), true);
    // DetachAllModels unparents each attached model but leaves Animated false on a model attached
    // with sharing.
    holder.DetachAllModels();
    EXPECT_TRUE(holder.GetAttachedModels().empty());
    EXPECT_EQ(sword.GetRootNode().GetParent(), nullptr);
    EXPECT_FALSE(sword.Animated) << "DetachAllModels keeps the flags";
}

TEST(Model, AModelSharingAGoneHoldersSkeletonAnimatesItselfAgain)
{
    TwoLooks looks;
    auto holder = std::make_unique<MDL::Model>(looks.definition);
    MDL::Model sword(looks.definition);
    holder->AttachModel(sword, SYS::Symbol("hand"), true);
    // Destroying the holder undoes the sharing: the sword has no posture source and no parent,
    // animates again, and skins from its own bones.
    holder.reset();
    EXPECT_EQ(sword.GetBody().Posture.Source, nullptr);
    EXPECT_TRUE(sword.Animated);
    EXPECT_EQ(sword.GetRootNode().GetParent(), nullptr);
    EXPECT_EQ(&sword.GetBody().GetSkinningBone(0), &sword.GetBody().Posture.GetBone(0));
}

TEST(Model, AModelNotAnimatedKeepsItsPosture)
{
    TwoLooks looks;
    MDL::Model model(looks.definition);
    model.SetAnimationTime(0.5f);
    const SPM::V3d before = model.GetBody().Posture.GetBone(1).GetLocalMatrix().pos;
    // At t=0.5 walk puts b1 at (0.5, 1, 0) relative to b0.
    EXPECT_EQ(before, SPM::V3d(0.5f, 1, 0));
    model.Animated = false;
    // With Animated false, a new time leaves the posture as it was.
    model.SetAnimationTime(0.75f);
    EXPECT_EQ(model.GetBody().Posture.GetBone(1).GetLocalMatrix().pos, before);
}

TEST(Model, ModelSpaceBlendingPlacesBonesFromTheRoot)
{
    TwoLooks looks;
    MDL::Model model(looks.definition);
    model.SetModelSpaceBlending(true);
    EXPECT_TRUE(model.GetModelSpaceBlending());
    model.ResetAnimation(true);
    model.SetMatrix(SPM::Mtx4(SPM::Mtx3::GetIdentity(), {100, 0, 0}));
    // b2's keys composed from the root give (3 × 0.5, 0 + 1 + 2, 0) = (1.5, 3, 0), plus the (100,
    // 0, 0) placement, giving x = 101.5.
    model.SetAnimationTime(0.5f);
    MDL::Bone& last = model.GetBody().Posture.GetBone(2);
    EXPECT_TRUE(last.IgnoresParent());
    // The chain's keys composed from the root put b2 at (1.5, 3, 0) in model space, under the
    // root's placement as the update found it; the bone no longer follows its parents.
    EXPECT_EQ(last.GetLocalMatrix().pos, SPM::V3d(101.5f, 3, 0));
    EXPECT_EQ(WorldPosition(last), SPM::V3d(101.5f, 3, 0));
}

TEST(Model, BoundingVolumeFollowsTheWorldMatrix)
{
    TwoLooks looks;
    MDL::Model model(looks.definition);
    // An identity rotation with translation (5, 0, 2) moves the geometry's box (-1, -1, -1)–(1, 1,
    // 1) to (4, -1, 1)–(6, 1, 3). The model's volume is a separate copy, and the geometry's own
    // box stays put.
    model.SetMatrix(SPM::Mtx4(SPM::Mtx3::GetIdentity(), {5, 0, 2}));
    CLN::Volume_ABC* volume = model.GetBoundingVolume();
    ASSERT_NE(volume, nullptr);
    SPM::V3d low, high;
    volume->GetBounds(low, high);
    EXPECT_EQ(low, SPM::V3d(4, -1, 1));
    EXPECT_EQ(high, SPM::V3d(6, 1, 3));
    SPM::V3d sourceLow, sourceHigh;
    looks.chain->BV->GetBounds(sourceLow, sourceHigh);
    EXPECT_EQ(sourceLow, SPM::V3d(-1, -1, -1)) << "the geometry's volume stays";
}

// Records the bones it was handed and where they were.
class RecordingModifier : public MDL::PostureModifier
{
public:
    // Stores the argument pointer and each bone's local translation at the moment it is called, to
    // show which posture the model handed over.
    void Apply(const void* argument, MDL::SkelPosture& posture) override
    {
        arguments.push_back(argument);
        for (size_t i = 0; i < posture.GetBoneCount(); ++i)
            locals.push_back(posture.GetBone(i).GetLocalMatrix().pos);
    }
    std::vector<const void*> arguments;
    std::vector<SPM::V3d> locals;
};

TEST(Model, PostureModifiersSeeBonesInWorldSpace)
{
    TwoLooks looks;
    MDL::Model model(looks.definition);
    model.SetAnimationTime(0.5f);
    RecordingModifier first, second;
    model.AddPostureModifier(&first);
    model.AddPostureModifier(&second);
    const int argument = 3;
    // Modifiers run in the order they were added, each with the same argument pointer.
    model.ApplyPostureModifiers(&argument);
    ASSERT_EQ(first.locals.size(), 3u);
    // Bones come to the modifiers with world positions as their locals: at t=0.5 b2's local is its
    // world position, (1.5, 3, 0). Afterwards b2 ignores its parent but keeps that world position.
    EXPECT_EQ(first.locals[2], SPM::V3d(1.5f, 3, 0)) << "b2's world position";
    EXPECT_EQ(second.arguments, std::vector<const void*>{&argument});
    EXPECT_TRUE(model.GetBody().Posture.GetBone(2).IgnoresParent());
    EXPECT_EQ(WorldPosition(model.GetBody().Posture.GetBone(2)), SPM::V3d(1.5f, 3, 0));
}

class TextureShift : public ::testing::Test
{
protected:
    TextureShift()
    {
        // Registers the offset constant in a dictionary created on demand and reads back its
        // index. Each Instance() call is then matched by a Release, so tests begin without a
        // dictionary.
        DPY_ShaderConstantDictionary::Instance().GetIndex(MDL::UVShiftClip::kOffsetConstant);
        offsetIndex = DPY_ShaderConstantDictionary::Instance().FindIndex(MDL::UVShiftClip::kOffsetConstant);
        DPY_ShaderConstantDictionary::Release();
        DPY_ShaderConstantDictionary::Release();
        shift = builder.AddClip("shift", new MDL::UVShiftClip);
        shift->AssociatedMesh = SYS::Symbol("SG1");
        shift->AddKey(0.25f, 0.5f, 0.0f);
        // The expectations read these keys as offset (0.25, 0.5) at time 0 and (0.75, 1) at time
        // 1.
        shift->AddKey(0.75f, 1.0f, 1.0f);
        shift->Loop = true;
        builder.AddGeometry("chain", {-1}, {false, false});
        builder.AddShading("dark", 1.0f, {"SG0", "SG1"});
        definition = builder.Finish("chain", "dark", "shift");
    }
    ~TextureShift() override
    {
        // Released until none remains, which covers dictionaries the tests create themselves.
        while (DPY_ShaderConstantDictionary::InstancePointer())
            DPY_ShaderConstantDictionary::Release();
        delete definition;
    }

    // The offset constant of a material, or nothing.
    static std::array<float, 4> Offset(const MDL::Material& material, int32_t index)
    {
        for (const auto& entry : material.FindConstants()->Constants())
            if (entry.index == uint32_t(index))
                return entry.value;
        return {-1, -1, -1, -1};
    }

    DefinitionBuilder builder;
    MDL::UVShiftClip* shift;
    MDL::ModelDef* definition;
    int32_t offsetIndex = -1;
};

TEST_F(TextureShift, MovesItsMaterialsOffsetInStepsAndResetsItWhenStopped)
{
    // The constant is registered before the model exists, so the clip cloned into the model gets a
    // non-negative index.
    DPY_ShaderConstantDictionary::Instance().GetIndex(MDL::UVShiftClip::kOffsetConstant);
    MDL::Model model(definition);
    auto* playing = static_cast<MDL::UVShiftClip*>(model.GetAnimationPlayer().GetNewest()->Clip);
    const int32_t index = playing->GetConstantIndex();
    ASSERT_GE(index, 0);
    MDL::Material& material = model.GetShading().Materials[SYS::Symbol("SG1")];

    const struct
    {
        float time;
        std::array<float, 4> offset;
    } steps[] = {{0.0f, {0.25f, 0.5f, 0, 0}}, {0.5f, {0.25f, 0.5f, 0, 0}}, {1.25f, {0.25f, 0.5f, 0, 0}}};
    for (const auto& step : steps)
    {
        model.SetAnimationTime(step.time);
        EXPECT_EQ(Offset(material, index), step.offset) << "time " << step.time << ": a step track";
    }
    playing->Track.InterpolationType = 1;
    model.SetAnimationTime(1.5f);
    // Linear at 1.5, looped to 0.5, lands midway between the keys: (0.25 + 0.75) / 2 = 0.5 and
    // (0.5 + 1) / 2 = 0.75.
    EXPECT_EQ(Offset(material, index), (std::array<float, 4>{0.5f, 0.75f, 0, 0})) << "linear, wrapped to 0.5";
    EXPECT_EQ(ZephTest::ConstantTag(model.GetShading().Materials[SYS::Symbol("SG0")]), 1.0f) << "SG0 untouched";

    model.ResetAnimation(false);
    // Stopping through ResetAnimation writes zeros into the offset.
    EXPECT_EQ(Offset(material, index), (std::array<float, 4>{0, 0, 0, 0})) << "stopping resets the offset";
}

TEST_F(TextureShift, WithoutTheConstantOrTheMaterialItStillWrites)
{
    MDL::Model model(definition);
    auto* playing = static_cast<MDL::UVShiftClip*>(model.GetAnimationPlayer().GetNewest()->Clip);
    EXPECT_EQ(playing->GetConstantIndex(), -1) << "no dictionary";
    // Without a dictionary the index is -1, and with an unknown mesh name SG7 the clip writes into
    // the shading's first material at index -1.
    playing->AssociatedMesh = SYS::Symbol("SG7");
    model.SetAnimationTime(0.0f);
    MDL::Material& first = model.GetShading().Materials.begin()->second;
    EXPECT_EQ(Offset(first, -1), (std::array<float, 4>{0.25f, 0.5f, 0, 0})) << "the first material, index -1";

    auto* deleted = static_cast<MDL::UVShiftClip*>(playing->Clone());
    // A clone attached to the same model writes the offset again at time 0, and deleting the clone
    // zeros the offset.
    deleted->Attach(&model);
    deleted->CurrentTime = 0.0f;
    deleted->Evaluate();
    delete deleted;
    EXPECT_EQ(Offset(first, -1), (std::array<float, 4>{0, 0, 0, 0})) << "deleting resets the offset";

    MDL::UVShiftClip unattached;
    // A clip attached to no model is evaluated and stopped with nothing to write to.
    unattached.AddKey(1, 1, 0);
    unattached.CurrentTime = 0.0f;
    unattached.Evaluate();
    unattached.Stop();
}

TEST(ModelTriggers, AttachedTriggersPlayOnTheModelsHotPointsUntilTheModelIsGone)
{
    ZephTest::FakeEffects effects;
    effects.Define("smoke");
    DefinitionBuilder builder;
    builder.AddGeometry("chain", {-1, 0, 1}, {true});
    builder.AddHotPoint("hand", "b2", {0, 0, 1});
    // The visual-effect trigger plays smoke on the hand hot point after 0.5, and a plain trigger
    // follows after 1 in the looping puff clip.
    auto* trigger = new MDL::TriggerVisualEffectElt;
    ASSERT_TRUE(trigger->Init("smoke", "hand"));
    trigger->Delay = 0.5f;
    auto* clip = builder.AddClip("puff", new MDL::TriggerClip);
    clip->AddTrigger(trigger);
    clip->Loop = true;
    clip->AddTrigger(new MDL::TriggerElt);
    clip->Triggers.back()->Delay = 1.0f;
    MDL::ModelDef* definition = builder.Finish("chain", "", "puff");

    auto model = std::make_unique<MDL::Model>(definition);
    auto* playing = static_cast<MDL::TriggerClip*>(model->GetAnimationPlayer().GetNewest()->Clip);
    model->UpdateAnimation(0.25f);
    // By the second update the 0.5 delay has passed, so exactly one smoke element plays, parented
    // to the model's hand node, and the effect player holds it.
    model->UpdateAnimation(0.5f);
    ASSERT_EQ(effects.elements.size(), 1u);
    EXPECT_EQ(effects.elements.begin()->second.Parent, model->GetNode(SYS::Symbol("hand")));
    EXPECT_EQ(model->GetEffectPlayer().GetPlaying().size(), 1u);

    // Destroying the model has its effect player release the element.
    model.reset();
    EXPECT_TRUE(effects.elements.begin()->second.Released) << "the effect player released it";
    playing->CurrentTime = 1.75f;
    // Evaluating the clip taken earlier at 1.75 must add no element now that the model is gone.
    playing->Evaluate();
    EXPECT_EQ(effects.elements.size(), 1u) << "firing after the player is gone does nothing";
    delete definition;
}
} // namespace

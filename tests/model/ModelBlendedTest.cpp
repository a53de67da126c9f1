/*
 * Checks ModelBlended over sources built by Source, each a two-bone skinned model whose clip and
 * shading carry its own base value. Blend builds a ModelBlendedDef from the sources in order and
 * creates a model from it, so the first source acts as the base. The tests cover how weights start
 * and are balanced, which resources the blended model copies or shares, and how posture and
 * animation calls combine or forward to the sources. Blend's destructor drops the model and the
 * blended definition; the sources, declared first, are destroyed after them.
 */
#include "ModelBuilder.h"
#include "model/ModelBlended.h"

#include <gtest/gtest.h>

namespace
{
using ZephTest::DefinitionBuilder;
using ZephTest::ProbeClip;

// A source model: a two-bone chain playing a clip that puts bone i at (base + t, i, 0).
struct Source
{
    explicit Source(float base)
    {
        DefinitionBuilder builder;
        // Parents {-1, 0} chain b1 under b0, and the single true makes SG0 a skinned sub-geometry.
        builder.AddGeometry("Default", {-1, 0}, {true});
        builder.AddShading("skin", base, {"SG0"});
        // Base is set on the returned clip so each source's bone x is offset by its own base
        // value.
        builder.AddClip("idle", new ProbeClip(2.0f, 100))->Base = base;
        // crown hangs one unit above b1; the blended model must still resolve it through GetNode.
        builder.AddHotPoint("crown", "b1", {0, 1, 0});
        definition = builder.Finish("Default", "skin", "idle");
        model = std::make_unique<MDL::Model>(definition);
    }
    ~Source()
    {
        // The model is released before the definition it was built from.
        model.reset();
        delete definition;
    }
    MDL::ModelDef* definition;
    std::unique_ptr<MDL::Model> model;
};

struct Blend
{
    explicit Blend(const std::vector<float>& bases)
    {
        for (const float base : bases)
            sources.push_back(std::make_unique<Source>(base));
        definition = MDL::ModelBlendedDef::Create();
        for (auto& source : sources)
            definition->AddModel(source->model.get());
        model.reset(definition->CreateModel());
    }
    ~Blend()
    {
        model.reset();
        delete definition;
    }
    std::vector<std::unique_ptr<Source>> sources;
    MDL::ModelBlendedDef* definition;
    std::unique_ptr<MDL::ModelBlended> model;
};

TEST(ModelBlended, BalancedWeightMakesRoomForWeightOneAndNormalises)
{
    Blend blend({0, 10, 20});
    EXPECT_EQ(blend.model->GetWeights(), (std::vector<float>{1, 0, 0}));
    // Index 3 is past the three sources, so SetWeight refuses it.
    EXPECT_FALSE(blend.model->SetWeight(3, 1.0f));
    ASSERT_TRUE(blend.model->SetBalancedWeight(0.3f));
    // Weight 0.85 on the first source and 0.3 on the second, divided by their sum 1.15, give about
    // 0.739 and 0.261, with the third left at 0.
    const std::vector<float> expected = {0.85f / 1.15f, 0.3f / 1.15f, 0.0f};
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(blend.model->GetWeights()[i], expected[i], 1e-6f) << "weight " << i;
    EXPECT_TRUE(blend.definition->IsDirty());

    Blend single({0});
    EXPECT_FALSE(single.model->SetBalancedWeight(0.5f)) << "no weight 1";
}

TEST(ModelBlended, TakesTheFirstSourcesResourcesAndOwnsItsClips)
{
    Blend blend({1, 2});
    MDL::ModelBlended& model = *blend.model;
    model.UpdateAnimation(0.0f);
    EXPECT_EQ(model.GetDefinition(), blend.definition);
    EXPECT_EQ(model.GetBody().Geometry, blend.definition->GetBlendedGeometry());
    EXPECT_NE(blend.definition->GetBlendedGeometry(), blend.sources[0]->definition->Geometry.begin()->second);
    EXPECT_EQ(model.GetBody().Posture.GetBoneCount(), 2u) << "a copy of the base's skeleton";
    // The tag 1.0 is the shading base of the first source, Blend({1, 2}), which shows the shading
    // is taken from the base.
    EXPECT_EQ(ZephTest::ConstantTag(model.GetShading().Materials[SYS::Symbol("SG0")]), 1.0f);
    EXPECT_NE(model.GetNode(SYS::Symbol("crown")), nullptr);
    const MDL::AbstractClip* own = blend.definition->Animation.at(SYS::Symbol("idle"));
    EXPECT_NE(own, blend.sources[0]->definition->Animation.at(SYS::Symbol("idle"))) << "a clone it deletes";
    // Unlike the body, entry 1 keeps pointing at the second source's own geometry.
    EXPECT_EQ(blend.definition->GetEntries()[1].Geometry, blend.sources[1]->definition->Geometry.begin()->second);
}

TEST(ModelBlended, PostureIsTheWeightedMixOfTheSources)
{
    Blend blend({0, 10});
    MDL::ModelBlended& model = *blend.model;
    const struct
    {
        float second;
        float x;
    } cases[] = {{0.0f, 0.5f}, {0.5f, 5.5f}, {1.0f, 10.5f}};
    for (const auto& c : cases)
    {
        model.SetWeight(0, 1.0f - c.second);
        model.SetWeight(1, c.second);
        model.SetAnimationTime(0.5f);
        const SPM::V3d bone1 = model.GetBody().Posture.GetBone(1).GetLocalMatrix().pos;
        EXPECT_NEAR(bone1.x, c.x, 1e-5f) << "second weight " << c.second;
        EXPECT_NEAR(bone1.y, 1.0f, 1e-5f) << "second weight " << c.second;
    }
    // Weights were last left at {0, 1}, and a quarter of a two-second clip is 0.5 s, so bone 0
    // lands at 10 + 0.5.
    model.SetAnimationRatio(0.25f);
    EXPECT_NEAR(model.GetBody().Posture.GetBone(0).GetLocalMatrix().pos.x, 10.5f, 1e-5f)
        << "each source at a quarter of its own two seconds";

    model.ResetAnimation(false);
    EXPECT_TRUE(blend.sources[1]->model->GetAnimationPlayer().GetRecords().empty()) << "forwarded";
}
} // namespace

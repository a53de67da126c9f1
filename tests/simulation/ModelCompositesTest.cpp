// Unions, add-ons and models with physics over model library models made in memory: what each
// forwards, chooses and owns.
#include "PHY/PhysicsFixture.h"
#include "model/HotPoints.h"
#include "model/ModelTestSupport.h"
#include "simulation/elements/Element.inl"
#include "simulation/models/ModelDefs.inl"
#include "support/KeywordedElement.h"
#include "support/TestTraits.h"

#include <gtest/gtest.h>

namespace
{
using Traits = SimTest::TestTraits;

// A model library model named name with a hot point Crown at that height above its root.
MDL::Model* CrownedModel(const std::string& name, float crownHeight)
{
    // The single hot point hangs from no bone ("none") and sits at the root's origin raised by
    // crownHeight, so add-ons on Crown land at that height; AttachHotPoints runs after the model
    // is made, and the add-on test reads the height back, 2 for Tall and 0.5 for Small.
    auto* definition = new MDL::ModelDef;
    definition->Key = SYS::Symbol(name);
    definition->HotPoints = new MDL::HotPoints;
    MDL::BoneDef crown;
    crown.Name = SYS::Symbol("Crown");
    crown.AttachTo = SYS::Symbol("none");
    crown.Matrix.pos = SPM::V3d(0.0f, crownHeight, 0.0f);
    definition->HotPoints->hotPoints.push_back(crown);
    auto* model = new MDL::Model(definition);
    model->AttachHotPoints();
    return model;
}

// An element model showing one such model, with no keyword alternatives.
LSD::AbstractModel<Traits>* Leaf(const std::string& name, float crownHeight = 1.0f)
{
    // Each element model gets a raw pointer to its definition, so the definitions are kept in a
    // function-level static that lives until the program exits; every call appends one, and back()
    // is the one just made.
    static std::vector<std::unique_ptr<LSD::ModelDef<Traits>>> definitions;
    definitions.push_back(std::make_unique<LSD::ModelDef<Traits>>(name));
    return new LSD::Model<Traits>(definitions.back().get(), CrownedModel(name, crownHeight));
}

// The translation of the root node's world matrix, which is where an add-on ends up once it is
// hung on a hot point.
SPM::V3d WorldPosition(LSD::AbstractModel<Traits>& model)
{
    return model.GetMDLModel()->GetRootNode().GetWorldMatrix().pos;
}
} // namespace

TEST(ModelUnionTest, KeywordsChooseTheMostSpecificAlternativeAndNormalOtherwise)
{
    LSD::ModelUnion<Traits> union_;
    LSD::AbstractModel<Traits>* normal = Leaf("Normal");
    LSD::AbstractModel<Traits>* normalSad = Leaf("NormalSad");
    union_.AddAlternative("Normal", normal);
    union_.AddAlternative("NormalSad", normalSad);
    // The default is the fallback when no alternative's keywords match, as the {"Walk"} step
    // shows.
    union_.SetDefault(normal);
    // Before ApplyKeywords has run, no alternative is chosen, so the union has no model to forward
    // to.
    EXPECT_FALSE(union_.IsValid()) << "nothing chosen before the first keywords";
    EXPECT_EQ(union_.GetMDLModel(), nullptr);

    SimTest::KeywordedElement element;
    // Each step gives the element's keywords, the alternative expected to be shown, and whether
    // ApplyKeywords reports a change. Trace: Normal+Sad picks NormalSad, which matches two
    // keywords, over Normal (true). Adding Tall still picks NormalSad (false). Normal alone falls
    // back to Normal (true). Walk matches nothing, so the default Normal stays (false).
    const struct
    {
        std::initializer_list<const char*> keywords;
        LSD::AbstractModel<Traits>* chosen;
        bool changed;
    } steps[] = {{{"Normal", "Sad"}, normalSad, true},
                 {{"Normal", "Sad", "Tall"}, normalSad, false},
                 {{"Normal"}, normal, true},
                 {{"Walk"}, normal, false}};
    for (const auto& step : steps)
    {
        element.SetKeywords(step.keywords);
        EXPECT_EQ(union_.ApplyKeywords(element), step.changed);
        EXPECT_EQ(union_.GetDelegate(), step.chosen);
        EXPECT_EQ(union_.GetMDLModel(), step.chosen->GetMDLModel());
        EXPECT_TRUE(union_.IsValid());
        // Whichever alternative is shown, the union is its parent.
        EXPECT_EQ(step.chosen->GetParent(), &union_);
    }
    element.SetKeywords({"Normal", "Sad"});
    union_.ApplyKeywords(element);
    // Even while NormalSad is shown, the picking volume is Normal's.
    EXPECT_EQ(union_.GetPickingVolume(), normal->GetPickingVolume()) << "picking keeps to Normal";
    // A lookup by the shown alternative's name returns the union itself; an alternative that is
    // not shown is not found.
    EXPECT_EQ(union_.FindModelByName("NormalSad"), &union_) << "the union answers for what it shows";
    EXPECT_EQ(union_.FindModelByName("Normal"), nullptr);
}

TEST(ModelUnionTest, WithoutNormalNothingMatchingShowsNothing)
{
    LSD::ModelUnion<Traits> union_;
    union_.AddAlternative("WalkFast", Leaf("WalkFast"));
    LSD::AbstractModel<Traits>* later = Leaf("FastWalk");
    union_.AddAlternative("FastWalk", later);
    SimTest::KeywordedElement element;
    element.SetKeywords({"Walk", "Fast"});
    union_.ApplyKeywords(element);
    // WalkFast and FastWalk both match Walk and Fast, so order within a name does not count, and
    // the tie goes to the one added last.
    EXPECT_EQ(union_.GetDelegate(), later) << "equal keywords: the later one replaces the first";
    element.SetKeywords({"Sit"});
    // The choice changed from FastWalk to nothing, so the call reports true.
    EXPECT_TRUE(union_.ApplyKeywords(element));
    EXPECT_EQ(union_.GetDelegate(), nullptr);
    EXPECT_FALSE(union_.IsValid());
    // With no delegate, each query gives an empty answer: no picking volume, zero duration, an
    // empty clip name and the identity matrix.
    EXPECT_EQ(union_.GetPickingVolume(), nullptr);
    EXPECT_EQ(union_.GetAnimDuration(), 0.0f);
    EXPECT_EQ(union_.GetCurrentClipName(), "");
    EXPECT_FALSE(union_.GetMatrix() != SPM::Mtx4::GetIdentity()) << "the identity without a model";
    // The replaced alternative is still owned: deleted once with the union (ASan watches).
}

TEST(ModelAddonsTest, AddonsFollowAUnionSwitchToTheNewHotPoints)
{
    auto* union_ = new LSD::ModelUnion<Traits>;
    LSD::AbstractModel<Traits>* tall = Leaf("Tall", 2.0f);
    LSD::AbstractModel<Traits>* small = Leaf("Small", 0.5f);
    union_->AddAlternative("Normal", tall);
    union_->AddAlternative("Small", small);
    union_->SetDefault(tall);
    LSD::ModelWithAddons<Traits> holder;
    // The second argument hides the main model only if a model exists when SetMainModel runs; here
    // the union has chosen nothing yet, which is why Tall stays visible below.
    holder.SetMainModel(union_, false);
    LSD::AbstractModel<Traits>* hat = Leaf("Hat");
    // The add-on is hung on the Crown hot point of whatever the main model currently shows, and
    // the holder becomes the hat's parent.
    holder.AddAddon(new LSD::ModelAddon<Traits>("Crown", hat));
    EXPECT_EQ(hat->GetParent(), &holder);

    LSD::Transform transform;
    // The transform places both at (10, 0, 5). The holder and the union are each attached, so the
    // hat's world position is the transform plus the crown height.
    transform.node.SetLocalMatrix(SPM::Mtx4(SPM::Mtx3::GetIdentity(), SPM::V3d(10.0f, 0.0f, 5.0f)));
    holder.AttachTo(&transform);
    union_->AttachTo(&transform);
    SimTest::KeywordedElement element;
    element.SetKeywords({"Normal"});
    EXPECT_TRUE(holder.ApplyKeywords(element));
    EXPECT_EQ(WorldPosition(*hat), SPM::V3d(10.0f, 2.0f, 5.0f)) << "on the tall crown";
    EXPECT_TRUE(tall->GetMDLModel()->Visible) << "the visible flag is set once, at building, on what existed";

    element.SetKeywords({"Small"});
    EXPECT_TRUE(holder.ApplyKeywords(element));
    // Switching to Small moves the hat within the same ApplyKeywords: (10, 0 + 0.5, 5). Tall is
    // left with no attached models.
    EXPECT_EQ(WorldPosition(*hat), SPM::V3d(10.0f, 0.5f, 5.0f)) << "moved to the small crown in the same step";
    EXPECT_TRUE(tall->GetMDLModel()->GetAttachedModels().empty());
    // Name lookups search the add-ons, not the main model.
    EXPECT_EQ(holder.FindModelByName("Hat"), hat);
    EXPECT_EQ(holder.FindModelByName("Small"), nullptr) << "never the main model";
}

TEST(ModelAddonsTest, RanksOrderTheAddonsAndElementAddonsAreFoundByName)
{
    LSD::ModelWithAddons<Traits> holder;
    holder.SetMainModel(Leaf("Body"), false);
    EXPECT_FALSE(holder.GetMDLModel()->Visible) << "mainModelVisible false hides the body";
    auto* second = new LSD::ModelAddon<Traits>("Crown", Leaf("Feather"));
    second->rank = 2;
    auto* first = new LSD::ModelAddon<Traits>("Crown", Leaf("Hat"));
    first->rank = 1;
    auto* bag = new LSD::ElementAddon<Traits>("Crown", "Bag");
    auto* empty = new LSD::ModelAddon<Traits>("Crown", nullptr);
    for (LSD::AbstractAddon<Traits>* addon : std::vector<LSD::AbstractAddon<Traits>*>{second, first, bag, empty})
        holder.AddAddon(addon);
    // They were added as second, first, bag, empty. The result puts the two add-ons whose rank was
    // left unset first, in the order they were added, then rank 1, then rank 2.
    EXPECT_EQ(holder.GetAddons(), (std::vector<LSD::AbstractAddon<Traits>*>{bag, empty, first, second}));
    EXPECT_EQ(holder.FindAddon("Bag"), bag);
    EXPECT_EQ(holder.FindAddon("Other"), nullptr);
    // No add-on here has physics, so the mass is zero.
    EXPECT_EQ(holder.GetMass(), 0.0f);

    // Nested: the add-on of the main model's own add-ons is found through the main model.
    auto* inner = new LSD::ModelWithAddons<Traits>;
    inner->SetMainModel(Leaf("Inner"), true);
    auto* pocket = new LSD::ElementAddon<Traits>("Crown", "Pocket");
    inner->AddAddon(pocket);
    LSD::ModelWithAddons<Traits> outer;
    outer.SetMainModel(inner, true);
    outer.AddAddon(new LSD::ElementAddon<Traits>("Crown", "Pocket"));
    // Both inner and outer hold an add-on named Pocket, and the inner one is returned, so the main
    // model's add-ons are searched before the holder's own.
    EXPECT_EQ(outer.FindAddon("Pocket"), pocket);
}

namespace
{
// The fixture only brings in the physics setup. It adds no members.
class ModelPhysicsTest : public PhyTest::PhysicsTest
{
};
} // namespace

TEST_F(ModelPhysicsTest, MassesAddAndTheOuterGeomComesFirst)
{
    // Two box definitions of different size. Each CreateElement below gives an element whose mass
    // and "box" geom the assertions compare.
    PHY::ElementDef* small = PhyTest::BoxElementDef(1.0f);
    PHY::ElementDef* large = PhyTest::BoxElementDef(2.0f);
    auto* inner = new LSD::ModelWithPhysic<Traits>(nullptr, Leaf("Inner"), small->CreateElement());
    auto* union_ = new LSD::ModelUnion<Traits>;
    union_->AddAlternative("Normal", inner);
    union_->SetDefault(inner);
    PHY::Element* outerElement = large->CreateElement();
    LSD::ModelWithPhysic<Traits> outer(nullptr, union_, outerElement);
    SimTest::KeywordedElement element;
    // No keywords: the union falls back to its default, the inner model with physics.
    element.SetKeywords({});
    union_->ApplyKeywords(element);
    EXPECT_TRUE(union_->HasPhysic()) << "a chosen alternative with physics raises the union's flag";
    // The outer wrapper adds its own element's mass to the mass of the physics it wraps.
    EXPECT_FLOAT_EQ(outer.GetMass(), inner->GetPhysicElement()->GetMass() + outerElement->GetMass());
    // The outer element's geom is found before the nested one of the same name; asked directly,
    // the union answers from its chosen alternative.
    EXPECT_EQ(outer.FindGeom("box"), outerElement->FindGeom("box"));
    EXPECT_EQ(union_->FindGeom("box"), inner->GetPhysicElement()->FindGeom("box"));

    const SPM::Mtx4 placed(SPM::Mtx3::GetIdentity(), SPM::V3d(1.0f, 2.0f, 3.0f));
    // An absolute placement is passed down, so the nested element gets the same position.
    outer.SetPhysicMatrix(placed, false);
    EXPECT_EQ(outer.GetPhysicMatrix().pos, placed.pos);
    EXPECT_EQ(inner->GetPhysicMatrix().pos, placed.pos) << "nested: every element takes the value";
    // Relative: in the inner model's frame, which the model's matrix places at (0, 0, 4).
    inner->SetMatrix(SPM::Mtx4(SPM::Mtx3::GetIdentity(), SPM::V3d(0.0f, 0.0f, 4.0f)));
    // Relative to the inner model's frame: (1, 2, 3) + (0, 0, 4) = (1, 2, 7).
    outer.SetPhysicMatrix(placed, true);
    EXPECT_EQ(outer.GetPhysicMatrix().pos, SPM::V3d(1.0f, 2.0f, 7.0f));
    // Relative again: (1, 0, 0) + (0, 0, 4) = (1, 0, 4), and the new position replaces the earlier
    // one.
    outer.SetPhysicPos(SPM::V3d(1.0f, 0.0f, 0.0f), true);
    EXPECT_EQ(outer.GetPhysicMatrix().pos, SPM::V3d(1.0f, 0.0f, 4.0f));
}

// An element shown through the model library's interface and in the element display: its own
// model, animated and placed through the element, followed by keywords, forgotten when the
// element goes.
#include "simulation/models/ElementDisplay.inl"

#include "core/LUA/LiveObjects.h"
#include "core/XML/Platform.h"
#include "model/HotPoints.h"
#include "simulation/control/GlobalLua.h"
#include "simulation/models/ModelDefs.inl"
#include "simulation/models/ModelElement.inl"
#include "support/LuaStateFixture.h"
#include "support/TestModel.h"
#include "support/TestTraits.h"

#include <gtest/gtest.h>

namespace
{
using SimTest::TestTraits;
using ShownElement = LSD::Element<TestTraits>;

// Elements made here publish their tables to the global Lua state, which SetUp points at this
// fixture's state and TearDown clears, so it never points there after the test.
class ElementDisplayTest : public ZephTest::LuaStateFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(XML::Initialize());
        LSD::SetGlobalLuaState(state_);
        // Elements are made through the level, which needs the definitions registry.
        level_.definitions = &manager_;
    }
    void TearDown() override { LSD::SetGlobalLuaState(nullptr); }

    // Every element is of the single definition Statue, whatever its own name, and shares
    // modelDef_. CreateLuaObject puts its table in the globals under the element's name, as the
    // Statue global read by ScriptsBindLiveElementsOnly shows.
    ShownElement* Make(const std::string& name)
    {
        auto* definition = manager_.GetOrCreateObjectDef(SYS::Symbol("Statue"));
        definition->SetModelDef(&modelDef_);
        ShownElement* element = definition->CreateElement(name, level_);
        element->CreateLuaObject(state_->GetGlobals());
        return element;
    }
    // Valid only for elements whose model came from a test model definition, as Make's do.
    static SimTest::TestModel& ModelOf(ShownElement& element)
    {
        return static_cast<SimTest::TestModel&>(*element.GetModel());
    }

    LSD::EltDefManager<TestTraits> manager_{*state_};
    // Every model made from it has half size 1, 1, 1.
    SimTest::TestModelDef modelDef_{SPM::V3d(1, 1, 1)};
    LSD::Level<TestTraits> level_;
};
} // namespace

TEST_F(ElementDisplayTest, TheModelElementAnimatesAndMovesTheElementItself)
{
    std::unique_ptr<ShownElement> element(Make("Statue"));
    auto& adapter = LSD::ModelElement<TestTraits>::Of(*element);
    // Of hands back the same adapter on later calls for the same element.
    EXPECT_EQ(&LSD::ModelElement<TestTraits>::Of(*element), &adapter) << "one adapter per element";
    // The adapter is listed among live objects under the Model_ABC tag and that interface's
    // address, so the cast matters for the lookup.
    EXPECT_TRUE(LUA::LiveObjects::Contains(static_cast<MDL::Model_ABC*>(&adapter), LUA::TypeTagOf<MDL::Model_ABC>()));

    SimTest::TestModel& model = ModelOf(*element);
    // Cleared so only the three calls below are recorded.
    model.calls.clear();
    adapter.SetAnimationTime(0.5f);
    adapter.SetAnimationTime(0.5f);
    adapter.UpdateAnimation(-1.0f);
    EXPECT_EQ(model.calls, (std::vector<std::string>{"ApplyKeywords", "AdvanceAnimation 500", "ApplyKeywords",
                                                     "AdvanceAnimation 500", "ApplyKeywords", "AdvanceAnimation 0"}))
        << "each call an elapsed time, not scaled by AnimSpeed; a negative one advances nothing";

    // An identity rotation placed at 4, 5, 6.
    const SPM::Mtx4 placed(SPM::Mtx3::GetIdentity(), SPM::V3d(4, 5, 6));
    adapter.SetMatrix(placed);
    EXPECT_EQ(element->GetPosition(), SPM::V3d(4, 5, 6)) << "the element itself moves";
    EXPECT_EQ(adapter.GetMatrix().pos, SPM::V3d(4, 5, 6));
    EXPECT_EQ(adapter.GetWorldMatrix().pos, SPM::V3d(4, 5, 6));
    // The bounding volume comes straight from the element's own model.
    EXPECT_EQ(adapter.GetBoundingVolume(), model.GetBoundingVolume());

    // The address is kept only for comparison after the element is gone; it is not dereferenced.
    const void* address = static_cast<MDL::Model_ABC*>(&adapter);
    element.reset();
    EXPECT_FALSE(LUA::LiveObjects::Contains(address, LUA::TypeTagOf<MDL::Model_ABC>()))
        << "deleted with its element: a script can no longer hand it over";
}

TEST_F(ElementDisplayTest, TheDisplayShowsTheElementsModelWithoutOwningIt)
{
    std::unique_ptr<ShownElement> element(Make("Statue"));
    SimTest::TestModel& model = ModelOf(*element);
    LSD::ElementDisplay<TestTraits> display;
    // An angle set before binding is applied to the model when the element is bound: 90 degrees
    // turns the at row to x of about 1.
    display.SetAngle(90.0f);
    display.SetElement(element.get());
    EXPECT_EQ(display.Model, element->GetModel());
    EXPECT_FALSE(display.OwnsModel);
    EXPECT_EQ(display.GetElement(), element.get());
    EXPECT_NEAR(model.GetMatrix().rot.at.x, 1.0f, 1e-5f) << "the display's rotation";

    model.calls.clear();
    // With a zero step, the call should still record one ApplyKeywords.
    display.AnimateSelf(0.0f);
    EXPECT_EQ(std::count(model.calls.begin(), model.calls.end(), "ApplyKeywords"), 1)
        << "keywords applied once a frame, whether or not the level updates the element";

    // Unbinding clears the display's model and element but leaves the model with the element.
    display.ResetElement();
    EXPECT_EQ(display.Model, nullptr);
    EXPECT_EQ(display.GetElement(), nullptr);
    EXPECT_EQ(element->GetModel(), &model) << "never deleted by the display";

    display.SetElement(element.get());
    SimTest::TestModel other(SPM::V3d(1, 1, 1), true);
    // Giving the display a model of its own unbinds the element.
    display.SetModel(&other);
    EXPECT_EQ(display.GetElement(), nullptr) << "another model unbinds the element";
    model.calls.clear();
    // The element's model is no longer touched by the display's animation.
    display.AnimateSelf(0.0f);
    EXPECT_TRUE(model.calls.empty());
    display.SetElement(nullptr);
    EXPECT_EQ(display.Model, nullptr) << "nil is ResetElement";
}

// The display finds out about the deletion by itself: both its model and its element are null.
// Animating and rendering afterwards then have nothing to work on.
TEST_F(ElementDisplayTest, AnElementDestroyedWhileShownLeavesNothingToDraw)
{
    LSD::ElementDisplay<TestTraits> display;
    ShownElement* element = Make("Statue");
    display.SetElement(element);
    delete element;
    EXPECT_EQ(display.Model, nullptr);
    EXPECT_EQ(display.GetElement(), nullptr);
    display.AnimateSelf(0.1f);
    display.RenderContent();
}

TEST_F(ElementDisplayTest, ScriptsBindLiveElementsOnly)
{
    LuaPlus::LuaObject table;
    table.AssignNewTable(state_);
    auto* display = new LSD::ElementDisplay<TestTraits>;
    // The table is published as a GUI::Widget and given the display's Lua methods before scripts
    // call them through the global display.
    LUA::PublishObject<GUI::Widget>(table, display);
    display->RegisterLuaMethods(table);
    state_->GetGlobals().SetObject("display", table);
    ShownElement* element = Make("Statue");
    // Statue is the global table Make created for the element.
    EXPECT_EQ(ZephTest::RunLua(state_, "display:SetElement(Statue)"), "");
    EXPECT_EQ(display->GetElement(), element);
    EXPECT_EQ(ZephTest::RunLua(state_, "display:SetElement(nil)"), "");
    EXPECT_EQ(display->GetElement(), nullptr);
    EXPECT_EQ(ZephTest::RunLua(state_, "display:SetElement(Statue) display:ResetElement()"), "");
    EXPECT_EQ(display->GetElement(), nullptr);
    // Once the element is deleted, its table no longer counts as an element.
    delete element;
    EXPECT_NE(ZephTest::RunLua(state_, "display:SetElement(Statue)").find("bad argument"), std::string::npos)
        << "a destroyed element";
    // A plain table is refused the same way.
    EXPECT_NE(ZephTest::RunLua(state_, "display:SetElement({})").find("bad argument"), std::string::npos);
    // The display was made with new for this test, so the test deletes it.
    delete display;
}

namespace
{
// Model definitions over model library models made in memory, with a hot point Crown 2 above the
// root; the holder's carries an element add-on "Bag" there.
MDL::Model* BindCrownedModel()
{
    // A definition whose only content is the hot point list with the single Crown entry.
    auto* definition = new MDL::ModelDef;
    definition->HotPoints = new MDL::HotPoints;
    MDL::BoneDef crown;
    crown.Name = SYS::Symbol("Crown");
    crown.AttachTo = SYS::Symbol("none");
    // The crown sits 2 units up on y; with the porter at x = 10, a bound bag ends up at 10, 2, 0.
    crown.Matrix.pos = SPM::V3d(0.0f, 2.0f, 0.0f);
    definition->HotPoints->hotPoints.push_back(crown);
    auto* model = new MDL::Model(definition);
    // Called after the list is filled, so Crown exists on the model when binding looks for it.
    model->AttachHotPoints();
    return model;
}

// With withBag, CreateModel returns a holder whose main model is the crowned leaf and whose one
// add-on, Bag, sits at Crown; without it, the bare leaf.
class BindModelDef : public LSD::BaseModelDef<TestTraits>
{
public:
    explicit BindModelDef(bool withBag) : withBag_(withBag) {}
    LSD::AbstractModel<TestTraits>* CreateModel() override
    {
        auto* leaf = new LSD::Model<TestTraits>(&leafDefinition_, BindCrownedModel());
        if (!withBag_)
            return leaf;
        auto* holder = new LSD::ModelWithAddons<TestTraits>;
        holder->SetMainModel(leaf, true);
        holder->AddAddon(new LSD::ElementAddon<TestTraits>("Crown", "Bag"));
        return holder;
    }

private:
    // Shared as the element-side definition of every leaf this object creates.
    LSD::ModelDef<TestTraits> leafDefinition_{"Leaf"};
    bool withBag_;
};
} // namespace

TEST_F(ElementDisplayTest, ElementsBindToAnElementAddonAndLetGo)
{
    // Both model definitions are declared before porter, so they are destroyed after it.
    BindModelDef holderDef(true), bagDef(false);
    auto* porterDef = manager_.GetOrCreateObjectDef(SYS::Symbol("Porter"));
    porterDef->SetModelDef(&holderDef);
    auto* bagType = manager_.GetOrCreateObjectDef(SYS::Symbol("Sack"));
    bagType->SetModelDef(&bagDef);
    std::unique_ptr<ShownElement> porter(porterDef->CreateElement("Porter", level_));
    porter->SetPosition(SPM::V3d(10.0f, 0.0f, 0.0f));
    ShownElement* bag = bagType->CreateElement("Bag", level_);
    bag->SetPosition(SPM::V3d(3.0f, 3.0f, 3.0f));

    // Binding needs an add-on of that name on the carrier's model.
    EXPECT_FALSE(LSD::BindTo(*bag, *porter, "Other")) << "no such add-on";
    EXPECT_FALSE(LSD::UnbindFrom(*bag, *porter, "Bag")) << "not bound";
    ASSERT_TRUE(LSD::BindTo(*bag, *porter, "Bag"));
    EXPECT_EQ(bag->GetBoundElement(), porter.get());
    // While bound, the bag's own position is zero; where it shows comes from the porter's hot
    // point.
    EXPECT_EQ(bag->GetPosition(), SPM::V3d::GetZero());
    MDL::Model& bagModel = *bag->GetModel()->GetMDLModel();
    // Porter at x = 10 plus Crown 2 up gives 10, 2, 0.
    EXPECT_EQ(bagModel.GetRootNode().GetWorldMatrix().pos, SPM::V3d(10.0f, 2.0f, 0.0f)) << "at the porter's crown";
    EXPECT_FALSE(LSD::BindTo(*bag, *porter, "Bag")) << "bound already";

    ASSERT_TRUE(LSD::UnbindFrom(*bag, *porter, "Bag"));
    EXPECT_EQ(bag->GetBoundElement(), nullptr);
    // On unbinding, the bag keeps the world position it was carried at as its own position.
    EXPECT_EQ(bag->GetPosition(), SPM::V3d(10.0f, 2.0f, 0.0f)) << "left where it was carried";
    // Unbinding also detaches the bag's model from the porter's model.
    EXPECT_TRUE(porter->GetModel()->GetMDLModel()->GetAttachedModels().empty());

    // Destroyed while carried: the porter's model lets it go first.
    ASSERT_TRUE(LSD::BindTo(*bag, *porter, "Bag"));
    // The bag is deleted while bound; the porter's side is left with nothing attached.
    delete bag;
    EXPECT_TRUE(porter->GetModel()->GetMDLModel()->GetAttachedModels().empty());
    // The add-on itself stays, but it no longer holds a model.
    EXPECT_EQ(porter->GetModel()->FindAddon("Bag")->GetModel(), nullptr);
}

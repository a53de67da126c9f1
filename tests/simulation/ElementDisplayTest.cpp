// An element shown through the model library's interface and in the element display: its own
// model, animated and placed through the element, followed by keywords, forgotten when the
// element goes.
#include "simulation/models/ElementDisplay.inl"

#include "core/LUA/LiveObjects.h"
#include "core/XML/Platform.h"
#include "simulation/control/GlobalLua.h"
#include "simulation/models/ModelElement.inl"
#include "support/LuaStateFixture.h"
#include "support/TestModel.h"
#include "support/TestTraits.h"

#include <gtest/gtest.h>

namespace
{
using SimTest::TestTraits;
using ShownElement = LSD::Element<TestTraits>;

class ElementDisplayTest : public ZephTest::LuaStateFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(XML::Initialize());
        LSD::SetGlobalLuaState(state_);
        level_.definitions = &manager_;
    }
    void TearDown() override { LSD::SetGlobalLuaState(nullptr); }

    ShownElement* Make(const std::string& name)
    {
        auto* definition = manager_.GetOrCreateObjectDef(SYS::Symbol("Statue"));
        definition->SetModelDef(&modelDef_);
        ShownElement* element = definition->CreateElement(name, level_);
        element->CreateLuaObject(state_->GetGlobals());
        return element;
    }
    static SimTest::TestModel& ModelOf(ShownElement& element)
    {
        return static_cast<SimTest::TestModel&>(*element.GetModel());
    }

    LSD::EltDefManager<TestTraits> manager_{*state_};
    SimTest::TestModelDef modelDef_{SPM::V3d(1, 1, 1)};
    LSD::Level<TestTraits> level_;
};
} // namespace

TEST_F(ElementDisplayTest, TheModelElementAnimatesAndMovesTheElementItself)
{
    std::unique_ptr<ShownElement> element(Make("Statue"));
    auto& adapter = LSD::ModelElement<TestTraits>::Of(*element);
    EXPECT_EQ(&LSD::ModelElement<TestTraits>::Of(*element), &adapter) << "one adapter per element";
    EXPECT_TRUE(LUA::LiveObjects::Contains(static_cast<MDL::Model_ABC*>(&adapter), LUA::TypeTagOf<MDL::Model_ABC>()));

    SimTest::TestModel& model = ModelOf(*element);
    model.calls.clear();
    adapter.SetAnimationTime(0.5f);
    adapter.SetAnimationTime(0.5f);
    adapter.UpdateAnimation(-1.0f);
    EXPECT_EQ(model.calls, (std::vector<std::string>{"ApplyKeywords", "AdvanceAnimation 500", "ApplyKeywords",
                                                     "AdvanceAnimation 500", "ApplyKeywords", "AdvanceAnimation 0"}))
        << "each call an elapsed time, not scaled by AnimSpeed; a negative one advances nothing";

    const SPM::Mtx4 placed(SPM::Mtx3::GetIdentity(), SPM::V3d(4, 5, 6));
    adapter.SetMatrix(placed);
    EXPECT_EQ(element->GetPosition(), SPM::V3d(4, 5, 6)) << "the element itself moves";
    EXPECT_EQ(adapter.GetMatrix().pos, SPM::V3d(4, 5, 6));
    EXPECT_EQ(adapter.GetWorldMatrix().pos, SPM::V3d(4, 5, 6));
    EXPECT_EQ(adapter.GetBoundingVolume(), model.GetBoundingVolume());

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
    display.SetAngle(90.0f);
    display.SetElement(element.get());
    EXPECT_EQ(display.Model, element->GetModel());
    EXPECT_FALSE(display.OwnsModel);
    EXPECT_EQ(display.GetElement(), element.get());
    EXPECT_NEAR(model.GetMatrix().rot.at.x, 1.0f, 1e-5f) << "the display's rotation";

    model.calls.clear();
    display.AnimateSelf(0.0f);
    EXPECT_EQ(std::count(model.calls.begin(), model.calls.end(), "ApplyKeywords"), 1)
        << "keywords applied once a frame, whether or not the level updates the element";

    display.ResetElement();
    EXPECT_EQ(display.Model, nullptr);
    EXPECT_EQ(display.GetElement(), nullptr);
    EXPECT_EQ(element->GetModel(), &model) << "never deleted by the display";

    display.SetElement(element.get());
    SimTest::TestModel other(SPM::V3d(1, 1, 1), true);
    display.SetModel(&other);
    EXPECT_EQ(display.GetElement(), nullptr) << "another model unbinds the element";
    model.calls.clear();
    display.AnimateSelf(0.0f);
    EXPECT_TRUE(model.calls.empty());
    display.SetElement(nullptr);
    EXPECT_EQ(display.Model, nullptr) << "nil is ResetElement";
}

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
    LUA::PublishObject<GUI::Widget>(table, display);
    display->RegisterLuaMethods(table);
    state_->GetGlobals().SetObject("display", table);
    ShownElement* element = Make("Statue");
    EXPECT_EQ(ZephTest::RunLua(state_, "display:SetElement(Statue)"), "");
    EXPECT_EQ(display->GetElement(), element);
    EXPECT_EQ(ZephTest::RunLua(state_, "display:SetElement(nil)"), "");
    EXPECT_EQ(display->GetElement(), nullptr);
    EXPECT_EQ(ZephTest::RunLua(state_, "display:SetElement(Statue) display:ResetElement()"), "");
    EXPECT_EQ(display->GetElement(), nullptr);
    delete element;
    EXPECT_NE(ZephTest::RunLua(state_, "display:SetElement(Statue)").find("bad argument"), std::string::npos)
        << "a destroyed element";
    EXPECT_NE(ZephTest::RunLua(state_, "display:SetElement({})").find("bad argument"), std::string::npos);
    delete display;
}

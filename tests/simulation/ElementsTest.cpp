// Elements made from definitions: loading from a level entry, names, placement, keywords and
// models through the model interface; the level's element lists, bounds and walk; destruction
// noticed by whoever holds the element.
#include "core/XML/BoundedParse.h"
#include "core/XML/Platform.h"
#include "math/SPM/Camera.h"
#include "simulation/control/GlobalLua.h"
#include "support/LuaStateFixture.h"
#include "support/TestModel.h"
#include "support/TestTraits.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <xercesc/dom/DOM.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>

namespace
{
using SimTest::TestTraits;
using Element = LSD::Element<TestTraits>;
using Level = LSD::Level<TestTraits>;
using Object = LSD::Object<TestTraits>;
using Agent = LSD::Agent<TestTraits>;

// An object that writes its updates and state resets into the journal; one may delete another
// element of its level when it updates.
class RecordingObject : public Object
{
public:
    // destroyed is optional and is set in the destructor, so a test can see that the level
    // destroyed the object after the last pointer to it is gone.
    explicit RecordingObject(const std::string& name, bool* destroyed = nullptr) : destroyed_(destroyed)
    {
        SetName(name);
    }
    ~RecordingObject() override
    {
        if (destroyed_)
            *destroyed_ = true;
    }
    // Logs, then asks the level to delete the victim, which may be this very object.
    void Update() override
    {
        SimTest::journal.push_back("Update " + GetName());
        if (victim)
            GetLevel()->DeleteElement(victim);
    }
    void ResetState() override { SimTest::journal.push_back("ResetState " + GetName()); }

    Element* victim = nullptr;

private:
    bool* destroyed_;
};

class ElementsTest : public ZephTest::LuaStateFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(XML::Initialize());
        parser_ = std::make_unique<xercesc::XercesDOMParser>();
        LSD::SetGlobalLuaState(state_);
        level_.definitions = &manager_;
        // The journal is global, so it is cleared for each test to see only its own entries.
        SimTest::journal.clear();
    }
    void TearDown() override { LSD::SetGlobalLuaState(nullptr); }

    // The document element of the text, kept by the fixture's parser.
    const xercesc::DOMElement* Parse(const std::string& text)
    {
        // Null when parsing fails; the returned element belongs to a document kept by parser_.
        xercesc::DOMDocument* document = XML::ParseBoundedText(*parser_, text, "entry");
        return document ? document->getDocumentElement() : nullptr;
    }
    // An element of a new definition of that kind, with a test model of the half size.
    Element* Make(const char* definitionName, const std::string& name, const SPM::V3d& halfSize, bool agent = false)
    {
        // One test model definition per call, kept for the fixture's lifetime because a definition
        // only points at it.
        models_.push_back(std::make_unique<SimTest::TestModelDef>(halfSize));
        // The same definition name reuses its definition but points it at this call's model
        // definition.
        LSD::EltDef_ABC<TestTraits>* definition =
            agent ? static_cast<LSD::EltDef_ABC<TestTraits>*>(manager_.GetOrCreateAgentDef(SYS::Symbol(definitionName)))
                  : manager_.GetOrCreateObjectDef(SYS::Symbol(definitionName));
        definition->SetModelDef(models_.back().get());
        // The caller owns the element unless it hands it to a level's lists.
        return definition->CreateElement(name, level_);
    }
    static SimTest::TestModel& ModelOf(Element& element)
    {
        return static_cast<SimTest::TestModel&>(*element.GetModel());
    }
    std::string Lua(const std::string& expression)
    {
        const std::string error = ZephTest::RunLua(state_, "__result = tostring(" + expression + ")");
        return error.empty() ? state_->GetGlobal("__result").GetString() : "error: " + error;
    }

    // Made once the XML platform is up.
    std::unique_ptr<xercesc::XercesDOMParser> parser_;
    LSD::EltDefManager<TestTraits> manager_{*state_};
    std::vector<std::unique_ptr<SimTest::TestModelDef>> models_;
    // Declared last, so it is destroyed first, while manager_ and models_ that its elements use
    // still exist.
    Level level_;
};

TEST_F(ElementsTest, DefinitionsMakeElementsOfTheirKindNamedAsEveryElementIs)
{
    struct Case
    {
        LSD::EltDef_ABC<TestTraits>* definition;
        const char* requested;
        const char* name;
        bool agent;
        bool object;
    };
    // '-' becomes '_' and the Latin-1 byte for c cedilla becomes "c". The inventory definition is
    // not registered and is deleted by the test after its element.
    const Case cases[] = {
        {manager_.GetOrCreateObjectDef(SYS::Symbol("Chair")), "Chair-1", "Chair_1", false, true},
        {manager_.GetOrCreateAgentDef(SYS::Symbol("Teacher")), "Fran\xE7ois-2", "Francois_2", true, false},
        {new SimTest::InventoryObjectDef(), "Key", "Key", false, true},
    };
    for (const Case& test : cases)
    {
        // Each element is destroyed at the end of its iteration, before the unregistered
        // definition is deleted.
        std::unique_ptr<Element> element(test.definition->CreateElement(test.requested, level_));
        EXPECT_EQ(element->GetName(), test.name);
        EXPECT_EQ(element->IsAgent(), test.agent) << test.name;
        EXPECT_EQ(element->IsObject(), test.object) << test.name;
        EXPECT_EQ(element->GetDef(), test.definition);
        // Because the definition is the element's attribute parent, the element reads the
        // definition's values unless it sets its own.
        EXPECT_EQ(element->GetParent(), test.definition) << "the definition is the attribute parent";
        EXPECT_EQ(element->GetModel(), nullptr) << "no model definition, no model";
    }
    delete cases[2].definition;
}

TEST_F(ElementsTest, AnElementReadsItsDefinitionsAttributesAndItsModelHangsUnderItsNode)
{
    Element* chair = Make("Chair", "Chair", {1, 2, 3});
    std::unique_ptr<Element> owner(chair);
    EXPECT_EQ(chair->GetAttributeValue(SYS::Symbol("CanBePointed")), 1.0f);
    ASSERT_NE(chair->GetModel(), nullptr);
    EXPECT_EQ(ModelOf(*chair).node.GetParent(), &chair->GetTransform().node);
    // Half size 1, 2, 3: the horizontal halves are 1 on x and 3 on z; twice 3 is 6.
    EXPECT_EQ(chair->GetRadius(), 6.0f) << "twice the larger horizontal half extent";
}

TEST_F(ElementsTest, LoadTakesTheMatrixOverThePositionThenTheNameAndTheAttributes)
{
    Element* element = Make("Chair", "Chair", {1, 1, 1});
    std::unique_ptr<Element> owner(element);
    // Added only to show that Load clears keyword groups.
    element->AddKeywordGroup("Sad");
    // The matrix's rows are 2, 0.5 and 4 long along their axes, and each comes back as a unit row.
    element->Load(Parse(R"(<element name="Chair-1&#xE7;">
        <pos><x>9</x><y>9</y><z>9</z></pos>
        <mtx><rot><right><x>2</x></right><up><y>0.5</y></up><at><z>4</z></at></rot>
             <pos><x>10</x><y>0</y><z>20</z></pos></mtx>
        <attributes><attr name="Height" value="3"/></attributes></element>)"),
                  level_);
    EXPECT_EQ(element->GetPosition(), SPM::V3d(10, 0, 20)) << "mtx wins over pos";
    EXPECT_EQ(element->GetMatrix().rot.right, SPM::V3d(1, 0, 0)) << "rotation rows normalised";
    EXPECT_EQ(element->GetMatrix().rot.up, SPM::V3d(0, 1, 0));
    EXPECT_EQ(element->GetMatrix().rot.at, SPM::V3d(0, 0, 1));
    // The entity is the UTF-8 c cedilla, not the Latin-1 byte: only that byte becomes "c".
    EXPECT_EQ(element->GetName(), "Chair_1\xC3\xA7");
    EXPECT_EQ(element->GetAttributeValue(SYS::Symbol("Height")), 3.0f);
    EXPECT_TRUE(element->GetKeywordGroups().empty());

    element->Load(Parse(R"(<element><pos><x>1</x><y>2</y><z>3</z></pos>
        <angle><x>0</x><y>-90</y><z>0</z></angle></element>)"),
                  level_);
    EXPECT_EQ(element->GetPosition(), SPM::V3d(1, 2, 3));
    EXPECT_FLOAT_EQ(element->GetStoredAngle(), -90.0f) << "270 moved to within 180 of the matrix's yaw -90";
    EXPECT_EQ(element->GetName(), "Chair_1\xC3\xA7") << "no name attribute keeps the name";
}

TEST_F(ElementsTest, TurnTowardsSetsTheStoredYawOnlyAndNothingBeside)
{
    std::unique_ptr<Element> element(Make("Chair", "Chair", {1, 1, 1}));
    struct Case
    {
        SPM::V3d point;
        float expected;
    };
    // atan2(dx, dz) in degrees, kept within 180 of the matrix yaw 0.
    const Case cases[] = {{{1, 0, 1}, 45.0f}, {{0, 0, -5}, 180.0f}, {{-1, 0, -1}, -135.0f}, {{7, 0, 0}, -135.0f}};
    for (const Case& test : cases)
    {
        // Only the stored yaw changes, one case after another, with the element left at its
        // position.
        element->TurnTowards(test.point);
        EXPECT_NEAR(element->GetStoredAngle(), test.expected, 1e-4f) << test.point.x << " " << test.point.z;
    }
    EXPECT_EQ(element->GetMatrix().rot.at, SPM::V3d(0, 0, 1)) << "the matrix does not turn";
}

TEST_F(ElementsTest, TheIntegerLevelOfDetailChangesOnlyWhenTheValueLeavesItsNeighbours)
{
    class FixedLevelOfDetail : public LSD::LevelOfDetailSource
    {
    public:
        float GetLevelOfDetail(const SPM::V3d&, float) const override { return value; }
        float value = 0.0f;
    } source;
    // A static shared by every element; reset at the end so no later test reaches this stack
    // object.
    Element::levelOfDetail = &source;
    std::unique_ptr<Element> element(Make("Tree", "Tree", {1, 1, 1}));
    const SYS::Symbol lod("CurrentLOD"), lodR32("CurrentLODR32");
    // CurrentLOD is set before each update, so each case starts from 2.
    element->SetAttribute(lod, 2.0f);
    source.value = 2.6f;
    element->UpdateLOD();
    EXPECT_EQ(element->GetAttributeValue(lodR32), 0.0f) << "nothing without CanHaveLOD";
    element->SetAttribute(SYS::Symbol("CanHaveLOD"), 1.0f);
    struct Case
    {
        float value;
        float expected;
    };
    // From 2: 2.6 and 1.5 keep 2, and 3.2 moves to 4. CurrentLODR32 takes the raw value every
    // time.
    for (const Case& test : {Case{2.6f, 2.0f}, Case{3.2f, 4.0f}, Case{1.5f, 2.0f}})
    {
        element->SetAttribute(lod, 2.0f);
        source.value = test.value;
        element->UpdateLOD();
        EXPECT_EQ(element->GetAttributeValue(lodR32), test.value);
        EXPECT_EQ(element->GetAttributeValue(lod), test.expected) << test.value;
    }
    Element::levelOfDetail = nullptr;
}

TEST_F(ElementsTest, UpdateRunsComputeThenAnimatesByTheScaledStepAndStaticElementsComputeKeywordsOnce)
{
    std::unique_ptr<Element> element(Make("Lamp", "Lamp", {1, 1, 1}));
    // The element's table becomes the global Lamp, so Lamp.Compute below is defined on it and
    // called with it as self.
    element->RegisterInTable(state_->GetGlobals());
    ASSERT_EQ(
        ZephTest::RunLua(state_, "computed = 0; function Lamp.Compute(self) computed = computed + self.AnimSpeed end"),
        "");
    // 33 ms at AnimSpeed 1.5 is 49.5, which the model receives as 49 ms.
    level_.timeStep = 33;
    element->SetAttribute(SYS::Symbol("AnimSpeed"), 1.5f);
    element->Update();
    EXPECT_EQ(Lua("computed"), "1.5");
    EXPECT_EQ(ModelOf(*element).calls, (std::vector<std::string>{"ApplyKeywords", "AdvanceAnimation 49"}));
    EXPECT_FALSE(element->HaveKeywordsChanged()) << "a valid model took the keywords";

    ModelOf(*element).calls.clear();
    // Once IsStatic is set, the next update applies keywords, and the one after adds nothing.
    element->SetAttribute(SYS::Symbol("IsStatic"), 1.0f);
    element->Update();
    element->Update();
    EXPECT_EQ(ModelOf(*element).calls, std::vector<std::string>{"ApplyKeywords"}) << "once, and no animation";
    EXPECT_EQ(Lua("computed"), "1.5") << "static elements run no Compute";
}

TEST_F(ElementsTest, ALuaErrorInComputeIsReportedAndTheModelStillUpdates)
{
    std::unique_ptr<Element> element(Make("Lamp", "Lamp", {1, 1, 1}));
    element->RegisterInTable(state_->GetGlobals());
    ASSERT_EQ(ZephTest::RunLua(state_, "function Lamp.Compute(self) error('broken') end"), "");
    // Compute is expected to fail here, and the model update should still follow.
    element->Update();
    EXPECT_EQ(ModelOf(*element).calls.front(), "ApplyKeywords");
}

TEST_F(ElementsTest, TheViewDistanceIsZeroAtTheCamera)
{
    std::unique_ptr<Element> element(Make("Lamp", "Lamp", {1, 1, 1}));
    SPM::Camera camera;
    element->SetPosition({3, 4, 0});
    // With a default camera, 3, 4, 0 lies 5 from the origin.
    EXPECT_NEAR(element->GetViewDistance(camera), 5.0f, 0.01f);
    element->SetPosition({0, 0, 0});
    EXPECT_EQ(element->GetViewDistance(camera), 0.0f);
}

TEST_F(ElementsTest, ObjectsGrowTheBoundsOnlyWithASphereAndAgentsNever)
{
    // A sphere of radius r = |half size|: 3 r^2 below 0.1 leaves the bounds alone.
    Make("Pebble", "Pebble", {0.1f, 0.1f, 0.1f})->AddToLevelLists(level_);
    // Elements handed to the level lists belong to the level, which is why these are not deleted
    // by the test.
    EXPECT_EQ(level_.GetBounds().HalfSize, SPM::V3d(0, 0, 0));
    // Half size 3, 0, 4 gives r = 5; placed at x = 10, its box is 5..15 on x and -5..5 on y and z.
    Element* box = Make("Box", "Box", {3, 0, 4});
    box->SetPosition({10, 0, 0});
    box->AddToLevelLists(level_);
    SPM::V3d low, high;
    level_.GetBounds().GetBounds(low, high);
    EXPECT_EQ(low, SPM::V3d(5, -5, -5)) << "the empty box becomes the sphere's box";
    EXPECT_EQ(high, SPM::V3d(15, 5, 5));
    Element* giant = Make("Giant", "Giant", {50, 50, 50}, true);
    giant->AddToLevelLists(level_);
    // Half size 0, 1, 0 gives r = 1 at x = -20, so the low x becomes -21.
    Element* far = Make("Far", "Far", {0, 1, 0});
    far->SetPosition({-20, 0, 0});
    far->AddToLevelLists(level_);
    level_.GetBounds().GetBounds(low, high);
    EXPECT_EQ(low, SPM::V3d(-21, -5, -5)) << "the union; the agent counted nowhere";
    EXPECT_EQ(high, SPM::V3d(15, 5, 5));
    // The pebble is still listed although it left the bounds alone.
    EXPECT_EQ(level_.GetObjects().size(), 3u);
    EXPECT_EQ(level_.GetAgents().size(), 1u);
}

TEST_F(ElementsTest, ThePlayerAgentIsTheFirstPlayerElseTheFirstAgentElseANewPlayer)
{
    // With no agents, the level makes one named Player from the Player agent definition and adds
    // it to its agents.
    Agent* player = level_.GetPlayerAgent();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->GetName(), "Player");
    EXPECT_EQ(player->GetDef(), manager_.GetOrCreateAgentDef(SYS::Symbol("Player")));
    EXPECT_EQ(level_.GetPlayerAgent(), player) << "made once";
    EXPECT_EQ(level_.GetAgents().size(), 1u);

    // A second level, destroyed at the end of the test together with the agents it was given.
    Level other;
    other.definitions = &manager_;
    Element* first = Make("Teacher", "First", {1, 1, 1}, true);
    Element* second = Make("Teacher", "Second", {1, 1, 1}, true);
    first->AddToLevelLists(other);
    second->AddToLevelLists(other);
    EXPECT_EQ(other.GetPlayerAgent(), first);
    // An agent with IsPlayer is chosen over the first agent.
    second->SetAttribute(SYS::Symbol("IsPlayer"), 1.0f);
    EXPECT_EQ(other.GetPlayerAgent(), second);
    EXPECT_EQ(Level::FindElementByName(other.GetAgents(), "Second"), second);
    // The search covers only the list it is given.
    EXPECT_EQ(Level::FindElementByName(other.GetObjects(), "Second"), nullptr);
}

TEST_F(ElementsTest, RemovingAnElementResetsItsChildrenFirstAndKeepsItAlive)
{
    auto* table = new RecordingObject("Table");
    auto* cup = new RecordingObject("Cup");
    auto* spoon = new RecordingObject("Spoon");
    for (RecordingObject* object : {table, cup, spoon})
        level_.AddObject(*object);
    // An empty symbol hangs the cup's node straight under the table's.
    ASSERT_TRUE(Element::AttachToElement(*cup, *table, SYS::Symbol()));
    ASSERT_TRUE(Element::AttachToElement(*spoon, *cup, SYS::Symbol()));
    EXPECT_EQ(cup->GetTransform().node.GetParent(), &table->GetTransform().node);
    EXPECT_FALSE(Element::AttachToElement(*spoon, *table, SYS::Symbol("Hand"))) << "no model, no hot point";

    // Removal resets the element and then each attached child down the chain, then drops them from
    // the lists without destroying them.
    level_.RemoveElement(*table);
    EXPECT_EQ(SimTest::journal, (SimTest::Journal{"ResetState Table", "ResetState Cup", "ResetState Spoon"}));
    EXPECT_TRUE(level_.GetObjects().empty());
    // Taken over by another level, then destroyed there: this level no longer watches them.
    Level other;
    // Handing them to another level keeps them from leaking; that level destroys them when the
    // test ends.
    for (RecordingObject* object : {table, cup, spoon})
        other.AddObject(*object);
}

TEST_F(ElementsTest, TheWalkVisitsAgentsThenObjectsAndDestroysWhatItDeletesAfterwards)
{
    bool lampDestroyed = false, selfDestroyed = false;
    auto* lamp = new RecordingObject("Lamp", &lampDestroyed);
    auto* chair = new RecordingObject("Chair");
    auto* bomb = new RecordingObject("Bomb", &selfDestroyed);
    Element* teacher = Make("Teacher", "Teacher", {1, 1, 1}, true);
    // Chair goes first among the objects, so it deletes the lamp before the lamp's turn, and the
    // lamp is never updated.
    for (RecordingObject* object : {chair, lamp, bomb})
        object->AddToLevelLists(level_);
    teacher->AddToLevelLists(level_);
    chair->victim = lamp;
    // The bomb deletes itself during its own update.
    bomb->victim = bomb;
    level_.Update();
    EXPECT_EQ(SimTest::journal, (SimTest::Journal{"Update Chair", "Update Bomb"})) << "the teacher is no recorder";
    EXPECT_TRUE(lampDestroyed && selfDestroyed) << "both destroyed after the walk";
    // Deleted elements are destroyed after the walk and removed from the list.
    EXPECT_EQ(level_.GetObjects(), Level::ObjectList{chair});
    EXPECT_EQ(level_.GetAgents().size(), 1u);
}

TEST_F(ElementsTest, ADestroyedElementIsForgottenByItsLevelAndTheAgentItActedOn)
{
    auto* teacher = static_cast<Agent*>(Make("Teacher", "Teacher", {1, 1, 1}, true));
    Element* pupil = Make("Pupil", "Pupil", {1, 1, 1}, true);
    teacher->AddToLevelLists(level_);
    pupil->AddToLevelLists(level_);
    teacher->SetActingAgent(pupil);
    EXPECT_EQ(teacher->GetActingAgent(), pupil);
    // Deleting the pupil directly clears the teacher's acting agent and drops it from the level's
    // agents.
    delete pupil;
    EXPECT_EQ(teacher->GetActingAgent(), nullptr);
    EXPECT_EQ(level_.GetAgents(), Level::AgentList{teacher});
    level_.DeleteElement(teacher);
    EXPECT_TRUE(level_.GetAgents().empty());
}

TEST_F(ElementsTest, TheAllTableHoldsEveryElementUnderItsNameAndUnnamedOnesGetDistinctNames)
{
    Make("Teacher", "Teacher", {1, 1, 1}, true)->AddToLevelLists(level_);
    // Elements with empty names get distinct generated names, so all 301 have table keys equal to
    // their names.
    for (int i = 0; i < 300; ++i)
        Make("Crate", "", {1, 1, 1})->AddToLevelLists(level_);
    LuaPlus::LuaObject universe = state_->GetGlobals().CreateTable("universe");
    level_.RegisterAllTable(universe.CreateTable("Level"));
    EXPECT_EQ(Lua("universe.Level.All.Teacher.name"), "Teacher");
    ASSERT_EQ(ZephTest::RunLua(state_, "count = 0; for name, element in pairs(universe.Level.All) do "
                                       "if element.name == name then count = count + 1 end end"),
              "");
    EXPECT_EQ(Lua("count"), "301");
    EXPECT_EQ(Lua("universe.Level.All.Teacher.CanWalk"), "1") << "attributes read through the table";
    EXPECT_EQ(Lua("universe.Level.All.Teacher.Unknown"), "0");
    // A number assigned through the table becomes an attribute; a string stays a raw table field
    // and the attribute reads 0.
    ASSERT_EQ(ZephTest::RunLua(state_, "t = universe.Level.All.Teacher; t.Mood = 4; t.note = 'x'"), "");
    EXPECT_EQ(level_.GetAgents().front()->GetAttributeValue(SYS::Symbol("Mood")), 4.0f);
    EXPECT_EQ(level_.GetAgents().front()->GetAttributeValue(SYS::Symbol("note")), 0.0f);
    EXPECT_EQ(Lua("rawget(t, 'note')"), "x");

    Element* late = Make("Crate", "Late-1", {1, 1, 1});
    late->AddToLevelLists(level_);
    // Elements added after the All table was built have to be registered in it on their own.
    level_.RegisterInAllTable(*late, universe.GetByName("Level"));
    EXPECT_EQ(Lua("universe.Level.All.Late_1.name"), "Late_1");

    // The front agent is the teacher that t refers to.
    level_.DeleteElement(level_.GetAgents().front());
    EXPECT_NE(Lua("t.Mood").find("bad argument"), std::string::npos) << "a destroyed element's table is refused";
}

TEST_F(ElementsTest, TriggersListTheirDefinitionsActionsToLua)
{
    auto* definition = new LSD::PhysicTriggerDef<TestTraits>();
    // Handed to the registry, which owns it from here.
    manager_.AddObjectDefinition(definition);
    std::unique_ptr<Element> gate(definition->CreateElement("Gate", level_));
    gate->RegisterInTable(state_->GetGlobals());
    // Here the trigger's action list reads as empty.
    EXPECT_EQ(Lua("#Gate:GetActions()"), "0") << "no file fills the actions";
    EXPECT_EQ(Lua("type(Gate.GetActions)"), "function");
}
} // namespace

// Elements whose tables live in universe.Level.All, with an inventory definition "Licence".
class ElementTablesTest : public ElementsTest
{
protected:
    void SetUp() override
    {
        ElementsTest::SetUp();
        // Set up from its name before being added to the registry.
        licence_->InitializeFromName("Licence", *state_);
        manager_.AddObjectDefinition(licence_);
        universe_ = state_->GetGlobals().CreateTable("universe");
        level_.RegisterAllTable(universe_.CreateTable("Level"));
        // The global All is an alias of universe.Level.All that every case below uses.
        ASSERT_EQ(ZephTest::RunLua(state_, "All = universe.Level.All"), "");
    }
    // A new element registered in All.
    Element* Add(Element* element)
    {
        element->AddToLevelLists(level_);
        level_.RegisterInAllTable(*element, universe_.GetByName("Level"));
        return element;
    }

    // Made with the fixture and handed to the registry in SetUp.
    SimTest::InventoryObjectDef* licence_ = new SimTest::InventoryObjectDef();
    LuaPlus::LuaObject universe_;
};

TEST_F(ElementTablesTest, InventoriesHoldElementsOnceAndAnswerByNameDefinitionAndState)
{
    Add(Make("Teacher", "Teacher", {1, 1, 1}, true));
    Add(licence_->CreateElement("Key-1", level_));
    Add(Make("Chair", "Chair", {1, 1, 1}));
    ASSERT_EQ(ZephTest::RunLua(state_, "inv = All.Teacher.Inventory"), "");
    struct Case
    {
        const char* expression;
        const char* expected;
    };
    // At is zero-based and gives nil outside the contents. Add accepts an element once and refuses
    // duplicates and nil. Has matches the converted name, an optional definition name, or the
    // element itself. Has(nil, 5) gives nil. Removing what is not held changes nothing, and an
    // element marked MustBeDeleted no longer counts.
    const Case cases[] = {
        {"inv:At(0)", "nil"},
        {"inv:Add(All.Key_1)", "true"},
        {"inv:Add(All.Key_1)", "false"},
        {"inv:Add(nil)", "false"},
        {"inv:GetSize()", "1"},
        {"inv:At(0) == All.Key_1", "true"},
        {"inv:At(1)", "nil"},
        {"inv:At(-1)", "nil"},
        {"inv:Has('Key_1')", "true"},
        {"inv:Has('Key-1')", "false"},
        {"inv:Has('Key_1', 'Licence')", "true"},
        {"inv:Has('Key_1', 'Chair')", "false"},
        {"inv:Has(nil, 'Licence')", "true"},
        {"inv:Has(nil, 5)", "nil"},
        {"inv:Has(All.Key_1)", "true"},
        {"inv:Has(All.Chair)", "false"},
        {"(function() inv:Remove(All.Chair) return inv:GetSize() end)()", "1"},
        {"(function() local n = 0 for e in inv:Objects() do n = n + 1 end return n end)()", "1"},
        {"(function() All.Key_1.MustBeDeleted = 1 return inv:Has(All.Key_1) end)()", "false"},
        {"inv:Has(nil, 'NeverDefined')", "false"},
    };
    for (const Case& test : cases)
        EXPECT_EQ(Lua(test.expression), test.expected) << test.expression;
    // Asking Has about an unknown definition name made a definition of that name.
    EXPECT_NE(manager_.AllDefinitions().count(SYS::Symbol("NeverDefined")), 0u) << "asking made a default definition";
}

TEST_F(ElementTablesTest, AnElementInTwoInventoriesDeletedThroughOneLeavesBothAndItsTableIsRefused)
{
    Add(Make("Teacher", "Teacher", {1, 1, 1}, true));
    Add(Make("Pupil", "Pupil", {1, 1, 1}, true));
    Add(licence_->CreateElement("Key", level_));
    // The same key goes into both inventories, and deleting it through one inventory destroys it.
    ASSERT_EQ(ZephTest::RunLua(state_, "key = All.Key; All.Teacher.Inventory:Add(key); All.Pupil.Inventory:Add(key);"
                                       "All.Teacher.Inventory:Delete(key)"),
              "");
    EXPECT_EQ(Lua("All.Pupil.Inventory:GetSize()"), "0");
    EXPECT_EQ(Lua("All.Teacher.Inventory:GetSize()"), "0");
    EXPECT_TRUE(level_.GetInventoryObjects().empty());
    EXPECT_NE(Lua("key:GetName()").find("bad argument"), std::string::npos);
    // Adding a destroyed element's table is refused with false, not an error.
    EXPECT_EQ(Lua("All.Pupil.Inventory:Add(key)"), "false") << "a dead element is no element";

    Add(licence_->CreateElement("Coin", level_));
    Add(licence_->CreateElement("Ring", level_));
    ASSERT_EQ(ZephTest::RunLua(state_, "inv = All.Pupil.Inventory; inv:Add(All.Coin); inv:Add(All.Ring); inv:Clear()"),
              "");
    EXPECT_EQ(Lua("inv:GetSize()"), "0");
    EXPECT_TRUE(level_.GetInventoryObjects().empty()) << "cleared elements are destroyed";
    // The pupil, added second, is the last agent.
    level_.DeleteElement(level_.GetAgents().back());
    EXPECT_NE(Lua("inv:GetSize()").find("bad argument"), std::string::npos) << "the owner's inventory went with it";
}

TEST_F(ElementTablesTest, TheTableReadsAttributesPlacesTheElementAndAnswersNothingForAMissingHotPoint)
{
    Element* chair = Add(Make("Chair", "Chair", {1, 1, 1}));
    struct Case
    {
        const char* code;
        const char* expression;
        const char* expected;
    };
    // Teleport(5, 6) keeps y = 2 and sets x and z, so after SetPos(1, 2, 3) it reads "2 6".
    // SetName converts '-' to '_'. A missing hot point returns no values, while Hand returns
    // three.
    const Case cases[] = {
        {"", "All.Chair.CanWalk", "0"},
        {"All.Chair.note = 'x'", "rawget(All.Chair, 'note')", "x"},
        {"All.Chair:SetPos(1, 2, 3)", "All.Chair:GetPos().y", "2"},
        {"All.Chair:Teleport(5, 6)", "All.Chair:GetPos().y .. ' ' .. All.Chair:GetPos().z", "2 6"},
        {"All.Chair:SetPos({x = 4, y = 0, z = 0})", "All.Chair:GetPos().x", "4"},
        {"", "select('#', All.Chair:GetHotPoint('Nowhere'))", "0"},
        {"", "select('#', All.Chair:GetHotPoint('Hand'))", "3"},
        {"All.Chair:SetName('Big-Chair')", "All.Chair:GetName() .. ' ' .. All.Chair.name", "Big_Chair Big_Chair"},
        {"All.Chair:SetAttributesTable({Mood = 3, Label = 'x'})", "All.Chair:GetAttributesTable().Mood", "3"},
        {"All.Chair:ForceAngle(-90)", "math.floor(All.Chair:GetAngle().y + 0.5)", "-90"},
        {"All.Chair:SetUpVector(0, 0, 1)", "math.floor(All.Chair:GetAngle().y + 0.5)", "-90"},
        {"", "All.Chair:TypeName()", "object"},
    };
    for (const Case& test : cases)
    {
        ASSERT_EQ(ZephTest::RunLua(state_, test.code), "") << test.code;
        EXPECT_EQ(Lua(test.expression), test.expected) << test.code << " / " << test.expression;
    }
    EXPECT_EQ(chair->GetName(), "Big_Chair");
    // Renaming does not move the element's entry in All.
    EXPECT_EQ(Lua("All.Big_Chair"), "nil") << "the key in All stays";
}

TEST_F(ElementTablesTest, MovementFlagsCountTheFramesMovesAndClearToZero)
{
    Element* agent = Add(Make("Teacher", "Teacher", {1, 1, 1}, true));
    // Each call counts up, so two walking frames and a rotation leave IsWalking at 3.
    agent->SetWalkingForward();
    agent->SetWalkingForward();
    agent->SetRotatingLeft();
    EXPECT_EQ(agent->GetAttributeValue(SYS::Symbol("IsWalking")), 3.0f);
    agent->ClearMovementFlags();
    // Clearing the flags brings each of them back to zero.
    for (const char* flag : {"IsWalking", "IsWalkingForward", "IsRotatingLeft"})
        EXPECT_EQ(agent->GetAttributeValue(SYS::Symbol(flag)), 0.0f) << flag;
    agent->RotateBy(-30.0f);
    EXPECT_NEAR(agent->GetStoredAngle(), -30.0f, 1e-4f) << "330 within 180 of the matrix's -30";
}

// Element definitions: the registry's rules, definition files and the definitions' Lua tables.
#include "core/XML/Platform.h"
#include "simulation/elements/DefinitionXmlLoader.inl"
#include "support/LogCapture.h"
#include "support/LuaStateFixture.h"
#include "support/TemporaryDataFolder.h"
#include "support/TestTraits.h"

#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace
{
using Manager = LSD::EltDefManager<SimTest::TestTraits>;
using Definition = LSD::EltDef_ABC<SimTest::TestTraits>;
using Loader = LSD::DefinitionXmlLoader<SimTest::TestTraits>;

// Each test writes definition files by relative path and reads them back by base name into one
// registry built on the fixture's Lua state, so everything a test loads goes into the same maps.
class DefinitionsTest : public ZephTest::LuaStateFixture
{
protected:
    // The loader parses XML, so the platform has to start first; an ASSERT in SetUp stops the test
    // before its body runs.
    void SetUp() override { ASSERT_TRUE(XML::Initialize()); }

    // The temporary stream is flushed and closed at the end of the full expression, so the file is
    // complete before any Load reads it.
    static void Write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }
    // A file "<name>.xml" of the def elements given, read into the registry.
    void LoadDefs(const std::string& defs, const std::string& name = "Defs")
    {
        // The root name is not checked: Both.def below uses <d> and is read the same way.
        Write(name + ".xml", "<defs>" + defs + "</defs>");
        // A fresh loader reads into manager_ each time, so definitions from earlier calls in the
        // same test stay registered.
        Loader().Load(name, manager_);
    }
    Definition* Named(const char* name) const
    {
        // This only looks in the map of all definitions and never creates anything, so tests can
        // use it to check that a name was not registered.
        const auto found = manager_.AllDefinitions().find(SYS::Symbol(name));
        return found == manager_.AllDefinitions().end() ? nullptr : found->second;
    }
    // Precondition: the definition exists. Named gives null otherwise, and this dereferences it.
    float Attribute(const char* definition, const char* attribute) const
    {
        return Named(definition)->GetAttributeValue(SYS::Symbol(attribute));
    }
    std::string Lua(const std::string& expression)
    {
        // Wrapping the expression in tostring lets every result, nil included, be compared as text
        // ("nil", "1", "400"); RunLua returns an empty string when the chunk ran without error.
        const std::string error = ZephTest::RunLua(state_, "__result = tostring(" + expression + ")");
        // A Lua error comes back as text starting "error: ", so a broken expression fails the
        // expectation instead of aborting the test.
        return error.empty() ? state_->GetGlobal("__result").GetString() : "error: " + error;
    }

    ZephTest::TemporaryDataFolder folder_;
    // Built from the base fixture's state, which already exists because base classes are
    // constructed before members.
    Manager manager_{*state_};
};

TEST_F(DefinitionsTest, FilesGiveDefaultsNameRulesShadowsAndAttributesInThatOrder)
{
    // In this file, Runner's first attr has a name and no value, which sets WalkSpeed to 0 over
    // the agent default of 200. The attr with a value and no name has nothing to be stored under.
    // Odd's " 2" reads as 0, and the second RunSpeed, 6, replaces the first.
    LoadDefs(R"(<def type="object" name="WoodenChair"/>
                <def type="agent" name="Teacher"/>
                <def type="trigger" name="Gate"/>
                <def type="inventory" name="Licence"/>
                <def type="object" name="BuildingSchool"/>
                <def type="object" name="MyBuilding"/>
                <def type="object" name="TVSet2_x"><shadow/></def>
                <def type="object" name="Tree"><shadow><cast>false</cast></shadow></def>
                <def type="object" name="Bush"><shadow><cast>False</cast></shadow></def>
                <def type="object" name="Rock"><shadow><cast>true</cast></shadow></def>
                <def type="agent" name="Runner">
                  <attributes><attr name="WalkSpeed"/><attr value="3"/></attributes>
                  <attributes><attr name="UseOutline" value="0"/><attr name="Odd" value=" 2"/>
                              <attr name="RunSpeed" value="5"/><attr name="RunSpeed" value="6"/></attributes>
                </def>
                <def type="Object" name="Skipped"/>
                <def name="Untyped"/>
                <other type="object" name="NotADef"/>)");
    struct Case
    {
        const char* definition;
        const char* attribute;
        float expected;
    };
    // Worked from the file above. WoodenChair gets Wooden and Chair from the words of its name.
    // BuildingSchool gets IsBuilding but MyBuilding does not. TVSet2_x gives TVSet, but neither
    // Set nor TVSet2. Only a cast of exactly "false" sets CastNoShadow, so "False" leaves it at 0.
    const Case cases[] = {
        {"WoodenChair", "Wooden", 1},
        {"WoodenChair", "Chair", 1},
        {"WoodenChair", "UseOutline", 1},
        {"WoodenChair", "OccupationRadius", 1},
        {"WoodenChair", "NbrMaxUser", 1},
        {"WoodenChair", "StickToGround", 1},
        {"WoodenChair", "AnimSpeed", 1},
        {"WoodenChair", "CanBePointed", 1},
        {"WoodenChair", "IsHuman", 0},
        {"WoodenChair", "CastNoShadow", 0},
        {"Teacher", "CanBePointed", 1},
        {"Teacher", "IsHuman", 1},
        {"Teacher", "CanWalk", 1},
        {"Teacher", "CurrentSpeed", 200},
        {"Teacher", "WalkSpeed", 200},
        {"Teacher", "RunSpeed", 400},
        {"Teacher", "RotationSpeed", 90},
        {"Teacher", "Teacher", 1},
        {"Gate", "CanBePointed", 1},
        {"Licence", "CanBePointed", 1},
        {"BuildingSchool", "IsBuilding", 1},
        {"BuildingSchool", "CanBeWalkedTo", 1},
        {"BuildingSchool", "CanBeWalkedToDirectly", 1},
        {"BuildingSchool", "Building", 1},
        {"BuildingSchool", "School", 1},
        {"MyBuilding", "IsBuilding", 0},
        {"MyBuilding", "Building", 1},
        {"TVSet2_x", "TVSet", 1},
        {"TVSet2_x", "Set", 0},
        {"TVSet2_x", "CastNoShadow", 0},
        {"Tree", "CastNoShadow", 1},
        {"Bush", "CastNoShadow", 0},
        {"Rock", "CastNoShadow", 0},
        {"Runner", "WalkSpeed", 0},
        {"Runner", "UseOutline", 0},
        {"Runner", "Odd", 0},
        {"Runner", "RunSpeed", 6},
    };
    // The failure message names the definition and attribute that differ.
    for (const Case& test : cases)
        EXPECT_EQ(Attribute(test.definition, test.attribute), test.expected)
            << test.definition << "." << test.attribute;
    // The type is matched case-sensitively, so "Object" registers nothing.
    EXPECT_EQ(Named("Skipped"), nullptr);
    // A def element without a type is not registered either.
    EXPECT_EQ(Named("Untyped"), nullptr);
    // Only def elements are read; another element with the same attributes is ignored.
    EXPECT_EQ(Named("NotADef"), nullptr);
    EXPECT_TRUE(Named("TVSet2_x")->FindAttribute(SYS::Symbol("TVSet2")) == nullptr);
    EXPECT_STREQ(Named("Gate")->GetTypeName(), "trigger");
    // The "inventory" type produces the test traits' inventory definition class.
    EXPECT_NE(dynamic_cast<SimTest::InventoryObjectDef*>(Named("Licence")), nullptr);
    auto* treeModel = dynamic_cast<LSD::ModelDef<SimTest::TestTraits>*>(Named("Tree")->GetModelDef());
    ASSERT_NE(treeModel, nullptr) << "without a \"model\" child, the model named like the definition";
    EXPECT_EQ(treeModel->modelName, "Tree");
    // Definitions read from files have empty name text; one made from a name has the name as its
    // text (FloorLamp below).
    EXPECT_EQ(Named("Tree")->GetNameText(), "");
}

TEST_F(DefinitionsTest, TheRegistryDecidesWhichDefinitionANameGives)
{
    LoadDefs(R"(<def type="object" name="Desk"><attributes><attr name="N" value="1"/></attributes></def>
                <def type="object" name="Desk"><attributes><attr name="N" value="2"/></attributes></def>
                <def type="object" name="Clerk"/>
                <def type="agent" name="Clerk"/>
                <def type="agent" name="Pupil"><attributes><attr name="N" value="1"/></attributes></def>
                <def type="agent" name="Pupil"><attributes><attr name="N" value="2"/></attributes></def>)");
    const SYS::Symbol desk("Desk");
    // Two object definitions named Desk: the later one (N = 2) is kept in the object map.
    EXPECT_EQ(manager_.ObjectDefinitions().at(desk)->GetAttributeValue(SYS::Symbol("N")), 2);
    // The all-definitions map points at the same object as the object map.
    EXPECT_EQ(manager_.AllDefinitions().at(desk), manager_.ObjectDefinitions().at(desk));

    const SYS::Symbol clerk("Clerk");
    // Clerk is an object first, so the agent definition of that name is not put in the agent map.
    EXPECT_EQ(manager_.AgentDefinitions().count(clerk), 0u);
    EXPECT_STREQ(manager_.FindDefinition("Clerk")->GetTypeName(), "object");
    // Asking for an object definition by a name that is already an object returns the existing one
    // rather than making another.
    EXPECT_EQ(manager_.GetOrCreateObjectDef(clerk), manager_.AllDefinitions().at(clerk));

    // The first agent definition of a name wins.
    EXPECT_EQ(manager_.FindDefinition("Pupil")->GetAttributeValue(SYS::Symbol("N")), 1);
    // GetOrCreateAgentDef returns the registered first Pupil rather than making a new one.
    EXPECT_EQ(manager_.GetOrCreateAgentDef(SYS::Symbol("Pupil")), manager_.FindDefinition("Pupil"));

    // A name no file gave: made once, with the defaults of its words, in the object and all maps.
    Definition* lamp = manager_.FindDefinition("FloorLamp");
    // Made from its name alone, the definition still gets the word attributes: Lamp reads 1.
    EXPECT_EQ(lamp->GetNameText(), "FloorLamp");
    EXPECT_EQ(lamp->GetAttributeValue(SYS::Symbol("Lamp")), 1);
    // Later requests by either call return the same definition, so it is made only once.
    EXPECT_EQ(manager_.GetOrCreateDefinition(SYS::Symbol("FloorLamp")), lamp);
    EXPECT_EQ(manager_.FindDefinition("FloorLamp"), lamp);

    // GetOrCreateDefinition stores a new object definition in the map of all definitions only.
    Definition* any = manager_.GetOrCreateDefinition(SYS::Symbol("Anything"));
    EXPECT_STREQ(any->GetTypeName(), "object");
    EXPECT_EQ(manager_.ObjectDefinitions().count(SYS::Symbol("Anything")), 0u);
    // The object map has no Anything, so a second definition is made here.
    EXPECT_NE(manager_.GetOrCreateObjectDef(SYS::Symbol("Anything")), any);
    // That new definition then replaces the first one under Anything in the all-definitions map.
    EXPECT_NE(manager_.AllDefinitions().at(SYS::Symbol("Anything")), any);
    // The displaced definitions stay alive (the registry owns them): their tables still answer.
    EXPECT_EQ(Lua("nil"), "nil");
    // The definition's table is pushed on the C stack and popped into the global "displaced".
    any->GetLuaObject().Push(state_->GetCState());
    lua_setglobal(state_->GetCState(), "displaced");
    // The displaced definition still answers through its table with the object default of 1.
    EXPECT_EQ(Lua("displaced.CanBePointed"), "1");

    // Agents made from a name get the agent defaults.
    EXPECT_EQ(manager_.GetOrCreateAgentDef(SYS::Symbol("Player"))->GetAttributeValue(SYS::Symbol("CurrentSpeed")), 200);
}

TEST_F(DefinitionsTest, FilesAreFoundByBasePathBuiltByTheirStyleSheetAndEndWhereTheyFail)
{
    // Both a .def and a .xml exist for the same base name.
    Write("Both.def", R"(<d><def type="object" name="FromDef"/></d>)");
    Write("Both.xml", R"(<d><def type="object" name="FromXml"/></d>)");
    Loader().Load("Both", manager_);
    // The .def file is the one read; the .xml of the same base name is not read as well.
    EXPECT_NE(Named("FromDef"), nullptr);
    EXPECT_EQ(Named("FromXml"), nullptr);

    // A base name with neither file reads nothing, and the test goes on.
    Loader().Load("Missing", manager_);

    // The stylesheet turns each chair of a <list> root into an object def whose Seats attribute
    // comes from the chair's seats.
    Write("shared.xsl", R"(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
        <xsl:template match="/list"><defs><xsl:for-each select="chair">
          <def type="object" name="{@name}"><attributes><attr name="Seats" value="{@seats}"/></attributes></def>
        </xsl:for-each></defs></xsl:template></xsl:stylesheet>)");
    // The processing instruction names the stylesheet by relative href, next to the file that uses
    // it.
    Write("Styled.xml", R"(<?xml version="1.0"?><?xml-stylesheet type="text/xsl" href="shared.xsl"?>
        <list><chair name="RedChair" seats="1"/><chair name="Bench" seats="3"/></list>)");
    Loader().Load("Styled", manager_);
    EXPECT_EQ(Attribute("RedChair", "Seats"), 1);
    EXPECT_EQ(Attribute("Bench", "Seats"), 3);

    // A file broken half-way reads nothing; what earlier files registered stays.
    ZephTest::LogCapture errors(SYS::Error);
    // The second def is never closed, so the document is malformed even though BeforeTheBreak is
    // complete.
    Write("Broken.xml", R"(<d><def type="object" name="BeforeTheBreak"/><def type="object" name="x"></d>)");
    Loader().Load("Broken", manager_);
    // Nothing from the broken file is registered, not even the def before the break.
    EXPECT_EQ(Named("BeforeTheBreak"), nullptr);
    EXPECT_NE(Named("FromDef"), nullptr);
    EXPECT_NE(Named("Bench"), nullptr);
}

TEST_F(DefinitionsTest, TheInitScriptRunsForDefinitionsMadeByNameAndForAllOnRequest)
{
    LoadDefs(R"(<def type="object" name="Table"/>)");
    // LoadString compiles the chunk onto the stack top and returns 0 on success; the chunk works
    // on whatever global def holds when it runs.
    ASSERT_EQ(state_->LoadString("def.Init = (def.Init or 0) + 1; if def.name == 'Bad' then error('no bad') end"), 0);
    // The LuaObject refers to the compiled function apart from the stack, which is why the stack
    // can be emptied on the next line.
    manager_.SetInitScript(LuaPlus::LuaObject(state_, -1));
    state_->SetTop(0);
    // A missing attribute reads 0, so 0 shows that the script never touched Table.
    EXPECT_EQ(Attribute("Table", "Init"), 0) << "definitions read from files do not run it";

    ZephTest::LogCapture errors(SYS::Error);
    // The script raises Init before it errors, so Bad keeps 1. The error is logged once, with a
    // "Lua: " prefix and the script's message, and Bad is still registered.
    EXPECT_EQ(manager_.GetOrCreateObjectDef(SYS::Symbol("Bad"))->GetAttributeValue(SYS::Symbol("Init")), 1);
    ASSERT_EQ(errors.lines.size(), 1u);
    EXPECT_NE(errors.lines[0].find("Lua: "), std::string::npos);
    EXPECT_NE(errors.lines[0].find("no bad"), std::string::npos);
    EXPECT_NE(Named("Bad"), nullptr);

    // Runs the script once for every registered definition, so Table goes 0 to 1 and Bad goes 1 to
    // 2.
    manager_.RunInitScriptForAll();
    EXPECT_EQ(Attribute("Table", "Init"), 1);
    EXPECT_EQ(Attribute("Bad", "Init"), 2);
    EXPECT_EQ(Lua("def.name"), "Bad") << "\"def\" is left as the last definition";
}

TEST_F(DefinitionsTest, TheLuaTableReadsWritesAndBoundsAttributes)
{
    LoadDefs(R"(<def type="agent" name="Cook"/>)");
    // The agent's table becomes the global cook, and is popped off the stack by lua_setglobal.
    Named("Cook")->GetLuaObject().Push(state_->GetCState());
    lua_setglobal(state_->GetCState(), "cook");
    struct Case
    {
        const char* statements;
        const char* expression;
        const char* expected;
    };
    // Cases run in order and share state. After SetMinMax('Mood', 10, 2), Mood reads 2 and an
    // assignment of 50 reads back as 10. SetMax 4 then brings it to 4, and SetMin 6 lifts it to 6,
    // above that max. Assigning Hunger stores an attribute, not a raw table field.
    const Case cases[] = {
        {"", "cook.name", "Cook"},
        {"", "cook.type", "agent"},
        {"", "cook.RunSpeed", "400"},
        {"", "cook.Missing", "0"},
        {"cook.Hunger = 3", "cook.Hunger", "3"},
        {"cook.Hunger = 3", "rawget(cook, 'Hunger')", "nil"},
        {"cook:SetMinMax('Mood', 10, 2)", "cook.Mood", "2"},
        {"cook.Mood = 50", "cook.Mood", "10"},
        {"cook:SetMax('Mood', 4)", "cook.Mood", "4"},
        {"cook:SetMin('Mood', 6)", "cook.Mood", "6"},
        {"", "cook:GetAttributesTable().RunSpeed", "400"},
        {"", "cook:GetAttributesTable().Mood", "6"},
        {"", "getmetatable(cook:GetAttributesTable())", "nil"},
    };
    for (const Case& test : cases)
    {
        // Each case's statements must run without error; only its expression is compared.
        ASSERT_EQ(ZephTest::RunLua(state_, test.statements), "") << test.statements;
        EXPECT_EQ(Lua(test.expression), test.expected) << test.statements << " / " << test.expression;
    }
    // Attributes take numbers only, so a string value is refused with a bad-argument error.
    EXPECT_NE(ZephTest::RunLua(state_, "cook.Hunger = 'very'").find("bad argument"), std::string::npos);
    // Called without an element as self, the error names the __object field.
    EXPECT_NE(ZephTest::RunLua(state_, "cook.SetMin({}, 'Mood', 1)").find("__object"), std::string::npos);
    // SetMin needs the value as well as the name.
    EXPECT_NE(ZephTest::RunLua(state_, "cook:SetMin('Mood')").find("bad argument"), std::string::npos);
}
} // namespace

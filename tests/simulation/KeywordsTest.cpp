// Animation keywords: keyword files, the external root, an element's set from attributes and
// Lua bodies, and the engine's "AddKeywords".
#include "simulation/animation/Keywords.h"

#include "core/XML/Platform.h"
#include "simulation/elements/AttributeHolder.inl"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"
#include "support/LuaStateFixture.h"
#include "support/TemporaryDataFolder.h"
#include "support/TestTraits.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace
{
// What keyword evaluation needs of an element: attributes and, maybe, a Lua table.
class KeywordElement : public LSD::AttributeHolder<SimTest::TestTraits>
{
public:
    // The Lua table keyword bodies see as "elt"; the field is public so tests can give or replace
    // it.
    const LuaPlus::LuaObject& GetLuaObject() const { return luaObject; }
    LuaPlus::LuaObject luaObject;
};

class KeywordsTest : public ZephTest::LuaStateFixture
{
protected:
    // XML is set up before any keyword file is loaded.
    void SetUp() override { ASSERT_TRUE(XML::Initialize()); }

    void Load(const std::string& text)
    {
        std::ofstream("keywords.xml") << text;
        // An empty external root, so only this file is read.
        LSD::LoadKeywords(definitions_, "keywords.xml", "", *state_);
    }
    // The words of the element's set, space-separated, in set order.
    std::string Keywords(const KeywordElement& element, const std::set<std::string>& groups = {})
    {
        // Seeded with "Stale", which no result below ever contains: collecting starts the set
        // afresh.
        LSD::KeywordSet keywords{SYS::Symbol("Stale")};
        LSD::CollectKeywords(definitions_, element, groups, keywords, *state_);
        std::string words;
        // Set order follows the symbols' interning order, as the first test arranges.
        for (SYS::Symbol word : keywords)
            words += (words.empty() ? "" : " ") + word.GetString();
        return words;
    }
    // A fresh table, so Lua bodies find "elt" as this element's table.
    void GiveTable(KeywordElement& element) { element.luaObject.AssignNewTable(state_); }

    ZephTest::TemporaryDataFolder folder_;
    LSD::KeywordDefinitions definitions_;
};

TEST_F(KeywordsTest, AttributeConditionsHoldOnNonZeroValuesAndLuaBodiesOnTrueResults)
{
    // Interned in this order, so the set lists them so.
    for (const char* word : {"Stroll", "Perch", "Gloomy", "Nevermore", "Shattered", "Upright", "Stale"})
        SYS::Symbol{word};
    Load(R"(<k>
              <anim word="Stroll" condition="IsWalking"/>
              <anim word="Perch" condition="IsSitting"/>
              <anim word="Gloomy">return elt.Mood &lt; 0</anim>
              <anim word="Nevermore"/>
              <anim word="Shattered">error('boom')</anim>
              <anim word="Upright">return not elt.moving</anim>
              <anim condition="IsWalking"/>
              <group name="extra"><anim word="Gloomy" condition="IsSad"/></group>
              <group name="empty"/>
              <group><anim word="Perch" condition="IsResting"/></group>
            </k>)");
    ASSERT_NE(definitions_.FindGroup("empty"), nullptr);
    EXPECT_TRUE(definitions_.FindGroup("empty")->empty());
    // Stroll, Perch, Gloomy, Nevermore, Shattered and Upright make 6; the nameless group's Perch
    // merges into the default group instead of adding a seventh.
    EXPECT_EQ(definitions_.FindGroup("default")->size(), 6u) << "an anim without word is skipped";

    KeywordElement element;
    GiveTable(element);
    element.luaObject.SetNumber("Mood", -1);
    // Mood −1 makes Gloomy true and "moving" nil makes Upright true; Nevermore has neither
    // condition nor body, and no attribute is set yet.
    EXPECT_EQ(Keywords(element), "Gloomy Upright") << "a failing body is inactive and the others still run";
    // "elt" stays bound to the last element's table after collecting.
    EXPECT_EQ(ZephTest::RunLua(state_, "assert(elt.Mood == -1)"), "") << "\"elt\" is the element's table";

    element.SetAttribute(SYS::Symbol("IsWalking"), 0);
    element.SetAttribute(SYS::Symbol("IsResting"), 2);
    element.luaObject.SetBoolean("moving", true);
    element.luaObject.SetNumber("Mood", 1);
    // IsResting 2 turns Perch on; Mood 1 and moving = true turn Gloomy and Upright off.
    EXPECT_EQ(Keywords(element), "Perch") << "0 is inactive; the later condition of Perch replaced the earlier";
    element.SetAttribute(SYS::Symbol("IsWalking"), -0.5f);
    // −0.5 is non-zero, so the condition holds.
    EXPECT_EQ(Keywords(element), "Stroll Perch");

    element.SetAttribute(SYS::Symbol("IsSad"), 1);
    // The "extra" group's Gloomy rides on IsSad = 1 and joins the default group's words.
    EXPECT_EQ(Keywords(element, {"nowhere", "extra"}), "Stroll Perch Gloomy") << "unknown groups add nothing";
    EXPECT_EQ(Keywords(element, {"empty"}), "Stroll Perch");

    // Without a table "elt" is nil and only attribute conditions hold.
    KeywordElement bare;
    // The bare element's attribute conditions still hold through its parent, giving the same two
    // words.
    bare.SetParent(&element);
    EXPECT_EQ(Keywords(bare), "Stroll Perch");
    EXPECT_EQ(ZephTest::RunLua(state_, "assert(elt == nil)"), "");
}

TEST_F(KeywordsTest, RedefinitionsMergeAndAConditionKeepsPriorityOverABody)
{
    // First load: Run by a true body, Jump by a condition.
    Load(R"(<k><anim word="Run">return true</anim><anim word="Jump" condition="IsJumping"/></k>)");
    // Second load: Run's body becomes false, "return (" fails to compile and leaves false in
    // place, and Jump gains a true body.
    Load(R"(<k><anim word="Run">return false</anim><anim word="Run">return (</anim>
              <anim word="Jump">return true</anim></k>)");
    KeywordElement element;
    GiveTable(element);
    EXPECT_EQ(Keywords(element), "") << "the later body replaced the first; one that does not compile changes nothing";
    EXPECT_EQ(definitions_.FindGroup("default")->size(), 2u);
    element.SetAttribute(SYS::Symbol("IsJumping"), 1);
    // Jump's body alone would return true, but the condition from the first load decides it.
    EXPECT_EQ(Keywords(element), "Jump") << "the condition stays and decides";
    element.SetAttribute(SYS::Symbol("IsJumping"), 0);
    // With IsJumping at 0, Jump is off even though its body returns true.
    EXPECT_EQ(Keywords(element), "");
}

TEST_F(KeywordsTest, TheExternalRootCopyIsReadFirstAndTheLocalFileWins)
{
    std::filesystem::create_directories("External/Models");
    std::filesystem::create_directories("Models");
    // The external copy sits at the root joined to the same relative path.
    std::ofstream("External/Models/anims.xml")
        << R"(<k><anim word="Wave" condition="External"/><anim word="Nod" condition="External"/></k>)";
    std::ofstream("Models/anims.xml") << R"(<k><anim word="Wave" condition="Local"/></k>)";
    ZephTest::LogCapture messages(SYS::Message);
    // The external copy is loaded first, then the local one, which overrides its Wave while its
    // Nod stays.
    LSD::LoadKeywords(definitions_, "Models/anims.xml", "External", *state_);
    ASSERT_EQ(messages.lines.size(), 2u);
    EXPECT_NE(messages.lines[0].find("Loading keywords definitions: External/Models/anims.xml"), std::string::npos);
    EXPECT_NE(messages.lines[1].find("Loading keywords definitions: Models/anims.xml"), std::string::npos);
    const LSD::KeywordGroup& group = *definitions_.FindGroup("default");
    EXPECT_EQ(group.at(SYS::Symbol("Wave")).condition, SYS::Symbol("Local"));
    EXPECT_EQ(group.at(SYS::Symbol("Nod")).condition, SYS::Symbol("External"));

    // Neither the external nor the local copy exists, so nothing is loaded or logged.
    LSD::LoadKeywords(definitions_, "Models/missing.xml", "External", *state_);
    EXPECT_EQ(messages.lines.size(), 2u) << "missing files are skipped silently";
}

TEST_F(KeywordsTest, TheSampleKeywordsWalkAndStand)
{
    LSD::LoadKeywordFile(std::string(ZEPH_DATA) + "/Models/keywords.xml", definitions_, *state_);
    KeywordElement element;
    GiveTable(element);
    // A table whose every missing field reads 0, so each body finds numbers where it looks.
    ASSERT_EQ(ZephTest::RunLua(state_, "t = {} setmetatable(t, {__index = function() return 0 end})"), "");
    element.luaObject = state_->GetGlobal("t");
    // With every attribute and field at zero, the sample file gives Stand.
    EXPECT_EQ(Keywords(element), "Stand");
    element.SetAttribute(SYS::Symbol("IsWalking"), 1);
    // IsWalking is set both as an attribute and in the table, so conditions and bodies both see
    // it.
    element.luaObject.SetNumber("IsWalking", 1);
    EXPECT_EQ(Keywords(element), "Walk");
}

using EngineKeywordsTest = SimTest::EngineTest;

// The path is relative to the data folder.
TEST_F(EngineKeywordsTest, AddKeywordsReadsFilesInsideTheDataFolderOnly)
{
    std::filesystem::create_directories("Models");
    std::ofstream("Models/more.xml") << R"(<k><group name="moods"><anim word="Happy" condition="Joy"/></group></k>)";
    EXPECT_EQ(Lua("GameEngine:AddKeywords('Models/more.xml')"), "");
    ASSERT_NE(engine->GetKeywordDefinitions().FindGroup("moods"), nullptr);

    ZephTest::LogCapture errors(SYS::Error);
    // A path leaving the folder logs one error but raises no Lua error.
    EXPECT_EQ(Lua("GameEngine:AddKeywords('../outside.xml')"), "");
    ASSERT_EQ(errors.lines.size(), 1u);
    EXPECT_NE(errors.lines[0].find("leaves the data and home folders"), std::string::npos);
    // A non-string argument does raise a Lua error.
    EXPECT_NE(Lua("GameEngine:AddKeywords(1)"), "");
}
} // namespace

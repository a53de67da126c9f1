// The ".ui" reader: versions, connections and the confined Lua of slot chunks.
#include "DocumentFixture.h"
#include "gui/GUI/Root.h"

namespace
{
// The panel holds BtnA and Other in a vertical layout, and BtnOutside is a second top-level
// widget, so a pattern matching "Btn.*" also names a widget outside the panel's subtree.
const char* const kPanel = "<widget class='QWidget' name='Panel'><layout class='QVBoxLayout'>"
                           "<item><widget class='QWidget' name='BtnA'><property name='pressable'><bool>true</bool>"
                           "</property></widget></item>"
                           "<item><widget class='QWidget' name='Other'/></item></layout></widget>"
                           "<widget class='QWidget' name='BtnOutside'/>";

// Builds one connection whose receiver is LUA, so the slot text is a Lua chunk; the tests pass
// chunks that return the function to connect, or chunks that fail to.
std::string Connection(const std::string& sender, const std::string& signal, const std::string& slot)
{
    return "<connection><sender>" + sender + "</sender><signal>" + signal + "</signal><receiver>LUA</receiver><slot>" +
           slot + "</slot></connection>";
}

// Each case writes a document holding the panel, parses it, and checks the result against the log:
// a load must log nothing, and a refusal must log a line naming the file. "4.5" and "5" load like
// "5.0", while "4", "5.1", "6.0", text and a missing attribute are refused.
TEST_F(DocumentTest, VersionsRoundingUpToFiveLoadAndOthersAreRefusedWithAReport)
{
    const struct
    {
        const char* version;
        bool loads;
    } cases[] = {{"4.5", true},  {"5", true},    {"5.0", true},  {"4", false},
                 {"5.1", false}, {"6.0", false}, {"abc", false}, {nullptr, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.version ? c.version : "missing");
        // The capture keeps lines across iterations, so it is emptied before each case.
        errors->lines.clear();
        // A null version writes the ui element with no version attribute at all.
        Write("v.ui", c.version ? Ui(kPanel, c.version) : std::string("<ui>") + kPanel + "</ui>");
        EXPECT_EQ(handler->ParseUiFile("v.ui") != nullptr, c.loads);
        EXPECT_EQ(errors->lines.empty(), c.loads);
        if (!c.loads)
        {
            EXPECT_NE(errors->lines.front().find("v.ui"), std::string::npos) << errors->lines.front();
        }
    }
}

// The panel is created under the dialog's content and BtnOutside on its own. Clicks on Panel,
// BtnA, Other and BtnOutside must leave "Panel;BtnA;". Other does not match the pattern, and
// BtnOutside's click adds nothing even though its name matches.
TEST_F(DocumentTest, ASenderPatternConnectsTheCreatedSubtreeOnlyAndLoadedFollowsTheConnections)
{
    Write("Interface/menu.ui",
          Ui(std::string(kPanel) + "<connections>" +
             Connection("Btn.*|Panel", "clicked()",
                        "return function(w) clicked = (clicked or '') .. w:Name() .. ';' end") +
             Connection(".*", "loaded()", "return function(w) loaded = (loaded or '') .. w:Name() .. ';' end") +
             "</connections>"));
    GUI::ParsedXML* document = handler->ParseUiFile("Interface/menu.ui");
    ASSERT_NE(document, nullptr);
    GUI::Dialog* dialog = NewDialog();
    GUI::Widget* panel = document->CreateWidget(dialog->Content, "Panel");
    ASSERT_NE(panel, nullptr);
    // No parent owns this widget, so the test deletes it after the click.
    GUI::Widget* outside = document->CreateWidget(nullptr, "BtnOutside");
    for (GUI::Widget* widget : GUI::FindWidgetsByName(panel, ".*"))
        widget->Click();
    outside->Click();
    delete outside;
    EXPECT_EQ(lua->GetGlobal("clicked").GetString(), std::string("Panel;BtnA;"));
    // loaded() fired once per widget of the panel's subtree when it was created, with no click:
    // Panel, BtnA, Other, and not BtnOutside.
    EXPECT_EQ(lua->GetGlobal("loaded").GetString(), std::string("Panel;BtnA;Other;"));
}

// Three failures: a chunk returning a number, one that does not compile, and one that raises while
// running. Each must leave the panel without a clicked() signal and log exactly one line.
TEST_F(DocumentTest, SlotsThatReturnNoFunctionOrDoNotCompileConnectNothingAndAreReported)
{
    for (const char* slot : {"return 5", "return function(", "error('broken')"})
    {
        SCOPED_TRACE(slot);
        errors->lines.clear();
        Write("s.ui",
              Ui(std::string(kPanel) + "<connections>" + Connection("Panel", "clicked()", slot) + "</connections>"));
        GUI::ParsedXML* document = handler->ParseUiFile("s.ui");
        ASSERT_NE(document, nullptr);
        // Passing the Lua state makes LoadWidget run the slot chunks; the returned panel belongs
        // to the test.
        GUI::Widget* panel = document->LoadWidget("Panel", lua);
        EXPECT_EQ(panel->Signals.Find("clicked()"), nullptr);
        EXPECT_EQ(errors->lines.size(), 1u);
        delete panel;
    }
}

// The chunk's require must find helper.lua beside m.ui in Interface. The test first points
// LUA_PATH and package.path elsewhere, and both must hold those values again afterwards.
TEST_F(DocumentTest, ASlotChunkRequiresAModuleBesideItsDocumentAndTheSearchPathsComeBack)
{
    Write("Interface/helper.lua", "return {value = 'from beside'}");
    Write("Interface/m.ui",
          Ui(std::string(kPanel) + "<connections>" +
             Connection("Panel", "clicked()",
                        "local helper = require('helper') return function() found = helper.value end") +
             "</connections>"));
    // './?.lua' looks in the current folder, where helper.lua is not, so a successful require
    // shows the document's folder was searched.
    ASSERT_EQ(Run("LUA_PATH = 'kept' package.path = './?.lua'"), "");
    GUI::Widget* panel = handler->ParseUiFile("Interface/m.ui")->LoadWidget("Panel", lua);
    panel->Click();
    delete panel;
    // found is set by the function the chunk returned, which runs on the click.
    EXPECT_EQ(lua->GetGlobal("found").GetString(), std::string("from beside"));
    EXPECT_EQ(Run("assert(LUA_PATH == 'kept' and package.path == './?.lua')"), "");
}

// At load the chunk tries three things: opening a file above the current folder, opening one in
// the system temp folder, and running a command. pcall keeps each failure from ending the chunk,
// so its function still connects.
TEST_F(DocumentTest, SlotChunksCannotReachFilesOutsideNorRunCommandsAndStillConnect)
{
    const std::string outside = std::filesystem::temp_directory_path() / "zeph-confined-outside";
    // Removes a file left by an earlier run, so the check below covers this run only.
    std::filesystem::remove(outside);
    Write("Interface/c.ui",
          Ui(std::string(kPanel) + "<connections>" +
             Connection("Panel", "clicked()",
                        "results = {pcall(io.open, '../escaped', 'w'), pcall(io.open, '" + outside +
                            "', 'w'), pcall(os.execute, 'touch executed')} reachedExecute = _G.os.execute ~= nil"
                            " return function() clicked = true end") +
             "</connections>"));
    // The real globals have a command runner the confined code must not reach.
    ASSERT_EQ(Run("os = os or {} os.execute = function() executed = true end"), "");
    GUI::Widget* panel = handler->ParseUiFile("Interface/c.ui")->LoadWidget("Panel", lua);
    panel->Click();
    delete panel;
    EXPECT_TRUE(lua->GetGlobal("clicked").GetBoolean());
    // The replaced os.execute in the real globals sets executed, so nil here shows the chunk's
    // call never reached it.
    EXPECT_TRUE(lua->GetGlobal("executed").IsNil());
    EXPECT_FALSE(std::filesystem::exists("../escaped"));
    EXPECT_FALSE(std::filesystem::exists(outside));
    EXPECT_FALSE(std::filesystem::exists("executed"));
    // Had _G.os been nil, the chunk would have raised and clicked would be unset. So the chunk's
    // _G has an os table, but that table has no execute.
    EXPECT_TRUE(lua->GetGlobal("reachedExecute").IsBoolean());
    EXPECT_FALSE(lua->GetGlobal("reachedExecute").GetBoolean());
}
} // namespace

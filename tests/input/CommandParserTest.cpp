/*
 * Exercises CommandParser, which reads XML command documents into a CommandManager. The documents
 * cover command groups named by comma lists, modifier definitions, default modifiers, event and
 * control elements, weights and speeds, Lua elements, error reports, and files read through a
 * style sheet under a folder rule. Parsing only stores definitions: Category(name) then calls
 * CreateCategory to build a category from them, and categories_ keeps what it builds alive.
 * Documents are made in memory by Document and passed to ParseDocument. The fixture moves the
 * working directory into the fixtures folder so relative file names resolve there, and restores it
 * on destruction.
 */
#include "input/CommandParser.h"

#include "core/SYS/Paths.h"
#include "core/XML/Platform.h"
#include "core/XML/StyleSheetParameter.h"
#include "input/Command.h"
#include "input/CommandCategory.h"
#include "input/CommandManager.h"
#include "input/InputTest.h"
#include "platform/lua/LuaObject.h"
#include "support/LuaStateFixture.h"

#include <cfloat>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>

namespace
{
using namespace ZephTest;
namespace fs = std::filesystem;

// A document parsed from text, for the parser to take over.
xercesc::DOMDocument* Document(const std::string& text)
{
    // Xerces would free its document together with the parser at return, so on success
    // adoptDocument hands ownership to the caller. On any parse error the result is null, which
    // ParseDocument rejects.
    xercesc::XercesDOMParser parser;
    xercesc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(text.data()), text.size(), "test");
    parser.parse(source);
    return parser.getErrorCount() == 0 ? parser.adoptDocument() : nullptr;
}

std::string Names(const IPT::ModifierManager& modifiers)
{
    // Joins the modifier names with commas, for example "CTRL" or "SHFT,CTRL", and gives an empty
    // string when there are none.
    std::string names;
    for (const IPT::Modifier* modifier : modifiers.GetModifiers())
        names += (names.empty() ? "" : ",") + modifier->GetName();
    return names;
}

class CommandParserTest : public InputTest
{
protected:
    CommandParserTest()
    {
        // The XML layer is initialised before any document is parsed. The Lua state is set before
        // SetCommandManager, because setting a manager also runs a stored script in its state.
        EXPECT_TRUE(XML::Initialize());
        manager_.luaState = lua_;
        parser_.SetCommandManager(&manager_);
        // Command files are named inside the data folder: the fixtures stand for it.
        previous_ = fs::current_path();
        // current_path changes the working directory of the whole process, so the destructor puts
        // it back for the tests that follow.
        fs::current_path(ZEPH_FIXTURES "/input");
    }
    ~CommandParserTest() override { fs::current_path(previous_); }

    // Every body is wrapped in one <commands> root element.
    bool Parse(const std::string& body) { return parser_.ParseDocument(Document("<commands>" + body + "</commands>")); }
    IPT::CommandCategory& Category(const std::string& name)
    {
        // The unique_ptr takes ownership of what CreateCategory returns, so the category lives as
        // long as the fixture or until categories_ is cleared.
        categories_.emplace_back(parser_.CreateCategory(name));
        return *categories_.back();
    }
    // Whether the command fires from the category in one frame with the keys held.
    bool Triggered(IPT::CommandCategory& category, const std::string& command, std::vector<int32_t> held)
    {
        bool triggered = false;
        Frame(now_ += 20,
              [&]
              {
                  for (int32_t code : held)
                      Hold(code);
                  category.Update();
                  triggered = category.binaryCommands.at(command)->IsTriggered();
              });
        devices_.Keyboard().down = {};
        return triggered;
    }
    std::string Global(const char* name)
    {
        // An unset global is shown as the text "nil", so that comparisons stay on strings.
        return lua_->GetGlobal(name).IsNil() ? "nil" : lua_->GetGlobal(name).GetString();
    }

    LuaStateHolder luaHolder_;
    LuaPlus::LuaState* lua_ = luaHolder_.state;
    IPT::CommandManager manager_;
    IPT::CommandParser parser_;
    std::vector<std::unique_ptr<IPT::CommandCategory>> categories_;
    fs::path previous_;
    uint32_t now_ = 1000;
};

// A binary_on event bound to the space key, reused as a plain binding.
const char kSpace[] = "<binary_on><binary_control device='keyboard' name='KEY_SPACE'/></binary_on>";

TEST_F(CommandParserTest, GroupNameListsFeedEveryCategoryTheyName)
{
    // The groups test the naming rules in turn. 'A,B' feeds both categories. ' C' with a leading
    // blank does not name C. Two 'C' groups merge, and a nameless binary_command adds nothing.
    // 'D,,E' contains an empty piece.
    ASSERT_TRUE(Parse(std::string("<command_group name='A,B'><binary_command name='Jump'>") + kSpace +
                      "</binary_command></command_group>"
                      "<command_group name=' C'><binary_command name='Blank'/></command_group>"
                      "<command_group name='C'><binary_command name='First'/></command_group>"
                      "<command_group name='C'><binary_command name='Second'/><binary_command/></command_group>"
                      "<command_group name='D,,E'><axis_command name='Turn'/></command_group>"));
    IPT::CommandCategory& a = Category("A");
    IPT::CommandCategory& b = Category("B");
    ASSERT_EQ(a.binaryCommands.count("Jump"), 1u);
    EXPECT_EQ(a.binaryCommands.at("Jump"), b.binaryCommands.at("Jump")) << "one command in both";
    // A and B each build Jump from the same definition onto the one shared command, so the space
    // binding appears twice.
    EXPECT_EQ(a.binaryCommands.at("Jump")->GetControlsText(), "KEY_SPACEKEY_SPACE") << "each reading binds again";

    IPT::CommandCategory& c = Category("C");
    // The two commands counted are First and Second.
    EXPECT_EQ(c.binaryCommands.size(), 2u) << "no blank-led name, both groups of the name";
    EXPECT_EQ(c.binaryCommands.count("Blank"), 0u);
    EXPECT_EQ(Category("E").axisCommands.count("Turn"), 1u);
    EXPECT_EQ(Category("").axisCommands.size(), 0u) << "empty pieces name nothing";
    EXPECT_TRUE(Category("Z").binaryCommands.empty());
}

TEST_F(CommandParserTest, ModifierElementsDefineOnlyNewModifiers)
{
    // SHFT already exists, so its new definition is skipped. FN is new and gets a <key> element
    // and a right mouse button.
    ASSERT_TRUE(Parse("<modifier name='SHFT'><binary_control device='keyboard' name='KEY_A'/></modifier>"
                      "<modifier name='FN'><key device='keyboard' name='KEY_F'/>"
                      "<binary_control device='mouse' name='BUTTON_RIGHT'/></modifier>"
                      "<command_group name='game'><binary_command name='Boost'><binary_on modifiers='FN'>"
                      "<binary_control device='keyboard' name='b'/></binary_on></binary_command></command_group>"));
    IPT::ModifierManager& table = devices_.GetModifierTable();
    Hold(kKeyA);
    EXPECT_FALSE(table.FindModifier("SHFT")->IsOn()) << "the predefined SHFT keeps its keys";
    Hold(0x21);
    // This keyboard code turns FN on, and FN defines no keyboard control other than its <key>
    // element.
    EXPECT_TRUE(table.FindModifier("FN")->IsOn()) << "any tag reads as a control";
    devices_.Keyboard().down = {};
    // Switch 2 is the mouse control that FN's BUTTON_RIGHT reads.
    devices_.Mouse().Switch(2).on = true;
    EXPECT_TRUE(table.FindModifier("FN")->IsOn());
    devices_.Mouse().Switch(2).on = false;
    IPT::CommandCategory& game = Category("game");
    // Boost's binding names FN, so b alone is not enough.
    EXPECT_FALSE(Triggered(game, "Boost", {kKeyB}));
    EXPECT_TRUE(Triggered(game, "Boost", {kKeyB, 0x21}));
}

TEST_F(CommandParserTest, UseModifiersGivesGroupsADefault)
{
    // use_modifiers gives a default to each group inside it. 'own' overrides the default, an empty
    // modifiers attribute keeps it, and a group outside gets none.
    ASSERT_TRUE(Parse("<use_modifiers modifiers='CTRL'><command_group name='plain'/>"
                      "<command_group name='own' modifiers='SHFT'/><command_group name='empty' modifiers=''/>"
                      "</use_modifiers><command_group name='outside'/>"));
    EXPECT_EQ(Names(Category("plain").GetModifiers()), "CTRL");
    EXPECT_EQ(Names(Category("own").GetModifiers()), "SHFT");
    EXPECT_EQ(Names(Category("empty").GetModifiers()), "CTRL");
    EXPECT_EQ(Names(Category("outside").GetModifiers()), "");
}

TEST_F(CommandParserTest, ReleasedEventsTakeTheirPressTimes)
{
    ASSERT_TRUE(Parse("<command_group name='game'><binary_command name='Throw'>"
                      "<binary_released max_pressed_time='500' min_pressed_time='100'>"
                      "<binary_control device='keyboard' name='a'/></binary_released></binary_command>"
                      "</command_group>"));
    IPT::CommandCategory& game = Category("game");
    const struct
    {
        uint32_t held;
        bool fires;
    } rows[] = {{60, false}, {300, true}, {600, false}};
    for (const auto& row : rows)
    {
        bool fired = false;
        // Frames come every 20 ms. The key is held while time < held and released at time == held,
        // so a 60-row presses at 0, 20 and 40 and releases at 60, a press of 60 ms by the frame
        // clock.
        for (uint32_t time = 0; time <= row.held; time += 20)
            Frame(now_ += 20,
                  [&, time]
                  {
                      Hold(kKeyA, time < row.held);
                      game.Update();
                      // The result is gathered across all frames, because a released event can
                      // only fire in the frame where the key goes up.
                      fired = fired || game.binaryCommands.at("Throw")->IsTriggered();
                  });
        EXPECT_EQ(fired, row.fires) << row.held << " ms press";
    }
}

TEST_F(CommandParserTest, ValueCommandsReadWeightsSpeedsAndNestedModifiers)
{
    // Free has no maxspeed. Turn's ' 1.5' has a leading blank, and its key weight '-0.25x' carries
    // a trailing letter. Look binds YUP under SHFT and YDOWN under a nested CTRL, and its empty
    // <lua/> connects nothing.
    ASSERT_TRUE(Parse("<command_group name='game'>"
                      "<axis_command name='Free'><analogic_control device='joypad' name='XRIGHT'/></axis_command>"
                      "<axis_command name='Turn' maxspeed=' 1.5'>"
                      "<analogic_control device='joypad' name='XRIGHT' weight='2'/>"
                      "<binary_control device='keyboard' name='a' weight='-0.25x'/></axis_command>"
                      "<analogic_command name='Look'><modifiers modifiers='SHFT'>"
                      "<analogic_control device='joypad' name='YUP'/><modifiers modifiers='CTRL'>"
                      "<analogic_control device='joypad' name='YDOWN'/></modifiers></modifiers>"
                      "<lua/></analogic_command></command_group>"));
    IPT::CommandCategory& game = Category("game");
    // Without a maxspeed attribute an axis command has no limit.
    EXPECT_EQ(game.axisCommands.at("Free")->GetMaxSpeed(), FLT_MAX);
    EXPECT_EQ(game.axisCommands.at("Turn")->GetMaxSpeed(), 1.5f);
    FakeJoypad& joypad = devices_.Joypad(0);
    // By the expectations below, XRIGHT reads axis 1, YUP axis 2 and YDOWN axis 3.
    joypad.Axis(1).value = 0.5f;
    joypad.Axis(2).value = 0.25f;
    joypad.Axis(3).value = 0.75f;
    float free = 0.0f, turn = 0.0f, lookShift = 0.0f, lookControl = 0.0f;
    Frame(now_ += 20,
          [&]
          {
              // A is held here too, but Free has no key binding, so its value is the axis alone.
              Hold(kKeyA);
              game.Update();
              free = game.axisCommands.at("Free")->GetValue();
          });
    Frame(now_ += 20,
          [&]
          {
              Hold(kKeyA);
              game.Update();
              turn = game.axisCommands.at("Turn")->GetValue();
          });
    Frame(now_ += 20,
          [&]
          {
              devices_.Keyboard().down = {};
              Hold(kLeftShift);
              game.Update();
              lookShift = game.analogicCommands.at("Look")->GetValue();
          });
    Frame(now_ += 20,
          [&]
          {
              devices_.Keyboard().down = {};
              Hold(kLeftControl);
              game.Update();
              lookControl = game.analogicCommands.at("Look")->GetValue();
          });
    EXPECT_EQ(free, 0.5f) << "weight 1 by default";
    // 2 × 0.5 from the stick plus −0.25 × 1 from the held key gives 0.75, inside the 1.5 limit.
    EXPECT_EQ(turn, 2.0f * 0.5f - 0.25f) << "weights read as atof reads them";
    EXPECT_EQ(lookShift, 0.25f) << "outer SHFT";
    EXPECT_EQ(lookControl, 0.75f) << "the inner CTRL replaces SHFT";
}

TEST_F(CommandParserTest, CompositeControlsBindOneAdapter)
{
    // all_control needs all its controls at once and ignores the <lua/> inside it. Of Select's
    // elements, only the first waitfordoubleclic yields a binding in the controls text.
    ASSERT_TRUE(Parse("<command_group name='game'>"
                      "<binary_command name='Save'><binary_pressed><all_control>"
                      "<binary_control device='keyboard' name='LCONTROL'/><binary_control device='keyboard' name='s'/>"
                      "<lua/></all_control></binary_pressed></binary_command>"
                      "<binary_command name='Select'><binary_on><waitfordoubleclic><lua/>"
                      "<binary_control device='mouse' name='BUTTON_LEFT'/></waitfordoubleclic>"
                      "<waitfordoubleclic/><unknown device='keyboard' name='a'/></binary_on>"
                      "<binary_hold><binary_control device='keyboard' name='a'/></binary_hold>"
                      "</binary_command></command_group>"));
    IPT::CommandCategory& game = Category("game");
    EXPECT_EQ(game.binaryCommands.at("Save")->GetControlsText(), "KEY_LCONTROL & KEY_AZERTY_S");
    EXPECT_EQ(game.binaryCommands.at("Select")->GetControlsText(), "BUTTON_LEFT") << "one binding";
    // One of Save's two keys alone does not fire; it fires once left control is held as well.
    EXPECT_FALSE(Triggered(game, "Save", {0x1F}));
    EXPECT_TRUE(Triggered(game, "Save", {0x1F, kLeftControl}));
}

TEST_F(CommandParserTest, LuaElementsConnectTheLastTextAndTheFileScriptRuns)
{
    // At the top level the last <lua> with text becomes the manager's script and is run, and the
    // empty one does not replace it. Inside a command the last non-empty <lua> is the connected
    // callback, here reading the command's name.
    ASSERT_TRUE(Parse("<lua>loaded = 'first'</lua><lua>loaded = 'file'</lua><lua></lua>"
                      "<command_group name='game'><binary_command name='Jump'>" +
                      std::string(kSpace) +
                      "<lua>ran = 'first'</lua><lua>ran = command</lua><lua/></binary_command></command_group>"));
    EXPECT_EQ(Global("loaded"), "file");
    EXPECT_EQ(manager_.script, "loaded = 'file'");
    IPT::CommandCategory& game = Category("game");
    Frame(now_ += 20,
          [&]
          {
              Hold(0x39);
              game.Update();
          });
    EXPECT_EQ(Global("ran"), "Jump");

    // A second manager, given the stored script when it is set on the parser. "loaded" is cleared
    // first so the expectation can show that the script ran again.
    IPT::CommandManager later;
    later.luaState = lua_;
    RunLua(lua_, "loaded = nil");
    parser_.SetCommandManager(&later);
    EXPECT_EQ(later.script, "loaded = 'file'");
    EXPECT_EQ(Global("loaded"), "file") << "a manager set afterwards runs the script too";
    // The fixture's manager is put back.
    parser_.SetCommandManager(&manager_);
}

TEST_F(CommandParserTest, HardwareControlElementsReportWhatTheyLack)
{
    // Each row pairs a control element with the one log line it should produce, or with nullptr
    // when it should log nothing. An unknown key name and a joypad number out of range stay
    // silent.
    const struct
    {
        const char* element;
        const char* report;
    } rows[] = {
        {"<binary_control name='a'/>", "Parse XML [Command] [Jump] missing DeviceName tag"},
        {"<binary_control device='keyboard'/>", "Parse XML [Command] [Jump] missing ControlName tag"},
        {"<binary_control device='Keyboard' name='a'/>", "Parse XML [Command] [Jump] unknown device [Keyboard]"},
        {"<all_control><binary_control device='pad' name='a'/></all_control>",
         "Parse XML [AllControl] [] unknown device [pad]"},
        {"<binary_control device='keyboard' name='NOKEY'/>", nullptr},
        {"<binary_control device='joypad' device_num='9' name='BUTTON_1'/>", nullptr},
    };
    for (const auto& row : rows)
    {
        // Earlier rows' log lines are dropped so that each row counts only its own report.
        capture_.lines.clear();
        ASSERT_TRUE(Parse(std::string("<command_group name='game'><binary_command name='Jump'><binary_on>") +
                          row.element + "</binary_on></binary_command></command_group>"));
        IPT::CommandCategory& game = Category("game");
        if (!row.report)
            EXPECT_TRUE(capture_.lines.empty()) << row.element;
        else
        {
            ASSERT_EQ(capture_.lines.size(), 1u) << row.element;
            EXPECT_NE(capture_.lines[0].find(row.report), std::string::npos) << capture_.lines[0];
        }
        // No row leaves a control that A can turn on, whether its report was logged or not.
        EXPECT_FALSE(Triggered(game, "Jump", {kKeyA})) << row.element << " binds a never-on control";
        // Destroying the categories lets each row's Jump be built again from that row's document
        // alone.
        categories_.clear();
    }
}

TEST_F(CommandParserTest, FilesAreReadThroughTheirStyleSheet)
{
    // XPathStringLiteral turns a value holding both quote kinds into an XPath literal that the
    // style sheet can take as a parameter.
    parser_.styleSheetParameters["group"] = XML::XPathStringLiteral("it's a \"group\"");
    ASSERT_TRUE(parser_.Parse("styled.xml"));
    EXPECT_EQ(Category("it's a \"group\"").binaryCommands.count("Jump"), 1u);
    // The name differs from the file only in letter case.
    ASSERT_TRUE(parser_.Parse("Plain.XML")) << "names resolve case-insensitively";
    EXPECT_EQ(Category("default").binaryCommands.count("Crouch"), 1u) << "a parameter does not touch a plain file";
}

TEST_F(CommandParserTest, AStyleSheetReadsAnExternalFileByItsUrl)
{
    // Inside the home folder: what a style sheet reads stays inside the data and home folders.
    const fs::path folder =
        fs::path(SYS::GetUserDataFolder()) / ("zeph input 'it's' \"x\" " + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::ofstream(folder / "Commands.xml") << "<bindings><command_group name='player'><binary_command name='Run'/>"
                                              "</command_group></bindings>";
    parser_.styleSheetParameters["externalFile"] = XML::XPathStringLiteral(XML::FileUrl((folder / "Commands.xml")));
    const bool parsed = parser_.Parse("styled.xml");
    // The folder is removed before the ASSERT, which would otherwise return early and leave it
    // behind.
    fs::remove_all(folder);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(Category("player").binaryCommands.count("Run"), 1u);
}

TEST_F(CommandParserTest, FilesThatCannotBeReadGiveEmptyCategories)
{
    const struct
    {
        const char* message;
        const char* file;
        const char* report;
    } rows[] = {
        {"no name", "", nullptr},
        {"leaving the data folder", "../plain.xml", "leaves the data and home folders"},
        {"an absolute path elsewhere", "/etc/hostname", "leaves the data and home folders"},
        {"missing", "missing.xml", "Unable to load XML file"},
        {"malformed", "broken.xml", "Unable to load XML file"},
        {"a declaration the reader throws at", "badversion.xml", "Unable to load XML file"},
    };
    for (const auto& row : rows)
    {
        // Each row starts from a successful parse of plain.xml, so the final check shows that a
        // failed parse leaves no definitions behind.
        ASSERT_TRUE(parser_.Parse("plain.xml"));
        capture_.lines.clear();
        EXPECT_FALSE(parser_.Parse(row.file)) << row.message;
        if (row.report)
        {
            ASSERT_FALSE(capture_.lines.empty()) << row.message;
            EXPECT_NE(capture_.lines[0].find(row.report), std::string::npos) << capture_.lines[0];
        }
        else
            EXPECT_TRUE(capture_.lines.empty()) << row.message;
    }
    EXPECT_TRUE(Category("default").binaryCommands.empty());
    // A null document, such as Document returns for bad text, is refused.
    EXPECT_FALSE(parser_.ParseDocument(nullptr));
}
} // namespace

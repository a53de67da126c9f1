// Style rules of included resource files, as the registers apply them to new widgets.
#include "DocumentFixture.h"
#include "display/TextureHandler.h"
#include "gui/GUI/Label.h"
#include "gui/GUI/ResourceFile.h"

namespace
{
// One style element with the given attributes and a single property. Empty attributes give a rule
// with neither class nor name.
std::string Rule(const std::string& attributes, const std::string& property, const std::string& value)
{
    return "<style " + attributes + "><property name='" + property + "'>" + value + "</property></style>";
}

std::string Text(const std::string& text)
{
    return "<string>" + text + "</string>";
}

// The properties text, when given, becomes the widget's own properties and is applied after every
// style rule.
std::string Widget(const std::string& className, const std::string& name, const std::string& properties = "")
{
    return "<widget class='" + className + "' name='" + name + "'>" + properties + "</widget>";
}

// Includes each file in the order given, and that order decides which file's rules apply later.
std::string Includes(std::initializer_list<const char*> files)
{
    std::string text = "<resources>";
    for (const char* file : files)
        text += std::string("<include location='") + file + "'/>";
    return text + "</resources>";
}

class StyleTest : public DocumentTest
{
protected:
    // Loads with no Lua state and keeps the widget in created, so it is freed after the test. The
    // cast yields null when the widget is no label.
    GUI::Label* Label(GUI::ParsedXML* document, const std::string& name)
    {
        GUI::Widget* widget = document->LoadWidget(name, nullptr);
        created.emplace_back(widget);
        return dynamic_cast<GUI::Label*>(widget);
    }

    std::vector<std::unique_ptr<GUI::Widget>> created;
};

// Beyond the levels, Plain's text comes out as "second file" because b.xml is read after a.xml at
// the same class level. LastRules matches both name rules, and the later one wins. Own keeps its
// own text over every rule.
TEST_F(StyleTest, LevelsComeFirstThenIncludesThenRulesAndTheElementsOwnPropertiesWin)
{
    // The first file selects the label level, the second the widget level below it: the label
    // level is applied last whatever the include order.
    Write("Interface/a.xml", "<RCC>" + Rule("class='QLabel'", "toolTip", Text("label level")) +
                                 Rule("class='QLabel'", "text", Text("first file")) + "</RCC>");
    // The GUI::Widget selector is the level below QLabel, so its tooltip is overwritten by a.xml's
    // label-level rule.
    Write("Interface/b.xml", "<RCC>" + Rule("class='GUI::Widget'", "toolTip", Text("widget level")) +
                                 Rule("class='QLabel'", "text", Text("second file")) +
                                 Rule("class='QLabel' name='Last.*'", "text", Text("earlier rule")) +
                                 Rule("class='QLabel' name='Last.*'", "text", Text("later rule")) + "</RCC>");
    Write("Interface/order.ui",
          Ui(Includes({"a.xml", "b.xml"}) + Widget("QLabel", "Plain") + Widget("QLabel", "LastRules") +
             Widget("QLabel", "Own", "<property name='text'>" + Text("own") + "</property>")));
    GUI::ParsedXML* document = handler->ParseUiFile("Interface/order.ui");
    ASSERT_NE(document, nullptr);
    // Both includes are kept, one per file.
    ASSERT_EQ(document->Includes.size(), 2u);

    const GUI::Label* plain = Label(document, "Plain");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->Tooltip, "label level") << "levels from the base up";
    EXPECT_EQ(plain->Text, "second file") << "files in include order";
    EXPECT_EQ(Label(document, "LastRules")->Text, "later rule") << "rules in file order";
    EXPECT_EQ(Label(document, "Own")->Text, "own") << "the element's own property after the rules";
    EXPECT_TRUE(errors->lines.empty());
}

// "Title.*" must match the whole name. TitleA matches, and SubTitle contains "Title" but does not
// start with it. TitleB fails the class part because it is a QWidget.
TEST_F(StyleTest, ClassAndNamePatternsMatchWholeNames)
{
    Write("Interface/r.xml", "<RCC>" + Rule("class='QLabel' name='Title.*'", "toolTip", Text("title")) + "</RCC>");
    Write("Interface/p.ui", Ui(Includes({"r.xml"}) + Widget("QLabel", "TitleA") + Widget("QWidget", "TitleB") +
                               Widget("QLabel", "SubTitle")));
    GUI::ParsedXML* document = handler->ParseUiFile("Interface/p.ui");
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(Label(document, "TitleA")->Tooltip, "title");
    // TitleB loads as a container, not a label, so it is deleted here instead of going through
    // Label.
    GUI::Widget* container = document->LoadWidget("TitleB", nullptr);
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->Tooltip, "") << "a container is no QLabel";
    delete container;
    EXPECT_EQ(Label(document, "SubTitle")->Tooltip, "") << "the name must match whole";
}

// Two documents include the same file under names differing only in case. Both must hold one
// shared include, whose attribute-less rule reaches the label.
TEST_F(StyleTest, IncludesDifferingInCaseShareOneContainer)
{
    Write("Interface/Shared.xml", "<RCC>" + Rule("", "toolTip", Text("shared")) + "</RCC>");
    Write("Interface/one.ui", Ui(Includes({"Shared.xml"}) + Widget("QLabel", "L")));
    Write("Interface/two.ui", Ui(Includes({"SHARED.XML"}) + Widget("QLabel", "L")));
    GUI::ParsedXML* one = handler->ParseUiFile("Interface/one.ui");
    GUI::ParsedXML* two = handler->ParseUiFile("Interface/two.ui");
    ASSERT_EQ(one->Includes.size(), 1u);
    ASSERT_EQ(two->Includes.size(), 1u);
    EXPECT_EQ(one->Includes[0], two->Includes[0]);
    EXPECT_EQ(Label(two, "L")->Tooltip, "shared");
}

// The named style sets its own style property to itself. It must be applied once, still set the
// tooltip, and log a line naming Loop.
TEST_F(StyleTest, ANamedStyleNamingItselfIsAppliedOnceWithAWarning)
{
    Write("Interface/loop.xml", "<RCC><style name='Loop'><property name='style'><string>Loop</string></property>"
                                "<property name='toolTip'><string>looped</string></property></style></RCC>");
    Write("Interface/loop.ui",
          Ui(Includes({"loop.xml"}) + Widget("QLabel", "L", "<property name='style'>" + Text("Loop") + "</property>")));
    GUI::ParsedXML* document = handler->ParseUiFile("Interface/loop.ui");
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(Label(document, "L")->Tooltip, "looped");
    ASSERT_FALSE(errors->lines.empty());
    EXPECT_NE(errors->lines.front().find("Loop"), std::string::npos) << errors->lines.front();
}

// "(unclosed" does not compile as a pattern. The document still loads, but without that include,
// and exactly one logged line names bad.xml.
TEST_F(StyleTest, APatternThatIsNoRegularExpressionRefusesItsFileWithAReport)
{
    Write("Interface/bad.xml", "<RCC>" + Rule("name='(unclosed'", "toolTip", Text("never")) + "</RCC>");
    Write("Interface/bad.ui", Ui(Includes({"bad.xml"}) + Widget("QLabel", "L")));
    GUI::ParsedXML* document = handler->ParseUiFile("Interface/bad.ui");
    ASSERT_NE(document, nullptr);
    EXPECT_TRUE(document->Includes.empty());
    ASSERT_EQ(errors->lines.size(), 1u);
    EXPECT_NE(errors->lines.front().find("bad.xml"), std::string::npos) << errors->lines.front();
}

// The resource file names Interface/skin as its texture path. Once the resource file handler is
// released, the texture handler's directory list must equal the one taken before.
TEST_F(StyleTest, TheFilesTextureFolderIsSearchedOnlyWhileTheFileIsRead)
{
    DPY::TextureHandler& textures = DPY::TextureHandler::Instance();
    const std::vector<std::string> before = textures.Directories();
    // The placeholder file makes the skin folder exist on disk.
    Write("Interface/skin/x.txt", "");
    Write("Interface/folder.xml", "<RCC path='Interface/skin'/>");
    ASSERT_NE(GUI::ResourceFileHandler::Instance().Get("Interface/folder.xml"), nullptr);
    GUI::ResourceFileHandler::Release();
    EXPECT_EQ(textures.Directories(), before);
    // Releases the texture handler singleton, so the next test starts with a new one.
    DPY::TextureHandler::Release();
}
} // namespace

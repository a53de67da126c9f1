// Roots and dialogs: content loading, drawing with the GUI's render states, picking,
// and the root's Lua table.
#include "DocumentFixture.h"
#include "display/Driver.h"
#include "display/Immediate2dQuad.h"
#include "gui/GUI/Font.h"
#include "gui/GUI/FontHandler.h"
#include "gui/GUI/Label.h"
#include "gui/GUI/Texture.h"

#include <algorithm>

namespace
{
// Depth-first, the tree runs Menu, Find, Group, ButtonB, ButtonA; ButtonB sits one level deeper
// inside Group. Lone is a label whose size policy carries stretch 3 across and 2 down. The include
// pulls in the styles.xml written in SetUp.
const char* const kDocument =
    "<resources><include location='styles.xml'/></resources>"
    "<widget class='QWidget' name='Menu'>"
    "  <widget class='QWidget' name='Find'/>"
    "  <widget class='QWidget' name='Group'><widget class='QWidget' name='ButtonB'/></widget>"
    "  <widget class='QWidget' name='ButtonA'/>"
    "</widget>"
    "<widget class='QLabel' name='Lone'><property name='sizePolicy'><sizepolicy><hsizetype>5</hsizetype>"
    "<vsizetype>5</vsizetype><horstretch>3</horstretch><verstretch>2</verstretch></sizepolicy></property></widget>";

class RootTest : public DocumentTest
{
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        // Containers the dialog creates itself carry the tooltip "styled" from this rule, which
        // lets the tests below tell them apart.
        Write("Interface/styles.xml", "<RCC><style class='QWidget' name=''><property name='toolTip'>"
                                      "<string>styled</string></property></style></RCC>");
        Write("Interface/d.ui", Ui(kDocument));
    }

    // The sample game's interface folder in the data folder.
    static void CopySampleInterface()
    {
        // Copies the sample interface into the relative Interface folder, where the tests' own
        // documents go, replacing files of the same name.
        std::filesystem::copy(std::string(ZEPH_DATA) + "/Interface", "Interface",
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
    }

    // Keeps the vector's order, so comparing the names checks order as well.
    static std::vector<std::string> Names(const std::vector<GUI::Widget*>& widgets)
    {
        std::vector<std::string> names;
        for (const GUI::Widget* widget : widgets)
            names.push_back(widget->Name);
        return names;
    }
};

// Four loads in a row. A container becomes the content with no wrapper, and a label gets a
// nameless wrapper. A missing name gives an empty wrapper, and an unreadable file keeps the
// current content.
TEST_F(RootTest, ALoadedContainerIsTheContentOtherWidgetsAreWrappedAndReloadingDestroysTheOld)
{
    GUI::Dialog* dialog = NewDialog();
    // Registers the root as GUI.Dlg, so the Lua check below can reach Menu by name.
    dialog->InitLuaState(lua, "Dlg");
    dialog->LoadWidgetFromFile("Menu", "Interface/d.ui");
    GUI::Container* menu = dialog->Content;
    ASSERT_EQ(menu->Name, "Menu");
    EXPECT_EQ(menu->Parent, &dialog->Container) << "no wrapper between the dialog and its content";
    EXPECT_EQ(Run("assert(GUI.Dlg.Menu:Name() == 'Menu')"), "");

    std::vector<std::string> destroyed;
    // Each widget of the old tree records its name when destroyed. Sorting removes any dependence
    // on destruction order.
    for (GUI::Widget* widget : GUI::FindWidgetsByName(menu, ".*"))
        widget->ConnectSignal(SYS::Symbol("destroyed()"),
                              [&destroyed](GUI::Widget* gone) { destroyed.push_back(gone->Name); });
    dialog->LoadWidgetFromFile("Lone", "Interface/d.ui");
    std::sort(destroyed.begin(), destroyed.end());
    EXPECT_EQ(destroyed, (std::vector<std::string>{"ButtonA", "ButtonB", "Find", "Group", "Menu"}));
    GUI::Container* wrapper = dialog->Content;
    EXPECT_EQ(wrapper->Name, "");
    EXPECT_EQ(wrapper->Tooltip, "styled") << "the document's rules for a nameless QWidget";
    EXPECT_EQ(Names(wrapper->Children), (std::vector<std::string>{"Lone"}));
    // The wrapper takes Lone's stretch factors, 3 and 2, from its size policy.
    EXPECT_EQ(wrapper->HorizontalStretch, 3u);
    EXPECT_EQ(wrapper->VerticalStretch, 2u);

    // A name the document lacks still replaces the content, with a new styled wrapper that has no
    // children.
    dialog->LoadWidgetFromFile("Missing", "Interface/d.ui");
    EXPECT_NE(dialog->Content, wrapper);
    EXPECT_EQ(dialog->Content->Tooltip, "styled");
    EXPECT_TRUE(dialog->Content->Children.empty()) << "an empty styled container";

    GUI::Container* before = dialog->Content;
    // none.ui is never written, so the file cannot be read.
    dialog->LoadWidgetFromFile("Menu", "Interface/none.ui");
    EXPECT_EQ(dialog->Content, before) << "an unreadable file changes nothing";
}

// Creating a dialog sets GUI.Root, and each new one replaces it. A lookup on the root table tries
// its methods first, then widget names as whole-name patterns at any depth.
TEST_F(RootTest, TheRootTableFindsWidgetsByPatternAfterItsMethods)
{
    NewDialog();
    ASSERT_EQ(Run("first = GUI.Root assert(first and first.__object)"), "") << "a new root is GUI.Root at once";
    GUI::Dialog* dialog = NewDialog();
    ASSERT_EQ(Run("assert(GUI.Root.__object ~= first.__object)"), "") << "the next root replaces it";
    dialog->InitLuaState(lua, "Dlg");
    dialog->LoadWidgetFromFile("Menu", "Interface/d.ui");
    // Children lists only direct children, so ButtonB inside Group is absent, and a non-widget
    // argument yields nil. The size is the fixture window's 640 by 480.
    const std::string checks = R"(
        local dlg = GUI.Dlg
        assert(type(dlg.Find) == 'function', 'methods before widget names')
        assert(dlg:Find('Find'):Name() == 'Find')
        assert(dlg['Button.*']:Name() == 'ButtonB', 'the first match in tree order, at any depth')
        assert(dlg.ButtonA:Name() == 'ButtonA' and dlg.ButtonA.Root == dlg)
        assert(dlg.Butto == nil and dlg.Nothing == nil, 'whole names only')
        assert(dlg:FindParent('Menu') == nil, 'the root container has no parent')
        assert(dlg:FindParent('Menu', dlg.ButtonB):Name() == 'Menu')
        assert(dlg:FindParent('Group', dlg.Group) == nil, 'never the start widget')
        local names = {}
        for child in dlg:Children(dlg.Menu) do names[#names + 1] = child:Name() end
        assert(table.concat(names, ',') == 'Find,Group,ButtonA', table.concat(names, ','))
        assert(dlg:Children(5) == nil)
        assert(dlg:GetWidth() == 640 and dlg:GetHeight() == 480)
    )";
    EXPECT_EQ(Run(checks), "");
    errors->lines.clear();
    // The Lua call raises nothing; the failure shows only as one logged line with "(404)" and the
    // texture's name alone, without folder or extension.
    EXPECT_EQ(Run("GUI.Dlg:ReloadTexture('Textures/none.png')"), "");
    ASSERT_EQ(errors->lines.size(), 1u);
    EXPECT_NE(errors->lines[0].find("(404)"), std::string::npos) << errors->lines[0];
    EXPECT_NE(errors->lines[0].find("Cannot reload texture: none (not loaded)"), std::string::npos) << errors->lines[0];
}

// Sets blend, depth, cull and fog states to known values, renders, and expects each value back
// afterwards. This runs once with the content visible and once hidden, when nothing is drawn.
TEST_F(RootTest, RenderPutsBackEveryStateItChangesAlsoWhenItDrawsNothing)
{
    DPY::Driver* driver = DPY::Driver::InstancePointer();
    ASSERT_NE(driver, nullptr);
    GUI::Dialog* dialog = NewDialog();
    dialog->LoadWidgetFromFile("Menu", "Interface/d.ui");
    for (const bool visible : {true, false})
    {
        SCOPED_TRACE(visible ? "visible" : "hidden");
        dialog->Container.SetVisibility(visible);
        driver->sourceBlend = DPY::kBlendOne;
        driver->destinationBlend = DPY::kBlendZero;
        driver->ApplyBlend();
        driver->SetZEnable(true);
        driver->SetZWriteEnable(true);
        driver->SetCullMode(2);
        driver->SetFogMode(1);
        dialog->Render();
        EXPECT_EQ(driver->sourceBlend, DPY::kBlendOne);
        EXPECT_EQ(driver->destinationBlend, DPY::kBlendZero);
        EXPECT_TRUE(driver->GetZEnable());
        EXPECT_TRUE(driver->GetZWriteEnable());
        EXPECT_EQ(driver->GetCullMode(), 2);
        EXPECT_EQ(driver->GetFogMode(), 1);
    }
    // The loop left fog mode at 1; it is set back to 0 for later tests.
    driver->SetFogMode(0);
}

// Records the 2D quads of a normal render, split by whether their texture is the default font's
// glyph texture. The picking pass must draw the same number of non-glyph quads and no glyph quads.
// Afterwards the quad shader must be unchanged and TextEnabled true.
TEST_F(RootTest, PickingDrawsTheSampleMenusFramesButNoText)
{
    CopySampleInterface();
    GUI::Dialog* dialog = NewDialog();
    dialog->LoadWidgetFromFile("MainMenu", "Interface/Menus.ui");
    ASSERT_EQ(dialog->Content->Name, "MainMenu");
    ASSERT_NE(GUI::DefaultFont, nullptr) << "the sample resource file's font";
    const DPY::AbstractTexture* glyphs = GUI::DefaultFont->Texture->DisplayTexture;
    DPY::Immediate2dQuad* quads = DPY::Immediate2dQuad::InstancePointer();
    const auto count = [&](bool text)
    {
        const auto& recorded = quads->GetRecording();
        return std::count_if(recorded.begin(), recorded.end(),
                             [&](const auto& quad) { return quad.texture && (quad.texture == glyphs) == text; });
    };
    quads->SetRecording(true);
    dialog->Render();
    const auto frames = count(false);
    EXPECT_GT(count(true), 0) << "the labels' glyphs";
    EXPECT_GT(frames, 0);
    // Clears the recording so the picking pass is counted alone.
    quads->ClearRecording();
    DPY_Shader* shader = quads->GetShader();
    dialog->RenderForPicking();
    EXPECT_EQ(count(true), 0) << "no text in the picking pass";
    EXPECT_EQ(count(false), frames) << "every frame as usual";
    EXPECT_EQ(quads->GetShader(), shader);
    EXPECT_TRUE(handler->TextEnabled);
    quads->SetRecording(false);
    quads->ClearRecording();
}

// Loads the sample loading screen, pushes it and presses Escape for one frame. The dialog must
// stay on top, and nothing may be logged.
TEST_F(RootTest, TheSampleLoadingBarLoadsAndEscapeLeavesItOpen)
{
    CopySampleInterface();
    GUI::Dialog* dialog = NewDialog();
    dialog->LoadWidgetFromFile("LoadingScreenDialog", "Interface/LoadingBar.ui");
    // Searches from the dialog's container, so the label is found whether the content is the
    // label's own container or a wrapper.
    const auto* label = dynamic_cast<GUI::Label*>(GUI::FindWidgetByName(&dialog->Container, "Label"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Text, "Loading...");
    handler->Dialogs->Push(dialog);
    Press({kEscape});
    EXPECT_EQ(handler->Dialogs->Top(), dialog);
    EXPECT_TRUE(errors->lines.empty()) << errors->lines.front();
}
} // namespace

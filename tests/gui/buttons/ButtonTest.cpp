#include "gui/GUI/Button.h"

#include "ButtonFixture.h"
#include "gui/GUI/Label.h"
#include "gui/GUI/LineEdit.h"
#include "gui/GUI/TextureHandler.h"
#include "gui/GUI/TextureProperties.h"
#include "gui/textures/TestLanguage.h"
#include "support/XmlText.h"

using GUI::AbstractButton;
using GUI::Button;
using GUI::Texture;

namespace
{
class PushButtonTest : public ZephTest::ButtonTest
{
protected:
    // A button at (10, 20) laid out at a fixed width, its height its own.
    Button* AddButton(const std::string& text, int width)
    {
        // A height of 0 leaves the height to layout. Pinning MinWidth and MaxWidth to the same
        // value fixes the width, and the white enabled colour makes the button drawable.
        auto* button = Add(new Button, GUI::Rect{10, 20, 0, 0});
        button->Name = "button";
        button->SetEnabledColorValue(0xFFFFFFFF);
        button->SetText(text);
        button->MinWidth = button->MaxWidth = uint32_t(width);
        // Shortening or wrapping the text to the pinned width happens in this layout pass, so
        // tests read TextBlock only after it.
        button->RecomputeLayout();
        return button;
    }

    // Pressed and released over the button, as the root does with the left button.
    static void ClickOn(AbstractButton* button)
    {
        // Hovered is written directly instead of through SetHovered, so no hover signals are
        // emitted and only the press and release signals appear.
        button->Hovered = true;
        button->SetPressed(true, 1, 2);
        button->SetPressed(false, 3, 4);
    }

    // The signals and the checked state seen by a slot connected after the button was made.
    void RecordClicks(AbstractButton* button)
    {
        RecordXY(button, "pressed()");
        RecordXY(button, "released()");
        Record(button, "changed()");
        // Reading IsChecked inside the slot shows whether the toggle has already happened when
        // clicked reaches a slot connected after construction.
        button->ConnectSignal(SYS::Symbol("clicked()"), [this, button](GUI::Widget*)
                              { events.push_back(button->IsChecked() ? "clicked() checked" : "clicked()"); });
    }
};
} // namespace

TEST_F(PushButtonTest, APlainButtonClicksWithoutToggling)
{
    Button* button = AddButton("ab", 100);
    RecordClicks(button);
    EXPECT_TRUE(button->Focusable);
    EXPECT_EQ(button->HorizontalStretch, 0) << "a button keeps its own size";
    // A plain button is focusable, has stretch 0, and a click gives pressed, released and clicked
    // with no changed, since nothing toggles.
    ClickOn(button);
    EXPECT_EQ(events, (std::vector<std::string>{"pressed():1,2", "released():3,4", "clicked()"}));
    EXPECT_FALSE(button->IsChecked());

    events.clear();
    // SetChecked and Check both have no effect while the button is not checkable.
    button->SetChecked(true);
    button->Check();
    EXPECT_FALSE(button->IsChecked()) << "not checkable";
    // Released after the pointer has left, so no clicked follows.
    button->SetPressed(true, 0, 0);
    button->Hovered = false;
    button->SetPressed(false, 0, 0);
    EXPECT_EQ(events, (std::vector<std::string>{"pressed():0,0", "released():0,0"})) << "released elsewhere";
}

TEST_F(PushButtonTest, ACheckableButtonTogglesBeforeLaterSlotsSeeTheClick)
{
    Button* button = AddButton("ab", 100);
    RecordClicks(button);
    // On a checkable button the state flips and changed is emitted before clicked, so the later
    // slot already sees the button checked.
    button->SetCheckable(true);
    ClickOn(button);
    EXPECT_TRUE(button->IsChecked());
    EXPECT_EQ(events, (std::vector<std::string>{"pressed():1,2", "released():3,4", "changed()", "clicked() checked"}));

    events.clear();
    // Click, as used for Return or Space, toggles and clicks without any pressed or released.
    button->Click();
    EXPECT_FALSE(button->IsChecked());
    EXPECT_EQ(events, (std::vector<std::string>{"changed()", "clicked()"})) << "Return or Space: no press";

    button->SetChecked(true);
    events.clear();
    // Turning checkable off clears the checked state and emits changed. Doing it a second time
    // emits nothing, and clicks afterwards no longer toggle.
    button->SetCheckable(false);
    EXPECT_FALSE(button->IsChecked());
    EXPECT_EQ(events, std::vector<std::string>{"changed()"}) << "once";
    events.clear();
    button->SetCheckable(false);
    ClickOn(button);
    EXPECT_FALSE(button->IsChecked());
    EXPECT_EQ(events, (std::vector<std::string>{"pressed():1,2", "released():3,4", "clicked()"}));
}

TEST_F(PushButtonTest, TextsThatDoNotFitAreShortened)
{
    // Letters advance 10, the dot 5: "..." is 15 wide.
    const struct
    {
        const char* text;
        int width;
        const char* shown;
    } cases[] = {
        {"abcd", 40, "abcd"},  {"abcdef", 40, "ab..."}, {"abcdef", 26, "a..."},
        {"abcdef", 24, "..."}, {"abcdef", 10, "..."},   {"", 10, ""},
    };
    // Worked from the advances: abcdef in 40 keeps ab... (20 + 15 = 35) because abc... would be
    // 45; in 26 only a... (25) fits; in 24 even that is too wide, so only the dots remain, and
    // they stay even at width 10 though they are 15 wide. GetText returns the full text in every
    // case.
    for (const auto& c : cases)
    {
        Button* button = AddButton(c.text, c.width);
        EXPECT_EQ(button->TextBlock.Text, c.shown) << c.text << " in " << c.width;
        EXPECT_EQ(button->GetText(), c.text);
        delete button;
    }

    Button* hidden = AddButton("abcdef", 40);
    hidden->SetVisibility(false);
    hidden->UpdateText();
    EXPECT_EQ(hidden->TextBlock.Text, "abcdef") << "a hidden button keeps its whole text";

    // Vertical stretch makes the text wrap instead of being shortened. abcd abcd would be 85 wide,
    // more than 50, so each word takes its own line, which gives two 13-pixel line steps plus one
    // 12-pixel glyph height.
    Button* wrapped = AddButton("abcd abcd abcd", 50);
    wrapped->SetVerticalStretch(1);
    wrapped->RecomputeLayout();
    EXPECT_EQ(wrapped->TextBlock.Text, "abcd abcd abcd") << "wrapped, never shortened";
    EXPECT_EQ(wrapped->Rect.height, 2 * 13 + 12) << "three lines";
}

TEST_F(PushButtonTest, TheTextIsLaidOutOnlyWhenItChanges)
{
    Button* button = AddButton("abcd", 100);
    // Drawing lays out the pending text and clears Dirty. Setting the same text again must not
    // mark it dirty, and the next Draw queues one glyph quad per letter of abcd.
    button->Draw();
    ASSERT_FALSE(button->TextBlock.Dirty);
    button->SetText("abcd");
    EXPECT_FALSE(button->TextBlock.Dirty) << "the same text lays out nothing";
    const size_t before = Glyphs().size();
    button->Draw();
    EXPECT_EQ(Glyphs().size(), before + 4);
    // A changed text is stored at once, but the button's rectangle changes only in a layout pass.
    button->SetText("abc");
    EXPECT_EQ(button->TextBlock.Text, "abc");
    EXPECT_EQ(button->Rect.width, 100) << "no layout pass of its own";
}

TEST_F(PushButtonTest, MarginsComeFromTheNinePatchOrThePadding)
{
    Button* button = AddButton("ab", 100);
    // Tile3x3 at 24 by 24 gives blocks 8 wide, and the margin is the larger of the padding and the
    // block width: padding 3 gives 8 and padding 12 gives 12. With ab at 20 wide, the width is 20
    // + 2 × 8 = 36 or 20 + 2 × 12 = 44, and the text starts at the button's x of 10 plus the
    // margin.
    button->SetTexture(MakeTexture("Tile3x3", 24, 24));
    ASSERT_EQ(button->Texture->Properties->GetBlockWidth(), 8u);
    const struct
    {
        uint32_t padding;
        uint32_t margin;
    } cases[] = {{3, 8}, {12, 12}};
    for (const auto& c : cases)
    {
        button->SetPadding(c.padding);
        // The minimum and maximum are reset on each round so the width follows the content instead
        // of the 100 that AddButton pinned.
        button->MinWidth = 0;
        button->MaxWidth = GUI::Widget::kDefaultMaxSize;
        button->RecomputeLayout();
        EXPECT_EQ(button->MarginX, c.margin) << "padding " << c.padding;
        EXPECT_EQ(button->MarginY, c.margin);
        EXPECT_EQ(button->Rect.width, int32_t(20 + 2 * c.margin)) << "the text and both margins";
        EXPECT_EQ(button->Rect.height, int32_t(12 + 2 * c.margin));
        const GUI::Rect text = button->GetTextRect();
        EXPECT_EQ(text.x, 10 + int32_t(c.margin));
        EXPECT_EQ(text.width, 20);
    }

    // With a SingleBlock texture and no padding the button grows to the texture's 64 by 40, though
    // ab needs only 20 by 12.
    button->SetTexture(MakeTexture("SingleBlock", 64, 40));
    button->SetPadding(0);
    button->RecomputeLayout();
    EXPECT_EQ(button->Rect.width, 64) << "at least the size of a plain texture";
    EXPECT_EQ(button->Rect.height, 40);
}

TEST_F(PushButtonTest, APressedCheckedButtonShowsThePressedThenTheCheckedTexture)
{
    Button* button = AddButton("ab", 100);
    Texture* normal = MakeTexture("SingleBlock", 8, 8);
    Texture* pressed = MakeTexture("SingleBlock", 8, 8, 32);
    Texture* checked = MakeTexture("SingleBlock", 8, 8, 16);
    button->SetTexture(normal);
    button->SetPressedTexture(pressed);
    button->SetCheckedTexture(checked);
    button->SetCheckable(true);
    button->SetChecked(true);
    button->Pressed = true;
    // A pressed and checked button queues the pressed texture first, then the checked one over it,
    // then its two glyphs, and the first glyph is drawn in white.
    button->Draw();
    ASSERT_GE(Recorded().size(), 2u);
    EXPECT_EQ(Recorded()[0].texture, pressed->DisplayTexture);
    EXPECT_EQ(Recorded()[1].texture, checked->DisplayTexture);
    EXPECT_EQ(Glyphs().size(), 2u) << "then the text";
    EXPECT_EQ(Recorded()[2].color, 0xFFFFFFFFu);

    Quads().ClearRecording();
    button->Pressed = false;
    button->SetChecked(false);
    // Neither pressed nor checked, the button queues the normal texture and the two glyphs.
    button->Draw();
    EXPECT_EQ(Recorded()[0].texture, normal->DisplayTexture);
    EXPECT_EQ(Recorded().size(), 3u) << "no checked texture";
}

TEST_F(PushButtonTest, AButtonWithoutTextureOrColourIsNotDrawn)
{
    // Added without AddButton, so no enabled colour is set. With no texture either, DrawIfVisible
    // queues nothing, glyphs included.
    auto* button = Add(new Button, GUI::Rect{0, 0, 50, 20});
    button->SetText("ab");
    button->RefreshColors();
    button->DrawIfVisible();
    EXPECT_TRUE(Recorded().empty()) << "the frame's transparent colours";
}

TEST_F(PushButtonTest, TextColoursFollowTheStateAndTheParent)
{
    Button* button = AddButton("ab", 100);
    // The text colour is multiplied by the parent channel by channel, so red 0xFF times 0x80 over
    // 255 gives 0x80. Once the button is disabled, the disabled colour takes the text colour's
    // place: 0x7F times 0x80 over 255 rounds down to 0x3F in every colour channel, and the red no
    // longer counts.
    root->SetEnabledColorValue(0xFF808080);
    button->SetDisabledColorValue(0xFF7F7F7F);
    button->SetTextColor(0xFFFF0000);
    EXPECT_EQ(button->TextColor.Effective, 0xFF800000u) << "multiplied by the parent's colour";
    button->SetEnabled(false);
    EXPECT_EQ(button->TextColor.Effective, 0xFF3F3F3Fu) << "the disabled colour, multiplied";
}

TEST_F(PushButtonTest, ToolButtonsDrawNoTextAndTakeTheirTexturesSize)
{
    const std::string ui = "<ui><widget class=\"QToolButton\" name=\"tool\"><property name=\"text\"><string>abcd"
                           "</string></property><property name=\"texture\"><pixmap>nowhere</pixmap></property>"
                           "</widget></ui>";
    // Create builds the widget from the .ui text, and the pixmap name nowhere resolves to
    // MissingTexture. The tool button takes that texture's size and queues quads of that texture
    // alone, with no glyphs, yet still keeps its text.
    auto* tool = dynamic_cast<GUI::ToolButton*>(Create(ui, "tool"));
    ASSERT_NE(tool, nullptr);
    root->AddChild(0, tool);
    tool->RecomputeLayout();
    EXPECT_EQ(tool->Texture, GUI::MissingTexture);
    EXPECT_EQ(tool->Rect.width, GUI::MissingTexture->Width) << "the frame's size rule";
    EXPECT_EQ(tool->Rect.height, GUI::MissingTexture->Height);
    tool->Draw();
    EXPECT_FALSE(Recorded().empty());
    for (const auto& quad : Recorded())
        EXPECT_EQ(quad.texture, GUI::MissingTexture->DisplayTexture) << "its texture only, no text";
    // Publish exposes the widget to Lua under the given name. Run returns an empty string when the
    // chunk runs without error.
    Publish(tool, "tool");
    EXPECT_EQ(Run("assert(tool:Text() == 'abcd')"), "") << "the text is still kept";
}

TEST_F(PushButtonTest, PropertiesReadAndWriteBack)
{
    const std::string ui = "<ui><widget class=\"QPushButton\" name=\"push\">"
                           "<property name=\"checked\"><bool>true</bool></property>"
                           "<property name=\"checkable\"><bool>true</bool></property>"
                           "<property name=\"pressedTexture\"><pixmap></pixmap></property>"
                           "<property name=\"checkedTexture\"><pixmap>nil</pixmap></property>"
                           "<property name=\"textColor\"><string>ff102030</string></property>"
                           "<property name=\"alignment\"><set>Qt::AlignRight</set></property>"
                           "<property name=\"padding\"><number>x</number></property>"
                           "<property name=\"font\"><font>nowhere</font></property>"
                           "<property name=\"text\"><string>Start</string></property>"
                           "<widget class=\"QPushButton\" name=\"second\"/></widget>"
                           "<widget class=\"QPushButton\" name=\"checkedAfter\">"
                           "<property name=\"checkable\"><bool>true</bool></property>"
                           "<property name=\"checked\"><bool>true</bool></property>"
                           "<property name=\"padding\"><number>7</number></property></widget></ui>";
    // Properties are applied in document order, which is why checked placed before checkable is
    // ignored here. An empty pixmap name goes through the missing-texture rule while nil clears
    // the texture, and a padding that is not a number leaves 0.
    auto* push = dynamic_cast<Button*>(Create(ui, "push"));
    ASSERT_NE(push, nullptr);
    EXPECT_FALSE(push->IsChecked()) << "\"checked\" before \"checkable\" takes no effect";
    EXPECT_TRUE(push->IsCheckable());
    EXPECT_EQ(push->PressedTexture, GUI::MissingTexture) << "an empty name goes through the texture rule";
    EXPECT_EQ(push->CheckedTexture, nullptr);
    EXPECT_EQ(push->TextColor.Enabled, 0xFF102030u);
    EXPECT_EQ(push->TextBlock.HorizontalAlignment, 3);
    EXPECT_EQ(push->TextBlock.VerticalAlignment, 2) << "a direction not named keeps its value";
    EXPECT_EQ(push->Padding, 0u);
    EXPECT_EQ(push->TextBlock.Font, nullptr) << "an unknown font";
    EXPECT_EQ(push->Text, "Start");

    const struct
    {
        const char* property;
        const char* tag;
        const char* written;
    } writes[] = {
        {"alignment", "set", "Qt::AlignRight|Qt::AlignVCenter"},
        {"textColor", "string", "ff102030"},
        {"checkable", "bool", "true"},
        {"text", "string", "Start"},
        {"padding", "number", "0"},
    };
    // Each property's Write is looked up in the AbstractButtonRegister and fills an empty property
    // element. Alignment writes both directions joined by a bar, though only the horizontal one
    // was read.
    for (const auto& w : writes)
    {
        ZephTest::XmlText property("<property/>");
        GUI::AbstractButtonRegister::Instance()
            .Properties.at(w.property)
            ->Write(push, const_cast<xercesc::DOMElement*>(property.Root()));
        EXPECT_EQ(XML::GetChildText(property.Root(), w.tag, ""), w.written) << w.property;
    }

    // Built from the same text, checkedAfter shows the reverse order: checkable and then checked
    // ends up checked, and a numeric padding is read.
    auto* checkedAfter = dynamic_cast<Button*>(Create(ui, "checkedAfter"));
    ASSERT_NE(checkedAfter, nullptr);
    EXPECT_TRUE(checkedAfter->IsChecked());
    EXPECT_EQ(checkedAfter->Padding, 7u);
    delete push;
    delete checkedAfter;
}

TEST_F(PushButtonTest, PushButtonTextsAreTranslatedAndLineEditTextsAreNot)
{
    // The TestLanguage stays alive for the whole test so Create can translate through it. A push
    // button's text is replaced by its translation, while a line edit keeps the raw text in
    // CommittedText.
    ZephTest::TestLanguage language;
    const std::string ui = "<ui><widget class=\"QPushButton\" name=\"push\"><property name=\"text\"><string>Start"
                           "</string></property></widget><widget class=\"QLineEdit\" name=\"edit\"><property "
                           "name=\"text\"><string>Start</string></property></widget></ui>";
    auto* push = dynamic_cast<Button*>(Create(ui, "push"));
    auto* edit = dynamic_cast<GUI::LineEdit*>(Create(ui, "edit"));
    ASSERT_NE(push, nullptr);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(push->Text, "D\xE9marrer \xE0 l'\xE9t\xE9");
    EXPECT_EQ(edit->CommittedText, "Start");
    delete push;
    delete edit;
}

TEST_F(PushButtonTest, LuaMethods)
{
    Button* button = AddButton("ab", 100);
    Publish(button, "button");
    // The chunk fails at the first assert that does not hold, so an empty result means every call
    // and check in it succeeded.
    EXPECT_EQ(Run("button:SetCheckable(true) button:Check() assert(button:IsChecked())"
                  "button:SwitchChecked() assert(not button:IsChecked())"
                  "button:SetChecked(true) button:Uncheck() assert(not button:IsChecked())"
                  "assert(button:IsCheckable()) button:SetText('abc') assert(button:Text() == 'abc')"
                  "button:SetTextColor('ff00ff00') button:SetPressedTexture('nil') button:SetCheckedTexture(3)"),
              "");
    EXPECT_EQ(button->TextColor.Enabled, 0xFF00FF00u);
    // SetPressedTexture with nil stores EmptyTexture rather than null. A number given to
    // SetCheckedTexture is not taken as a texture, which leaves the earlier null in place.
    EXPECT_EQ(button->PressedTexture, GUI::EmptyTexture) << "\"nil\" is set and draws nothing";
    EXPECT_EQ(button->CheckedTexture, nullptr) << "nothing a texture: unchanged";
    // SetText refuses a number instead of converting it, and the Lua error text comes back from
    // Run.
    EXPECT_NE(Run("button:SetText(12)").find("bad argument"), std::string::npos) << "numbers are no strings";
    // An unknown font name raises no Lua error; it leaves the text block without a font.
    EXPECT_EQ(Run("button:SetFont('nowhere')"), "");
    EXPECT_EQ(button->TextBlock.Font, nullptr);
}

TEST_F(PushButtonTest, ButtonIteratorVisitsTheButtonsOfTheSubtree)
{
    auto* panel = Add(new GUI::Container);
    panel->Name = "panel";
    for (const char* name : {"first", "second"})
    {
        auto* button = new Button;
        button->Name = name;
        panel->AddChild(unsigned(panel->Children.size()), button);
    }
    auto* label = new GUI::Label;
    // After these inserts the children are edit, first, label, second: first and second were
    // appended, the label goes in at 1 and the line edit at 0.
    panel->AddChild(1, label);
    auto* edit = new GUI::LineEdit;
    edit->Name = "edit";
    panel->AddChild(0, edit);
    Publish(panel, "panel");
    // ButtonIterator calls the function for edit, first and second and skips the label, and the
    // error raised for first does not stop the walk. Passing 3 instead of a function raises no Lua
    // error.
    EXPECT_EQ(Run("names = {} panel:ButtonIterator(function(b) names[#names + 1] = b:Name() "
                  "if b:Name() == 'first' then error('stop') end end)"
                  "assert(table.concat(names, ',') == 'edit,first,second', table.concat(names, ','))"
                  "panel:ButtonIterator(3)"),
              "");
    // The one log line comes from the failing callback; the call with 3 adds none.
    EXPECT_EQ(log_->lines.size(), 1u) << "the failing call is reported; the walk goes on";
}

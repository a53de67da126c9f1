/*
 * Tests check boxes and radio buttons: how the box and text are laid out and drawn, how clicks
 * toggle them and emit changed(), how radio buttons in one container exclude each other, and how
 * the spacing property reads and writes XML. AddTo appends a named widget to a container and
 * records each changed() emission in events, so a test can compare the exact order of signals.
 * ClickOn stands for a mouse click over a widget.
 */
#include "gui/GUI/CheckBox.h"

#include "ButtonFixture.h"
#include "support/XmlText.h"

using GUI::CheckBox;
using GUI::RadioButton;

namespace
{
class CheckBoxTest : public ZephTest::ButtonTest
{
protected:
    // Appends at the current child count, so children keep the order they were added in. The slot
    // captures the name by value, so each event line tells which widget changed.
    template <class W> W* AddTo(GUI::Container* parent, const std::string& name)
    {
        auto* widget = new W;
        widget->Name = name;
        parent->AddChild(unsigned(parent->Children.size()), widget);
        widget->ConnectSignal(SYS::Symbol("changed()"),
                              [this, name](GUI::Widget*) { events.push_back(name + " changed"); });
        return widget;
    }

    // Hovered is set before the press and release pair, so the pair acts as a click over the
    // widget, as the toggle assertions below expect.
    static void ClickOn(GUI::Widget* widget)
    {
        widget->Hovered = true;
        widget->SetPressed(true, 0, 0);
        widget->SetPressed(false, 0, 0);
    }
};
} // namespace

TEST_F(CheckBoxTest, TheBoxLeadsAndTheTextFollows)
{
    auto* box = Add(new CheckBox, GUI::Rect{30, 40, 0, 0});
    box->SetTexture(MakeTexture("SingleBlock", 16, 16));
    box->SetPadding(2);
    box->SetSpacing(4);
    box->SetText("abcd");
    box->MinHeight = 30;
    box->RecomputeLayout();
    // Traced: padding 2 on both sides (4), the 16-pixel box texture, spacing 4, and "abcd" at four
    // letters of 10 (40) make 64. MinHeight 30 exceeds the content, so the height is 30.
    EXPECT_EQ(box->Rect.width, 2 * 2 + 16 + 4 + 40);
    EXPECT_EQ(box->Rect.height, 30);
    EXPECT_EQ(box->MarginX, 0u) << "the padding is used directly";
    box->Draw();
    ASSERT_FALSE(Recorded().empty());
    EXPECT_EQ(Recorded()[0].texture, box->Texture->DisplayTexture);
    EXPECT_FLOAT_EQ(Recorded()[0].corner0.x, 30 + 2 - 0.5f) << "x + padding";
    // (30 - 16) / 2 = 7 puts the box top at 47; textured quads shift half a pixel, giving 46.5.
    EXPECT_FLOAT_EQ(Recorded()[0].corner0.y, 40 + (30 - 16) / 2 - 0.5f) << "centred vertically";
    const auto glyphs = Glyphs();
    ASSERT_EQ(glyphs.size(), 4u);
    EXPECT_FLOAT_EQ(glyphs[0].corner0.x, 30 + 16 + 4 - 0.5f) << "left-aligned after the box and the spacing";
    // The text rectangle starts 20 right of the widget (box 16 plus spacing 4) and takes the rest
    // of the 64-pixel width, 44.
    const GUI::Rect text = box->GetTextRect();
    EXPECT_EQ(text.x, 30 + 20);
    EXPECT_EQ(text.width, 64 - 20);

    auto* bare = Add(new CheckBox, GUI::Rect{0, 0, 0, 0});
    bare->SetText("ab");
    bare->RecomputeLayout();
    // Without a texture, the width is just "ab" at 10 per letter, and the height is the font's
    // 12-pixel glyph height.
    EXPECT_EQ(bare->Rect.width, 20) << "without a texture the box has no size";
    EXPECT_EQ(bare->Rect.height, 12);
}

TEST_F(CheckBoxTest, ClicksToggleACheckBox)
{
    auto* box = AddTo<CheckBox>(root, "box");
    EXPECT_TRUE(box->IsCheckable());
    EXPECT_FALSE(box->IsChecked());
    ClickOn(box);
    EXPECT_TRUE(box->IsChecked());
    ClickOn(box);
    EXPECT_FALSE(box->IsChecked());
    EXPECT_EQ(events, (std::vector<std::string>{"box changed", "box changed"}));

    box->SetChecked(true);
    events.clear();
    // Turning checkability off while checked unchecks the box and emits changed() once. After
    // that, the click toggles nothing.
    box->SetCheckable(false);
    ClickOn(box);
    EXPECT_FALSE(box->IsChecked());
    EXPECT_EQ(events, std::vector<std::string>{"box changed"}) << "unchecked once; clicks do nothing more";
}

TEST_F(CheckBoxTest, RadioButtonsOfOneContainerAreExclusive)
{
    auto* group = Add(new GUI::Container);
    auto* other = Add(new GUI::Container);
    RadioButton* first = AddTo<RadioButton>(group, "first");
    CheckBox* box = AddTo<CheckBox>(group, "box");
    RadioButton* second = AddTo<RadioButton>(group, "second");
    RadioButton* third = AddTo<RadioButton>(group, "third");
    RadioButton* elsewhere = AddTo<RadioButton>(other, "elsewhere");
    box->SetChecked(true);
    elsewhere->SetChecked(true);
    // Checking the box and the other group's radio happened before the clear, so those emissions
    // do not appear below.
    events.clear();

    ClickOn(first);
    ClickOn(second);
    // The exclusive step, connected first, unchecks the sibling before later slots hear of the change.
    EXPECT_EQ(events, (std::vector<std::string>{"first changed", "first changed", "second changed"}));
    EXPECT_FALSE(first->IsChecked());
    EXPECT_TRUE(second->IsChecked());
    EXPECT_TRUE(box->IsChecked()) << "a check box among them is left alone";
    EXPECT_TRUE(elsewhere->IsChecked()) << "another container is another group";

    events.clear();
    // Clicking a radio button that is already checked emits nothing, because it is never toggled
    // off.
    ClickOn(second);
    EXPECT_TRUE(events.empty()) << "a click only checks";
    // SetChecked unchecks the checked sibling first, so "second changed" comes before "third
    // changed".
    third->SetChecked(true);
    EXPECT_EQ(events, (std::vector<std::string>{"second changed", "third changed"})) << "as a click does";
    events.clear();
    // A radio button can be unchecked directly, which leaves the group with none checked.
    third->SetChecked(false);
    EXPECT_EQ(events, std::vector<std::string>{"third changed"});
    EXPECT_FALSE(first->IsChecked() || second->IsChecked() || third->IsChecked()) << "none left checked";

    third->SetCheckable(false);
    ClickOn(third);
    EXPECT_FALSE(third->IsChecked()) << "the check-only click is blocked as the toggle was";
    third->SetCheckable(true);
    ClickOn(third);
    EXPECT_TRUE(third->IsChecked());
    // Only clicks on a radio button are check-only; SwitchChecked still flips it off.
    third->SwitchChecked();
    EXPECT_FALSE(third->IsChecked()) << "SwitchChecked still unchecks";
}

TEST_F(CheckBoxTest, SpacingIsAPropertyRadioButtonsReachToo)
{
    const std::string ui = "<ui><widget class=\"QRadioButton\" name=\"radio\"><property name=\"spacing\"><number>6"
                           "</number></property><property name=\"checked\"><bool>true</bool></property></widget>"
                           "<widget class=\"QCheckBox\" name=\"box\"><property name=\"spacing\"><number>many"
                           "</number></property></widget></ui>";
    auto* radio = dynamic_cast<RadioButton*>(Create(ui, "radio"));
    auto* box = dynamic_cast<CheckBox*>(Create(ui, "box"));
    ASSERT_NE(radio, nullptr);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(radio->GetSpacing(), 6u);
    EXPECT_TRUE(radio->IsChecked()) << "checkable from the start";
    // "many" is not a number, so the spacing keeps its default of 0.
    EXPECT_EQ(box->GetSpacing(), 0u) << "not a number";
    ZephTest::XmlText property("<property/>");
    // The spacing property is looked up on the check box factory and written from a radio button.
    // Write puts the value into a <number> child of the element.
    GUI::CheckBoxFactory::Instance().Properties.at("spacing")->Write(radio,
                                                                     const_cast<xercesc::DOMElement*>(property.Root()));
    EXPECT_EQ(XML::GetChildText(property.Root(), "number", ""), "6");
    delete radio;
    delete box;
}

/*
 * Checks how a label lays out, draws and reports its text, using a small test font whose advances
 * make every width computable by hand. Each test adds labels to the fixture's root and recomputes
 * layout after any change to width, stretch or font. It then reads the laid-out rect, the shown
 * text in TextBlock, or the quads recorded by a draw. Lua calls go through a published global, and
 * their errors come back as the text Run returns.
 */
#include "gui/GUI/Label.h"

#include "gui/GUI/Font.h"
#include "gui/textures/FontTableSupport.h"
#include "gui/textures/GuiWidgetFixture.h"

using GUI::Label;

namespace
{
// Letters a to d and the dot advance 10 (the dot 5), the space 5; glyphs 12 high, lines 13 apart.
class LabelTest : public ZephTest::GuiWidgetTest
{
protected:
    void SetUp() override
    {
        GuiWidgetTest::SetUp();
        // The dot glyph is appended to the letter table so that the ellipsis has a width: three
        // dots at 5 each make 15.
        font = ZephTest::LoadFont(ZephTest::LetterTable() + ZephTest::GlyphLine('.', 40, 0, 3, 3, 0, 9, 5),
                                  ZephTest::MakeBlankImage(64, 16));
        ASSERT_NE(font, nullptr);
        GUI::DefaultFont = font;
    }

    // A label laid out in the root at a fixed width.
    Label* AddLabel(const std::string& text, int width, unsigned verticalStretch)
    {
        Label* label = Add(new Label);
        label->SetText(text);
        label->SetHorizontalStretch(1);
        label->SetVerticalStretch(verticalStretch);
        // Equal minimum and maximum pin the width, so layout cannot widen the label to fit its
        // text.
        label->MinWidth = label->MaxWidth = uint32_t(width);
        label->RecomputeLayout();
        return label;
    }

    GUI::Font* font = nullptr;
};
} // namespace

TEST_F(LabelTest, OneLineLabelsAreShortenedWithAnEllipsis)
{
    Label* label = AddLabel("abcd abcd abcd", 40, 0);
    EXPECT_EQ(label->Rect.width, 40);
    EXPECT_EQ(label->TextBlock.Text, "ab...") << "20 + 15 fits in 40; abc... would need 45";
    EXPECT_EQ(label->Rect.height, 12) << "one line";
    Publish(label, "label");
    EXPECT_EQ(Run("assert(label:Text() == 'abcd abcd abcd')"), "") << "the full text";

    // At 10 pixels not even the 15-pixel ellipsis fits, yet the label still shows it rather than
    // nothing. Widened to 200, the full 130 pixels (12 letters at 10, 2 spaces at 5) fit and
    // nothing is cut.
    label->MinWidth = label->MaxWidth = 10;
    label->RecomputeLayout();
    EXPECT_EQ(label->TextBlock.Text, "...") << "even the ellipsis alone does not fit";
    label->MinWidth = label->MaxWidth = 200;
    label->RecomputeLayout();
    EXPECT_EQ(label->TextBlock.Text, "abcd abcd abcd");
}

TEST_F(LabelTest, StretchingLabelsWrapInstead)
{
    // A vertical stretch of 1 switches the label from shortening its text to wrapping it.
    Label* label = AddLabel("abcd abcd abcd", 50, 1);
    EXPECT_EQ(label->TextBlock.Text, "abcd abcd abcd") << "never shortened";
    EXPECT_EQ(label->TextBlock.WrapMode, 1);
    // Any two words take 40 + 5 + 40 = 85 pixels, more than 50, so each word gets its own line:
    // two 13-pixel line steps plus one 12-pixel glyph height.
    EXPECT_EQ(label->Rect.height, 2 * 13 + 12) << "three lines";
    label->Draw();
    // Twelve letters give twelve quads, so the two spaces queue none.
    EXPECT_EQ(Recorded().size(), 12u) << "every letter shows";
}

TEST_F(LabelTest, AFixedWidthLabelAsksForItsText)
{
    Label* label = Add(new Label);
    label->SetText("ab cd");
    label->RecomputeLayout();
    // Without stretch the width is the text's own: 10 + 10 + 5 + 10 + 10 = 45.
    EXPECT_EQ(label->Rect.width, 45);
    label->SetHorizontalStretch(1);
    label->TextBlock.MinimumCharacterCount = 3;
    label->RecomputeLayout();
    EXPECT_EQ(label->Rect.width, 27) << "three of the widest glyph, 9 pixels";
}

TEST_F(LabelTest, ChangedIsEmittedOncePerChange)
{
    Label* label = Add(new Label);
    int changes = 0;
    label->ConnectSignal(SYS::Symbol("changed()"), [&changes](GUI::Widget*) { ++changes; });
    label->SetText("ab");
    // Setting the same text again emits nothing. A Lua call counts like a C++ one, and a
    // non-string argument raises a Lua error and leaves the text as it was.
    label->SetText("ab");
    EXPECT_EQ(changes, 1);
    Publish(label, "label");
    EXPECT_EQ(Run("label:SetText('cd')"), "");
    EXPECT_EQ(changes, 2);
    EXPECT_NE(Run("label:SetText(12)").find("bad argument"), std::string::npos);
    EXPECT_EQ(label->Text, "cd");
}

TEST_F(LabelTest, AnUnknownFontDrawsNothing)
{
    Label* label = AddLabel("abcd", 100, 0);
    Publish(label, "label");
    // The Lua call itself succeeds; the unknown name only clears the font.
    EXPECT_EQ(Run("label:SetFont('nowhere')"), "");
    EXPECT_EQ(label->TextBlock.Font, nullptr);
    label->RecomputeLayout();
    label->Draw();
    EXPECT_TRUE(Recorded().empty());
    EXPECT_EQ(label->Rect.height, 0) << "and asks for no height";
}

TEST_F(LabelTest, PropertiesFromDocuments)
{
    const std::string ui =
        "<ui><widget class=\"QLabel\" name=\"title\"><property name=\"text\"><string>abc</string></property>"
        "<property name=\"text\"><string></string></property><property name=\"textColor\"><string>ff102030"
        "</string></property><property name=\"alignment\"><set>Qt::AlignRight|Qt::AlignVCenter</set></property>"
        "<property name=\"font\"><font>nowhere</font></property></widget></ui>";
    // The second, empty text property comes after "abc" yet does not replace it.
    auto* label = dynamic_cast<Label*>(Create(ui, "title"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Text, "abc") << "an empty text leaves it unchanged";
    EXPECT_EQ(label->EnabledColor, 0xFF102030u);
    EXPECT_EQ(label->TextBlock.HorizontalAlignment, 3);
    EXPECT_EQ(label->TextBlock.VerticalAlignment, 2);
    EXPECT_EQ(label->GetAlignmentText(), "Qt::AlignRight|Qt::AlignVCenter");
    EXPECT_EQ(label->TextBlock.Font, nullptr) << "a font the handler does not know leaves it without";
    // Made without a parent, the label is not in the root's tree, so it must be deleted here.
    delete label;
}

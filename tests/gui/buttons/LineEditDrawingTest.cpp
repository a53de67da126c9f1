/*
 * Tests how a line edit draws: the background, the selection, the glyphs, password stars and the
 * cursor, read from the quads recorded by the fixture's renderer. The recording is cleared before
 * each Draw, so an index always refers to one draw. In that order, the background comes first, the
 * selection (in text mode) second, then the glyphs, with the cursor last. Expected coordinates
 * follow from the fixture font metrics asserted in SetUp.
 */
#include "ButtonFixture.h"
#include "gui/GUI/LineEdit.h"
#include "platform/window/Keys.h"

using GUI::LineEdit;

namespace
{
// Glyphs 12 high on lines 13 apart; letters advance 10.
class LineEditDrawingTest : public ZephTest::ButtonTest
{
protected:
    // The coordinates in these tests are computed from these two metrics. An ASSERT here stops the
    // test before any check runs on other metrics.
    void SetUp() override
    {
        ButtonTest::SetUp();
        ASSERT_EQ(font->GlyphHeight, 12);
        ASSERT_EQ(font->LineHeight, 13);
    }

    // A line edit at (10, 20), 200 x 20, opaque white, without textures or padding.
    LineEdit* AddEdit(const std::string& committed)
    {
        // Setting MinWidth and MaxWidth to the same value pins the width at 200 through
        // RecomputeLayout.
        auto* edit = Add(new LineEdit, GUI::Rect{10, 20, 200, 20});
        edit->SetEnabledColorValue(0xFFFFFFFF);
        edit->SetCommittedText(committed);
        edit->MinWidth = edit->MaxWidth = 200;
        edit->MinHeight = 20;
        edit->RecomputeLayout();
        return edit;
    }

    static void ExpectCorners(const DPY::Immediate2dQuad::RecordedQuad& quad, float x0, float y0, float x1, float y1,
                              const std::string& label)
    {
        EXPECT_FLOAT_EQ(quad.corner0.x, x0) << label;
        EXPECT_FLOAT_EQ(quad.corner0.y, y0) << label;
        EXPECT_FLOAT_EQ(quad.corner1.x, x1) << label;
        EXPECT_FLOAT_EQ(quad.corner1.y, y1) << label;
    }
};
} // namespace

TEST_F(LineEditDrawingTest, TheBackgroundFollowsTheTextMode)
{
    LineEdit* edit = AddEdit("ab");
    edit->Draw();
    // One background quad plus two glyph quads for "ab".
    ASSERT_EQ(Recorded().size(), 3u);
    EXPECT_EQ(Recorded()[0].texture, nullptr) << "without textures the colour fills";
    // An untextured quad keeps exact corners; only textured quads get the half-pixel shift.
    ExpectCorners(Recorded()[0], 10, 20, 210, 40, "the widget rectangle");

    Quads().ClearRecording();
    edit->SetEnabledColorValue(0);
    edit->Draw();
    // A colour value of 0 skips the background, leaving only the two glyphs.
    EXPECT_EQ(Recorded().size(), 2u) << "transparent: the text alone";

    GUI::Texture* normal = MakeTexture("SingleBlock", 8, 8);
    GUI::Texture* pressed = MakeTexture("SingleBlock", 8, 8);
    edit->SetTexture(normal);
    Quads().ClearRecording();
    edit->Draw();
    EXPECT_EQ(Recorded()[0].texture, normal->DisplayTexture);
    // Text mode switches the background to the pressed texture, so with none set the background
    // draws untextured.
    edit->SetTextMode(true);
    Quads().ClearRecording();
    edit->Draw();
    EXPECT_EQ(Recorded()[0].texture, nullptr) << "in text mode without a pressed texture: no texture";
    edit->SetPressedTexture(pressed);
    Quads().ClearRecording();
    edit->Draw();
    EXPECT_EQ(Recorded()[0].texture, pressed->DisplayTexture) << "a line edit in text mode looks pressed";
}

TEST_F(LineEditDrawingTest, TheSelectionLiesUnderTheText)
{
    LineEdit* edit = AddEdit("hello");
    edit->SetTextMode(true);
    // Indices 1 to 4 cover "ell" of "hello".
    edit->SelectionStart = 1;
    edit->SelectionEnd = 4;
    edit->Draw();
    ASSERT_GE(Recorded().size(), 2u);
    const auto& selection = Recorded()[1];
    EXPECT_EQ(selection.texture, nullptr);
    EXPECT_EQ(selection.color, 0xFF808080u) << "grey without texture or colour";
    // x: the widget's 10, plus the width of "h"; y: 20 + (0 - 1) x 13 + 15; "ell" is 30 wide, 15 high.
    ExpectCorners(selection, 20, 22, 50, 37, "the selection of \"ell\"");
    // Recorded()[2] is the first glyph, drawn with the fixture's glyph texture after the
    // background and the selection.
    EXPECT_EQ(Glyphs().size(), 5u) << "then the text over it";
    EXPECT_EQ(Recorded()[2].texture, glyphs);

    GUI::Texture* marker = MakeTexture("SingleBlock", 4, 4);
    edit->SetSelectionTexture(marker);
    Quads().ClearRecording();
    edit->Draw();
    EXPECT_EQ(Recorded()[1].texture, marker->DisplayTexture);
    EXPECT_EQ(Recorded()[1].color, 0xFFFFFFFFu) << "a selection texture is drawn untinted";
    edit->SetSelectionColor(0xFF0000FF);
    Quads().ClearRecording();
    edit->Draw();
    EXPECT_EQ(Recorded()[1].color, 0xFF0000FFu);

    edit->SetTextMode(false);
    Quads().ClearRecording();
    edit->Draw();
    // One background quad and five glyphs: the selection quad is gone.
    EXPECT_EQ(Recorded().size(), 1u + 5u) << "no selection outside text mode";
}

TEST_F(LineEditDrawingTest, PasswordsShowStars)
{
    // What stars look like: the same font drawing them as text.
    LineEdit* reference = AddEdit("*******");
    reference->Draw();
    // The reference edit draws literal stars. Matching its uv and x positions glyph by glyph shows
    // the password edit draws every character as a star.
    const auto stars = Glyphs();
    ASSERT_EQ(stars.size(), 7u);
    Quads().ClearRecording();

    LineEdit* edit = AddEdit("abcd");
    edit->SetPrefix("x");
    edit->SetSuffix("yz");
    edit->SetPassword(true);
    edit->Draw();
    auto drawn = Glyphs();
    // "x" + "abcd" + "yz" makes 7 characters, so the prefix and suffix are masked too.
    ASSERT_EQ(drawn.size(), 7u) << "prefix and suffix included";
    for (size_t i = 0; i < drawn.size(); ++i)
    {
        EXPECT_FLOAT_EQ(drawn[i].uv0.x, stars[i].uv0.x) << i;
        EXPECT_FLOAT_EQ(drawn[i].uv0.y, stars[i].uv0.y) << i;
        EXPECT_FLOAT_EQ(drawn[i].corner0.x, stars[i].corner0.x) << i;
    }
    EXPECT_EQ(edit->TextBlock.Text, "xabcdyz") << "the text is put back";

    edit->SetTextMode(true);
    Quads().ClearRecording();
    edit->Draw();
    // In text mode only the bare committed "abcd" is drawn, without prefix and suffix.
    EXPECT_EQ(Glyphs().size(), 4u) << "the bare text in text mode";
    Publish(edit, "edit");
    // The Lua Text() call returns the committed text, without prefix, suffix or masking.
    EXPECT_EQ(Run("assert(edit:Text() == 'abcd')"), "");
}

TEST_F(LineEditDrawingTest, TheCursorStandsAtTheBlocksCursorPosition)
{
    LineEdit* edit = AddEdit("ab");
    GUI::Texture* cursor = MakeTexture("SingleBlock", 2, 8);
    edit->SetCursorTexture(cursor);
    edit->Draw();
    for (const auto& quad : Recorded())
        EXPECT_NE(quad.texture, cursor->DisplayTexture) << "no cursor outside text mode";

    edit->SetTextMode(true);
    Quads().ClearRecording();
    edit->Draw();
    ASSERT_FALSE(Recorded().empty());
    const auto& drawn = Recorded().back();
    EXPECT_EQ(drawn.texture, cursor->DisplayTexture) << "drawn last";
    // After "ab" (20 pixels) from the text's left edge at 10; as wide as its texture, as high as a glyph;
    // textured quads move half a pixel up and left.
    ExpectCorners(drawn, 30 - 0.5f, 20 - 0.5f, 32 - 0.5f, 32 - 0.5f, "the cursor");

    // Home with a repeat count of 1 moves the cursor to index 0, so the cursor quad starts at the
    // text's left edge, 10.
    edit->HandleKey(Win::VK_HOME, 1);
    Quads().ClearRecording();
    edit->Draw();
    EXPECT_FLOAT_EQ(Recorded().back().corner0.x, 10 - 0.5f) << "it follows the cursor";
}

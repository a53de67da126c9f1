/*
 * Checks how a text block lays out text in a box and draws it with the fixture's font, whose
 * glyphs are recorded as quads. Each case calls SetText to set the text, wrap mode and cursor and
 * to mark the block dirty. It then calls SetBox to lay the text out before it reads TextRect or
 * the cursor fields, or draws. Glyph positions are read back from the recorded quads with the
 * half-pixel shift removed. The font's fixed metrics let every expected number be worked out by
 * hand. TearDown releases any window handler a case created.
 */
#include "gui/GUI/TextBlock.h"

#include "display/Texture.h"
#include "gui/GUI/Font.h"
#include "gui/GUI/Stream.h"
#include "gui/GUI/WindowHandler.h"
#include "gui/textures/FontTableSupport.h"
#include "gui/textures/GuiTextureFixture.h"

using RecordedQuad = DPY::Immediate2dQuad::RecordedQuad;

namespace
{
// Letters a to d: glyphs 9 x 12 advancing 10; the space advances 5; lines 13 apart, 12 high.
class TextBlockTest : public ZephTest::GuiTextureTest
{
protected:
    void SetUp() override
    {
        ZephTest::GuiTextureTest::SetUp();
        // The letter table is laid over a blank 64 x 16 image, and the block draws with the
        // resulting font.
        font = ZephTest::LoadFont(ZephTest::LetterTable(), ZephTest::MakeBlankImage(64, 16));
        ASSERT_NE(font, nullptr);
        block.Font = font;
    }

    void TearDown() override
    {
        // Releases until no instance is left, so a handler made by Instance() in one case does not
        // carry its viewport, clip rectangle or TextEnabled into the next.
        while (GUI::WindowHandler::InstancePointer())
            GUI::WindowHandler::Release();
        ZephTest::GuiTextureTest::TearDown();
    }

    void SetText(const std::string& text, int32_t wrapMode, uint16_t cursor = 0)
    {
        block.Text = text;
        block.WrapMode = wrapMode;
        block.CursorIndex = cursor;
        // Marked dirty so the next SetBox lays out the new text, wrap mode and cursor.
        block.Dirty = true;
    }

    // The left edges of the glyphs drawn, without the half-pixel shift.
    static std::vector<float> GlyphLefts()
    {
        std::vector<float> lefts;
        for (const RecordedQuad& quad : Recorded())
            lefts.push_back(quad.corner0.x + 0.5f);
        return lefts;
    }

    GUI::Font* font = nullptr;
    GUI::TextBlock block;
};
} // namespace

TEST_F(TextBlockTest, AShortLineIsAlignedInsideItsBox)
{
    // "ab" is two advances of 10, so 20 wide. Centred in the 100-wide box at x 10, it starts at 10
    // + 40 = 50. Vertically, 20 + (30 - 12) / 2 = 29.
    SetText("ab", 0);
    block.SetAlignment("Qt::AlignHCenter|Qt::AlignVCenter");
    block.SetBox(GUI::Rect{10, 20, 100, 30});
    EXPECT_EQ(block.TextRect.width, 100) << "as wide as the box";
    EXPECT_EQ(block.TextRect.height, 12);
    EXPECT_EQ(block.TextRect.y, 29) << "(30 - 12) / 2 below the box's top";
    block.Draw(0xFFFFFFFF);
    EXPECT_EQ(GlyphLefts(), (std::vector<float>{50, 60})) << "(100 - 20) / 2 from the box's left";
    EXPECT_EQ(block.GetAlignmentText(), "Qt::AlignHCenter|Qt::AlignVCenter");

    Quads().ClearRecording();
    // No SetBox follows, so the new alignment shows up in the next Draw: 10 + 100 - 20 = 90 for
    // the first glyph.
    block.SetAlignment("Qt::AlignRight");
    block.Draw(0xFFFFFFFF);
    EXPECT_EQ(GlyphLefts(), (std::vector<float>{90, 100}));
}

TEST_F(TextBlockTest, OverflowingTextIsClippedThroughAPushedViewport)
{
    GUI::WindowHandler& handler = GUI::WindowHandler::Instance();
    handler.Viewport = GUI::Rect{0, 0, 640, 480};
    handler.ClipRect = GUI::Rect{100, 0, 300, 300};
    SetText("abcdabcd", 0);
    // Eight glyphs make 80 pixels, wider than the 50-pixel box. TextRect keeps the text's full
    // width, and Draw cuts it by pushing a viewport.
    block.SetBox(GUI::Rect{5, 0, 50, 20});
    EXPECT_EQ(block.TextRect.width, 80) << "as wide as the text";
    EXPECT_EQ(block.TextRect.x, 5) << "from the box's left edge";

    block.Draw(0xFFFFFFFF);
    // All eight glyphs are still recorded: the cut comes from the viewport, not from dropping
    // glyphs.
    EXPECT_EQ(Recorded().size(), 8u);
    EXPECT_EQ(handler.Viewport.width, 640) << "the viewport is given back";

    Quads().ClearRecording();
    // With the clip rectangle starting at x 100, the box lands at 105 and beyond, past the right
    // edge of this 100-wide viewport.
    handler.Viewport = GUI::Rect{0, 0, 100, 480};
    block.Draw(0xFFFFFFFF);
    EXPECT_TRUE(Recorded().empty()) << "a box outside the viewport shows nothing";
}

TEST_F(TextBlockTest, TheCursorScrollsTheLineByWholeBoxWidths)
{
    // Cursor after 25 glyphs: CursorX is 250. Scrolling by whole box widths, 200 brings it to 50
    // inside the 100-wide box. So TextRect.x is 10 - 200 and GetCursorX answers 10 - 200 + 250 =
    // 60.
    SetText(std::string(25, 'a'), 0, 25);
    block.SetBox(GUI::Rect{10, 0, 100, 20});
    EXPECT_EQ(block.CursorX, 250);
    EXPECT_EQ(block.TextRect.x, 10 - 200);
    EXPECT_EQ(block.GetCursorX(), 60);

    SetText(std::string(25, 'a'), 0, 25);
    block.SetBox(GUI::Rect{10, 0, 0, 20});
    EXPECT_EQ(block.TextRect.x, 10) << "a zero-width box does not scroll";
    block.Draw(0xFFFFFFFF);
    EXPECT_TRUE(Recorded().empty()) << "nor draw";
}

TEST_F(TextBlockTest, WrappedTextKeepsTheCursorLineInTheBox)
{
    // Wrap mode 1 in a 25-wide box: "ab" is 20 and a space 5, so a second "ab" never fits beside
    // the first, and each word takes its own line.
    SetText("ab ab ab", 1);
    block.SetBox(GUI::Rect{0, 0, 25, 13});
    EXPECT_EQ(block.TextRect.height, 2 * 13 + 12) << "three lines";
    EXPECT_EQ(block.TextRect.y, 0) << "no cursor: the first line shows";

    // The cursor at index 8 is after the last "ab". Its line's middle is placed at half the
    // 13-pixel box height, 6, which gives TextRect.y = 6 - 25.
    SetText("ab ab ab", 1, 8);
    block.SetBox(GUI::Rect{0, 0, 25, 13});
    EXPECT_EQ(block.CursorX, 20);
    EXPECT_EQ(block.CursorLineY, 13 + 12) << "two lines above the cursor's";
    EXPECT_EQ(block.TextRect.y, 6 - 25) << "the cursor's line moved up to the box's middle";
    EXPECT_EQ(block.GetCursorY(), 6);
}

TEST_F(TextBlockTest, NothingIsDrawnWhileTextIsOff)
{
    GUI::WindowHandler& handler = GUI::WindowHandler::Instance();
    // With text off, the block's Draw records nothing, while the stream below still draws its two
    // glyphs.
    handler.TextEnabled = false;
    SetText("ab", 0);
    block.SetBox(GUI::Rect{0, 0, 100, 20});
    block.Draw(0xFFFFFFFF);
    GUI::Stream stream{};
    stream.Font = font;
    stream << "ab";
    EXPECT_EQ(Recorded().size(), 2u) << "only the stream's characters, which draw one by one";
    // Restored on the shared handler before TearDown releases it.
    handler.TextEnabled = true;
}

TEST_F(TextBlockTest, StreamsWriteMonospacedLinesAndFeedByTheTallestLine)
{
    GUI::Stream stream{};
    // Left is the column a newline returns to, so the third glyph starts again at x 4.
    stream.Left = stream.X = 4;
    stream.Top = stream.Y = 6;
    stream.Font = font;
    stream.Color = 0xFF00FF00;
    // An advance of 8 overrides the font's 10, so the second glyph sits at 4 + 8. A
    // FixedLineHeight of -1 makes a newline feed by the tallest glyph on the line, 12, rather than
    // the 13-pixel line spacing.
    stream.FixedLineHeight = -1;
    stream.FixedAdvance = 8;
    // A C string, a std::string and a SYS::Symbol are all written through the same operator.
    stream << "ab" << std::string("\n") << SYS::Symbol("cd");
    ASSERT_EQ(Recorded().size(), 4u);
    EXPECT_FLOAT_EQ(Recorded()[1].corner0.x, 4 + 8 - 0.5f);
    EXPECT_FLOAT_EQ(Recorded()[2].corner0.x, 4 - 0.5f);
    EXPECT_FLOAT_EQ(Recorded()[2].corner0.y, 6 + 12 - 0.5f) << "the glyph height, not the line height";
    EXPECT_EQ(stream.X, 4 + 16);
    // A positive FixedLineHeight replaces the tallest-glyph feed, so Put('\n') moves Y down by
    // exactly 30.
    stream.FixedLineHeight = 30;
    stream.Put('\n');
    EXPECT_EQ(stream.Y, 6 + 12 + 30);
}

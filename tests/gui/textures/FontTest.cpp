/*
 * Loads font tables built in memory and checks the metrics they give and how the font measures,
 * counts and breaks text. The table tests cover header and glyph lines, empty and malformed
 * values, codes outside the glyph range and cut-off long lines. The WrappingFont cases use the
 * letter table, in which a to d advance 10 and the space 5, so every width below is a sum of
 * those.
 */
#include "gui/textures/FontTableSupport.h"

#include <gtest/gtest.h>

using ZephTest::GlyphLine;
using ZephTest::HeaderLine;
using ZephTest::LoadFont;

namespace
{
// The wrapping cases worked by hand on the letters a to d.
class WrappingFont : public testing::Test
{
protected:
    // Each wrapping test gets a fresh font over the letter table; its image only has to exist,
    // since measuring loads no pixels.
    void SetUp() override
    {
        font = LoadFont(ZephTest::LetterTable(), image);
        ASSERT_NE(font, nullptr);
    }

    DPY::TextureDX9* image = new DPY::TextureDX9;
    GUI::Font* font = nullptr;
};
} // namespace

TEST(FontTableTest, HeaderAndGlyphLinesGiveTheMetrics)
{
    DPY::TextureDX9 image;
    GUI::Font* font = LoadFont(
        HeaderLine(15, 1) + GlyphLine('A', 4, 6, 8, 20, -1, 3, 8) + GlyphLine('B', 0, 0, 30, 5, 0, 0, 7), &image);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->NominalHeight, 15);
    EXPECT_EQ(font->LineHeight, 16) << "the nominal height plus one";
    EXPECT_EQ(font->CharWidth('A'), 9u) << "advance 8 plus spacing 1";
    EXPECT_EQ(font->CharWidth('B'), 8u);
    EXPECT_EQ(font->CharWidth('C'), 0u) << "no glyph line";
    EXPECT_EQ(font->MaxGlyphWidth, 30);
    EXPECT_EQ(font->GlyphHeight, 20) << "the tallest glyph beats the nominal height";

    // Glyphs are indexed from code 32. Each is an offset decorator over the font's texture with
    // right = x + width = 12 and bottom = y + height = 26, and its x and y offsets are applied to
    // both sides.
    const auto* glyph = static_cast<const GUI::OffsetDecoratorTextureProperties*>(font->Glyphs['A' - 32]);
    ASSERT_NE(glyph, nullptr);
    EXPECT_EQ(glyph->Decorated, font->Texture->Properties);
    EXPECT_FLOAT_EQ(glyph->Left, 4.0f);
    EXPECT_FLOAT_EQ(glyph->Top, 6.0f);
    EXPECT_FLOAT_EQ(glyph->Right, 12.0f);
    EXPECT_FLOAT_EQ(glyph->Bottom, 26.0f);
    EXPECT_EQ(glyph->OffsetLeft, -1);
    EXPECT_EQ(glyph->OffsetRight, -1);
    EXPECT_EQ(glyph->OffsetTop, 3);
    EXPECT_EQ(glyph->OffsetBottom, 3);
}

TEST(FontTableTest, EmptyAndMalformedTables)
{
    DPY::TextureDX9 image;
    GUI::Font* empty = LoadFont("", &image);
    ASSERT_NE(empty, nullptr) << "an empty table is a font without glyphs";
    EXPECT_EQ(empty->LineHeight, 1);
    EXPECT_EQ(empty->GlyphHeight, 1);
    EXPECT_EQ(empty->MaxGlyphWidth, 1);

    // Neither line begins like the header or glyph lines above, yet the id line still gives glyph
    // 'A': "x= 3" reads 3 past the space, y reads -2, and the valueless width reads 0, so right
    // stays at 3.
    GUI::Font* malformed = LoadFont("size=x15\nid=65 x= 3 y=-2 width\n", &image);
    ASSERT_NE(malformed, nullptr);
    EXPECT_EQ(malformed->NominalHeight, 0) << "a value that does not start like a number reads 0";
    const GUI::TextureProperties* glyph = malformed->Glyphs['A' - 32];
    ASSERT_NE(glyph, nullptr);
    EXPECT_FLOAT_EQ(glyph->Left, 3.0f);
    EXPECT_FLOAT_EQ(glyph->Top, -2.0f);
    EXPECT_FLOAT_EQ(glyph->Right, 3.0f) << "missing values are 0";

    // The glyph texture has no display image, so Load must fail even on a valid header.
    GUI::Font withoutImage(ZephTest::MakeGlyphTexture(nullptr, 8, 8));
    ZephTest::TextFile file(HeaderLine(10, 0));
    EXPECT_FALSE(withoutImage.Load(file)) << "a font needs its image";
}

TEST(FontTableTest, CodesOutsideTheGlyphRangeAreIgnored)
{
    DPY::TextureDX9 image;
    // Code 288 is 256 past the space and code 20 lies below 32; both must be dropped without
    // touching the space's entry or the metrics.
    GUI::Font* font = LoadFont(HeaderLine(10, 0) + GlyphLine(32, 0, 0, 4, 4, 0, 0, 5) +
                                   GlyphLine(288, 0, 0, 90, 90, 0, 0, 77) + GlyphLine(20, 0, 0, 80, 80, 0, 0, 66),
                               &image);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->CharWidth(' '), 5u) << "code 288 does not land on the space";
    EXPECT_EQ(font->CharWidth(20), 0u);
    EXPECT_EQ(font->MaxGlyphWidth, 4) << "ignored lines do not count for the metrics";
    EXPECT_EQ(font->GlyphHeight, 10);
}

TEST(FontTableTest, OverlongLinesAreCutAndTheNextLinesRead)
{
    DPY::TextureDX9 image;
    // The first 255 bytes hold the code, x, y and width; the height and the rest are cut off.
    std::string overlong = "char id=65 x=1 y=2 width=3" + std::string(229, ' ') + "height=40 xadvance=9";
    // "char id=65 x=1 y=2 width=3" is 26 bytes and the 229 spaces bring it to 255, so "height"
    // starts just past the bytes read; the 275-byte string is padded here to 300.
    overlong.resize(300, ' ');
    GUI::Font* font = LoadFont(HeaderLine(10, 0) + overlong + "\n" + GlyphLine('B', 0, 0, 6, 7, 0, 0, 8), &image);
    ASSERT_NE(font, nullptr);
    const GUI::TextureProperties* a = font->Glyphs['A' - 32];
    ASSERT_NE(a, nullptr);
    // Right is x + width = 1 + 3; bottom is y plus a height of 0.
    EXPECT_FLOAT_EQ(a->Right, 4.0f);
    EXPECT_FLOAT_EQ(a->Bottom, 2.0f) << "the height lay beyond the cut";
    EXPECT_EQ(font->CharWidth('A'), 0u);
    EXPECT_EQ(font->CharWidth('B'), 8u) << "the line after the long one is intact";
}

TEST_F(WrappingFont, TwoWordsWrapAtTheirWidths)
{
    const std::string text = "ab cd";
    // 10 + 10 for ab, 5 for the space, 10 + 10 for cd.
    EXPECT_EQ(font->GetTextWidth(text), 45u);
    EXPECT_EQ(font->CountLines(text, 45), 1u);
    EXPECT_EQ(font->CountLines(text, 25), 2u) << "the first line is 25 wide, trailing space included";
    // Two lines: one line height (13) down to the second line plus that line's glyph height (12).
    EXPECT_EQ(font->GetTextHeight(25, text), font->LineHeight + font->GlyphHeight);
    EXPECT_EQ(font->CountLines(text, 20), 3u) << "the first word with its space does not fit: an empty line first";
    EXPECT_EQ(font->CountLines("abcd", 30), 2u) << "an over-wide word counts an empty line, then itself";
    EXPECT_EQ(font->CountLines("", 30), 0u);
    EXPECT_EQ(font->GetTextHeight(30, ""), font->GlyphHeight);
}

TEST_F(WrappingFont, LineFeedsAndTabs)
{
    EXPECT_EQ(font->GetTextWidth("a\n\nbc"), 20u) << "the wider line";
    EXPECT_EQ(font->CountLines("a\n\nb", 100), 3u);
    EXPECT_EQ(font->GetTextWidth("a\tb"), 20u) << "a tab has width 0";
    EXPECT_EQ(font->GetTextWidth(std::string("a\x01") + "b"), 20u) << "control bytes take no room";

    // The end pointer is three past the start, the whole string.
    const GUI::Font::Word tabbed = font->ScanWord("a\tb", "a\tb" + 3);
    EXPECT_EQ(tabbed.width, 10u) << "the tab separates words";
    EXPECT_EQ(*tabbed.next, 'b');
}

TEST_F(WrappingFont, LineEndsFoundWordByWord)
{
    const std::string text = "ab cd\nabcd";
    const char* begin = text.data();
    const char* end = begin + text.size();
    // Each call starts where the previous one ended, so the three calls walk the text line by
    // line.
    const GUI::Font::LineEnd first = font->FindLineEnd(begin, end, 30);
    EXPECT_EQ(first.end - begin, 3) << "cd does not fit after ab";
    // ab and its space make 25; adding cd would make 45, over 30.
    EXPECT_EQ(first.width, 25u);
    EXPECT_EQ(first.breaks, 1u);
    const GUI::Font::LineEnd second = font->FindLineEnd(first.end, end, 30);
    EXPECT_EQ(second.end - begin, 6) << "after the line feed";
    EXPECT_EQ(second.width, 0u) << "the last word before a line feed is not counted";
    EXPECT_EQ(second.breaks, 1u);
    const GUI::Font::LineEnd third = font->FindLineEnd(second.end, end, 30);
    EXPECT_EQ(third.end, end) << "an over-wide first word stands alone";
    EXPECT_EQ(third.width, 40u);
    EXPECT_EQ(third.breaks, 1u);
}

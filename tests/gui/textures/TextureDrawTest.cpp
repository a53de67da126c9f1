/*
 * Checks how GUI textures turn a region of an image into recorded quads. Single blocks are
 * stretched or mirrored, repeated blocks are tiled and cut, and nine-patches keep their corners.
 * The cases also check placement under the clip rectangle and viewport, and how font glyphs are
 * offset. MakeTexture builds properties of a named type, gives them the region, finishes them with
 * ReadXML(nullptr) and binds the image through a new Texture. ExpectQuads compares the recorded
 * quads, in order, with corners worked by hand in pixels. It adds the half-pixel shift and divides
 * uv by the image size.
 */
#include "display/Texture.h"
#include "gui/GUI/Font.h"
#include "gui/GUI/Texture.h"
#include "gui/GUI/TextureProperties.h"
#include "gui/GUI/WindowHandler.h"
#include "gui/textures/FontTableSupport.h"
#include "gui/textures/GuiTextureFixture.h"

using RecordedQuad = DPY::Immediate2dQuad::RecordedQuad;

namespace
{
// Quads as the tests work them out: destination corners in pixels (before the half-pixel shift)
// and uv corners in image pixels.
struct Quad
{
    float x0, y0, x1, y1;
    float u0, v0, u1, v1;
};

class TextureDrawTest : public ZephTest::GuiTextureTest
{
protected:
    static GUI::Texture* MakeTexture(const std::string& type, int x, int y, int width, int height,
                                     DPY::AbstractTexture* image, uint32_t invert = 0)
    {
        // The type name picks how the region is cut: "SingleBlock", "RepeatableBlock" or "Tile3x3"
        // in these cases.
        GUI::FileTextureProperties* properties = GUI::CreateTextureProperties(type);
        properties->SetRect(x, y, width, height, invert);
        // Finishes the properties without an XML node, after SetRect has given them the region.
        properties->ReadXML(nullptr);
        auto* texture = new GUI::Texture;
        texture->Properties = properties;
        // Properties are attached before the image, and SetTexture then sizes the texture; with an
        // empty region the size comes from the image.
        texture->SetTexture(image);
        return texture;
    }

    // The recorded quads against the expected ones, uv given in pixels of an image of that size.
    static void ExpectQuads(const std::vector<Quad>& expected, float imageWidth, float imageHeight)
    {
        const std::vector<RecordedQuad>& recorded = Recorded();
        // An assertion, so a count mismatch stops before the loop indexes past the recorded quads.
        ASSERT_EQ(recorded.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
        {
            const Quad& e = expected[i];
            const RecordedQuad& r = recorded[i];
            const std::string label = "quad " + std::to_string(i);
            EXPECT_EQ(r.kind, RecordedQuad::kRect) << label;
            EXPECT_FLOAT_EQ(r.corner0.x, e.x0 - 0.5f) << label;
            EXPECT_FLOAT_EQ(r.corner0.y, e.y0 - 0.5f) << label;
            EXPECT_FLOAT_EQ(r.corner1.x, e.x1 - 0.5f) << label;
            EXPECT_FLOAT_EQ(r.corner1.y, e.y1 - 0.5f) << label;
            // Recorded uv is normalised, so 8 image pixels of a 64-wide image read as 0.125.
            EXPECT_FLOAT_EQ(r.uv0.x, e.u0 / imageWidth) << label;
            EXPECT_FLOAT_EQ(r.uv0.y, e.v0 / imageHeight) << label;
            EXPECT_FLOAT_EQ(r.uv1.x, e.u1 / imageWidth) << label;
            EXPECT_FLOAT_EQ(r.uv1.y, e.v1 / imageHeight) << label;
        }
    }
};
} // namespace

TEST_F(TextureDrawTest, SingleBlocksStretchAndMirror)
{
    DPY::AbstractTexture* image = ZephTest::MakeBlankImage(64, 32);
    // The 16 x 8 region at (8, 4) is drawn into 48 x 24 at (10, 20): corners 10..58 by 20..44 over
    // uv 8..24 by 4..12, stretched three times.
    MakeTexture("SingleBlock", 8, 4, 16, 8, image)->Draw(0xFF102030, GUI::Rect{10, 20, 48, 24});
    // kInvertX swaps the u ends, so u runs from 24 down to 8.
    MakeTexture("SingleBlock", 8, 4, 16, 8, image, GUI::TextureProperties::kInvertX)
        ->Draw(0xFF102030, GUI::Rect{0, 0, 16, 8});
    ExpectQuads({{10, 20, 58, 44, 8, 4, 24, 12}, {0, 0, 16, 8, 24, 4, 8, 12}}, 64, 32);
    EXPECT_EQ(Recorded()[0].texture, image);
    EXPECT_EQ(Recorded()[0].color, 0xFF102030u);
}

TEST_F(TextureDrawTest, AnEmptyRegionTakesItsSizeFromTheImage)
{
    DPY::AbstractTexture* image = ZephTest::MakeBlankImage(32, 16);
    // A 0 x 0 region takes the whole 32 x 16 image as its size.
    GUI::Texture* texture = MakeTexture("SingleBlock", 0, 0, 0, 0, image);
    EXPECT_EQ(texture->Width, 32);
    EXPECT_EQ(texture->Height, 16);
    texture->SetTexture(nullptr);
    EXPECT_EQ(texture->Width, 0) << "no image, no size";
    texture->Draw(0xFFFFFFFF, GUI::Rect{0, 0, 10, 10});
    EXPECT_TRUE(Recorded().empty()) << "and nothing drawn";
}

TEST_F(TextureDrawTest, RepeatedBlocksAreCutAtTheEdgesNotScaled)
{
    DPY::AbstractTexture* image = ZephTest::MakeBlankImage(64, 64);
    // The 16 x 16 block at (16, 32) fills 40 pixels as columns at 0, 16 and 32. The last column is
    // 8 wide and takes u 16..24 of the block instead of squeezing it.
    MakeTexture("RepeatableBlock", 16, 32, 16, 16, image)->Draw(0xFFFFFFFF, GUI::Rect{0, 0, 40, 16});
    // Columns left to right, each top to bottom; 16 is a whole number of blocks high, so a zero-height row follows.
    ExpectQuads({{0, 0, 16, 16, 16, 32, 32, 48},
                 {0, 16, 16, 16, 16, 32, 32, 32},
                 {16, 0, 32, 16, 16, 32, 32, 48},
                 {16, 16, 32, 16, 16, 32, 32, 32},
                 {32, 0, 40, 16, 16, 32, 24, 48},
                 {32, 16, 40, 16, 16, 32, 24, 32}},
                64, 64);
    Quads().ClearRecording();
    // A region of zero width gives no columns, so nothing is recorded.
    MakeTexture("RepeatableBlock", 0, 0, 0, 16, image)->Draw(0xFFFFFFFF, GUI::Rect{0, 0, 40, 16});
    EXPECT_TRUE(Recorded().empty()) << "a region without width cannot be repeated";
}

TEST_F(TextureDrawTest, NinePatchesKeepTheirCornersAndSplitNarrowDestinations)
{
    DPY::AbstractTexture* image = ZephTest::MakeBlankImage(128, 128);
    // A 96 x 96 nine-patch splits into 32-pixel blocks, as GetBlockWidth confirms.
    GUI::Texture* panel = MakeTexture("Tile3x3", 0, 0, 96, 96, image);
    ASSERT_EQ(panel->Properties->GetBlockWidth(), 32u);
    // A 200 x 70 destination: corners stay 32 x 32, the middle column is 200 - 64 = 136 wide
    // (132..268) and the middle row is 70 - 64 = 6 high (32..38).
    panel->Draw(0xFFFFFFFF, GUI::Rect{100, 0, 200, 70});
    ExpectQuads({{100, 0, 132, 32, 0, 0, 32, 32},
                 {132, 0, 268, 32, 32, 0, 64, 32},
                 {268, 0, 300, 32, 64, 0, 96, 32},
                 {100, 32, 132, 38, 0, 32, 32, 64},
                 {132, 32, 268, 38, 32, 32, 64, 64},
                 {268, 32, 300, 38, 64, 32, 96, 64},
                 {100, 38, 132, 70, 0, 64, 32, 96},
                 {132, 38, 268, 70, 32, 64, 64, 96},
                 {268, 38, 300, 70, 64, 64, 96, 96}},
                128, 128);

    // Ten pixels wide: the left five and the right five columns of the image, no middle.
    Quads().ClearRecording();
    // Only 10 pixels wide, under the 64 the two corners need: each side gets half, 5 pixels. The
    // right side samples u 96 - 5 = 91 to 96, and the middle column collapses to zero width.
    panel->Draw(0xFFFFFFFF, GUI::Rect{0, 0, 10, 96});
    ASSERT_EQ(Recorded().size(), 9u);
    for (int row = 0; row < 3; ++row)
    {
        // The destination is the full 96 high, so the rows keep their 32-pixel steps.
        const float top = 32.0f * row;
        const RecordedQuad& left = Recorded()[3 * row];
        const RecordedQuad& middle = Recorded()[3 * row + 1];
        const RecordedQuad& right = Recorded()[3 * row + 2];
        EXPECT_FLOAT_EQ(left.corner0.x, -0.5f);
        EXPECT_FLOAT_EQ(left.corner1.x, 4.5f);
        EXPECT_FLOAT_EQ(left.uv0.x, 0.0f);
        EXPECT_FLOAT_EQ(left.uv1.x, 5.0f / 128);
        EXPECT_FLOAT_EQ(middle.corner0.x, middle.corner1.x) << "the middle is empty";
        EXPECT_FLOAT_EQ(right.corner0.x, 4.5f);
        EXPECT_FLOAT_EQ(right.corner1.x, 9.5f);
        EXPECT_FLOAT_EQ(right.uv0.x, 91.0f / 128);
        EXPECT_FLOAT_EQ(right.uv1.x, 96.0f / 128);
        EXPECT_FLOAT_EQ(left.uv0.y, top / 128);
    }
}

TEST_F(TextureDrawTest, QuadsSitAtTheClipOriginLessTheViewportHalfAPixelUp)
{
    GUI::WindowHandler& handler = GUI::WindowHandler::Instance();
    handler.ClipRect = GUI::Rect{100, 50, 300, 200};
    handler.Viewport = GUI::Rect{20, 10, 640, 480};
    DPY::AbstractTexture* image = ZephTest::MakeBlankImage(16, 16);
    // Quads land at the clip origin minus the viewport origin: (100 - 20, 50 - 10) = (80, 40),
    // plus the destination's (1, 2), gives (81, 42).
    MakeTexture("SingleBlock", 0, 0, 16, 16, image)->Draw(0xFFFFFFFF, GUI::Rect{1, 2, 16, 16});
    // Cleared and released before ExpectQuads, so a failing assertion there cannot leave the
    // handler's state behind.
    handler.ClipRect = handler.Viewport = GUI::Rect{};
    GUI::WindowHandler::Release();
    ExpectQuads({{81, 42, 97, 58, 0, 0, 16, 16}}, 16, 16);
}

TEST_F(TextureDrawTest, GlyphsAreMovedByTheirOffsets)
{
    DPY::AbstractTexture* image = ZephTest::MakeBlankImage(64, 64);
    GUI::Font* font =
        ZephTest::LoadFont(ZephTest::HeaderLine(12, 0) + ZephTest::GlyphLine('A', 8, 16, 6, 10, -1, 3, 7) +
                               ZephTest::GlyphLine('B', 20, 0, 5, 9, 2, 0, 6),
                           image);
    ASSERT_NE(font, nullptr);
    // The run is a begin/end pair over four characters. 'A' lands at (9, 23), and 'B' at 10 + 7 +
    // 2 = 19. The newline returns to x 10 and moves down 13, so the second 'A' sits at y 33 + 3 =
    // 36.
    font->DrawRun("AB\nA", "AB\nA" + 4, 10, 20, 0xFF00FF00);
    ExpectQuads({{9, 23, 15, 33, 8, 16, 14, 26}, {19, 20, 24, 29, 20, 0, 25, 9}, {9, 36, 15, 46, 8, 16, 14, 26}}, 64,
                64);
    EXPECT_EQ(Recorded()[1].color, 0xFF00FF00u);
}

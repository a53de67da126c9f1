/*
 * Draws interface textures, nine-patches, text and a script-updated frame on a 64 x 48 GL target,
 * and compares each read-back frame pixel by pixel with a picture the test computes itself. The
 * fixture sets the window handler's viewport and clip rectangle to the whole target, so picture
 * coordinates are frame pixels. Helpers build 8888 images from a picture function, upload them and
 * wrap them in GUI textures. Split and SourceTexel predict nearest sampling of a nine-patch, and
 * GlyphFixture predicts text by walking a pen over its glyph table. Colours come from Opaque565 so
 * that 16-bit storage leaves them unchanged.
 */
#include "display/Texture.h"
#include "display/gl/GLDisplayFixture.h"
#include "gui/GUI/Container.h"
#include "gui/GUI/Font.h"
#include "gui/GUI/Frame.h"
#include "gui/GUI/TextBlock.h"
#include "gui/GUI/Texture.h"
#include "gui/GUI/TextureProperties.h"
#include "gui/GUI/WindowHandler.h"
#include "gui/gl/PictureCheck.h"
#include "gui/textures/FontTableSupport.h"
#include "platform/lua/LuaObject.h"
#include "platform/lua/LuaState.h"
#include "support/TemporaryDataFolder.h"

#include <functional>

namespace
{
// Frame size: every rectangle drawn below lies within 64 x 48, and ExpectPicture rejects a frame
// of any other size.
constexpr uint32_t kWidth = 64;
constexpr uint32_t kHeight = 48;
using ZephTest::kBlack;

using Picture = std::function<uint32_t(uint32_t x, uint32_t y)>;

// Interface drawing on the GL device against pictures the tests work out pixel by pixel.
class GuiGLTest : public GLDisplayFixture
{
protected:
    // Sets up the file test base and starts drawing to a kWidth x kHeight target, then gives the
    // window handler that whole target as viewport and clip rectangle.
    void SetUp() override
    {
        ZephTest::FileTest::SetUp();
        StartDrawing(kWidth, kHeight);
        // StartDrawing's own assertions only leave that function, so this check is what stops
        // SetUp when no drawing target could be made.
        ASSERT_FALSE(HasFatalFailure());
        GUI::WindowHandler& handler = GUI::WindowHandler::Instance();
        handler.Viewport = GUI::Rect{0, 0, int32_t(kWidth), int32_t(kHeight)};
        handler.ClipRect = handler.Viewport;
    }

    // Releases the window handler until InstancePointer reports none, so no handler outlives the
    // display that GLDisplayFixture::TearDown takes down next.
    void TearDown() override
    {
        while (GUI::WindowHandler::InstancePointer())
            GUI::WindowHandler::Release();
        GLDisplayFixture::TearDown();
    }

    // Builds a width x height 8888 image whose pixel (x, y) is pixel(x, y); a failed Create is
    // recorded but the loop still runs.
    static DPY::Image MakeImage(uint32_t width, uint32_t height, const Picture& pixel)
    {
        DPY::Image image;
        EXPECT_TRUE(image.Create(DPY::kFormat8888, width, height));
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x)
                image.SetPixel(x, y, pixel(x, y));
        return image;
    }

    // Uploads the image into a new display texture that the caller owns; nothing here frees it.
    static DPY::AbstractTexture* Upload(const DPY::Image& image)
    {
        auto* texture = new DPY::TextureDX9;
        EXPECT_TRUE(texture->CreateFromGuiImage(image));
        return texture;
    }

    // Wraps the properties and a display texture in a new GUI texture, which draws the properties'
    // region of that image.
    static GUI::Texture* MakeTexture(GUI::FileTextureProperties* properties, DPY::AbstractTexture* image)
    {
        auto* texture = new GUI::Texture;
        texture->Properties = properties;
        texture->SetTexture(image);
        return texture;
    }

    static void ExpectPicture(const DPY::Image& frame, const Picture& expected)
    {
        ZephTest::ExpectPicture(frame, kWidth, kHeight, expected);
    }
};

// Opaque images are stored in 16 bits (5, 6 and 5 per channel): the pictures use colours that
// survive that exactly.
uint32_t Opaque565(uint32_t red, uint32_t green, uint32_t blue)
{
    // Widens a 5-bit value to 8 bits by repeating its top bits in the low ones: 20 gives 160 | 5 =
    // 165. The mask keeps only the low five bits, so 33 reads as 1.
    const auto five = [](uint32_t v) { return (v & 31) << 3 | (v & 31) >> 2; };
    // The same for 6 bits: 40 gives 160 | 2 = 162.
    const auto six = [](uint32_t v) { return (v & 63) << 2 | (v & 63) >> 4; };
    return 0xFF000000 | five(red) << 16 | six(green) << 8 | five(blue);
}

// Red follows x and green moves by 2 per row (x + 2y, wrapping past 63), so each pixel of a 32 x
// 32 pattern differs from its horizontal and vertical neighbours and any shift or flip shows.
uint32_t Pattern(uint32_t x, uint32_t y)
{
    return Opaque565(x, x + 2 * y, x ^ y);
}

// The nine-patch split of one direction as documented: destination and source spans.
struct Spans
{
    int destination[3];
    int source[3];
};

// Splits length destination pixels into corner, middle and corner spans over region texels with
// corners of block. When both corners fit, Split(20, 4, 12) gives destination {4, 12, 4} over
// source {4, 4, 4}. Otherwise the corners share the length, the odd pixel going left, and the
// middle gets no pixels: Split(7, 4, 12) gives destination {4, 0, 3} over source {4, 5, 3}, so the
// right corner starts at texel 9.
Spans Split(int length, int block, int region)
{
    if (length - 2 * block >= 0)
        return {{block, length - 2 * block, block}, {block, region - 2 * block, block}};
    return {{(length + 1) / 2, 0, length / 2}, {(length + 1) / 2, region - length, length / 2}};
}

// The source texel a destination pixel centre samples, nearest, along one direction; -1 outside.
int SourceTexel(const Spans& spans, int offset)
{
    int destinationStart = 0, sourceStart = 0;
    for (int piece = 0; piece < 3; ++piece)
    {
        const int length = spans.destination[piece];
        if (offset >= destinationStart && offset < destinationStart + length)
            return sourceStart + int((offset - destinationStart + 0.5) * spans.source[piece] / length);
        // A zero-length piece never matches the test above but still advances the source start,
        // which keeps the right corner on its own texels.
        destinationStart += length;
        sourceStart += spans.source[piece];
    }
    // Offsets before the first piece or past the last one lie outside the drawn rectangle.
    return -1;
}
} // namespace

// A 32 x 32 single block drawn at its own size at (10, 6) must reproduce the pattern texel for
// texel, with black everywhere else.
TEST_F(GuiGLTest, ATextureDrawnAtItsSizeReproducesItself)
{
    const DPY::Image pattern = MakeImage(32, 32, Pattern);
    GUI::FileTextureProperties* properties = GUI::CreateTextureProperties("SingleBlock");
    properties->SetRect(0, 0, 32, 32, 0);
    GUI::Texture* texture = MakeTexture(properties, Upload(pattern));
    // The expected picture assumes the white draw colour leaves the texel colours unchanged.
    const DPY::Image frame = Frame([&] { texture->Draw(0xFFFFFFFF, GUI::Rect{10, 6, 32, 32}); });
    ExpectPicture(frame, [&](uint32_t x, uint32_t y)
                  { return x >= 10 && x < 42 && y >= 6 && y < 38 ? Pattern(x - 10, y - 6) : kBlack; });
}

TEST_F(GuiGLTest, NinePatchesAtThreeSizes)
{
    // Nine blocks of 4 x 4 in the top-left 12 x 12 of the image, each its own colour.
    const Picture blocks = [](uint32_t x, uint32_t y)
    { return x < 12 && y < 12 ? Opaque565(x / 4 * 8 + 4, y / 4 * 16 + 8, 20) : 0xFFFFFFFFu; };
    // The image is 16 x 16 but the properties cover only the top-left 12 x 12, so a white pixel in
    // a frame means a texel outside the region was sampled.
    DPY::AbstractTexture* image = Upload(MakeImage(16, 16, blocks));
    // Point filtering makes each pixel take one texel, which is what SourceTexel predicts.
    image->SetFilter(DPY::kFilterPoint);
    auto* properties = new GUI::Tile3x3TextureProperties;
    properties->SetRect(0, 0, 12, 12, 0);
    // ReadXML gets no element; the assertion pins the 4-texel block that Split is given below.
    properties->ReadXML(nullptr);
    ASSERT_EQ(properties->BlockWidth, 4u);
    GUI::Texture* panel = MakeTexture(properties, image);

    // One size with room for the corners, one larger, and 6 x 7, too small for two 4-pixel
    // corners, which exercises the shared-corner split in both directions.
    for (const GUI::Rect r : {GUI::Rect{3, 2, 20, 16}, GUI::Rect{10, 10, 30, 30}, GUI::Rect{1, 1, 6, 7}})
    {
        // Names the size in any failure, since all three sizes go through the same checks.
        SCOPED_TRACE(std::to_string(r.width) + " x " + std::to_string(r.height));
        const DPY::Image frame = Frame([&] { panel->Draw(0xFFFFFFFF, r); });
        // Columns and rows are split independently; the middle piece stretches 4 texels over width
        // - 8 pixels, e.g. 12 pixels for the 20-wide rectangle.
        const Spans columns = Split(r.width, 4, 12), rows = Split(r.height, 4, 12);
        ExpectPicture(frame,
                      [&](uint32_t x, uint32_t y)
                      {
                          // Offsets are taken from the rectangle's corner, so pixels left of it or
                          // above it are negative, give -1 and expect black.
                          const int u = SourceTexel(columns, int(x) - r.x), v = SourceTexel(rows, int(y) - r.y);
                          return u < 0 || v < 0 ? kBlack : blocks(uint32_t(u), uint32_t(v));
                      });
    }
}

namespace
{
// Three glyphs of distinct opaque patterns in a 32 x 16 image, shifted and advancing differently.
struct GlyphFixture
{
    struct Glyph
    {
        char code;
        int x, y, width, height, xOffset, yOffset, advance;
    };
    // Each glyph's source rectangle lies inside the 32 x 16 image; 'b' and 'c' carry non-zero
    // offsets and every advance differs from its width, so a misplaced glyph shows.
    static constexpr Glyph kGlyphs[] = {
        {'a', 0, 0, 8, 12, 0, 0, 9}, {'b', 10, 0, 8, 12, 1, 2, 10}, {'c', 20, 2, 6, 10, 0, 1, 8}};
    // Red follows the column and green grows by 3 per row, reaching 46 at row 15, within 6 bits.
    static uint32_t Pixel(uint32_t x, uint32_t y) { return Opaque565(x, y * 3 + 1, 18); }

    static GUI::Font* Load(DPY::AbstractTexture* image)
    {
        std::string table = ZephTest::HeaderLine(13, 0);
        for (const Glyph& g : kGlyphs)
            table += ZephTest::GlyphLine(g.code, g.x, g.y, g.width, g.height, g.xOffset, g.yOffset, g.advance);
        return ZephTest::LoadFont(table, image);
    }

    // The text blitted glyph by glyph from the image at the pen, lines 14 apart; black elsewhere.
    static Picture Blit(const std::string& text, int x0, int y0)
    {
        // The picture re-walks the whole text for every pixel; the first glyph in text order whose
        // box holds the pixel supplies it.
        return [=](uint32_t x, uint32_t y)
        {
            int penX = x0, penY = y0;
            for (char c : text)
            {
                if (c == '\n')
                {
                    penX = x0;
                    penY += 14;
                    continue;
                }
                for (const Glyph& g : kGlyphs)
                    if (g.code == c)
                    {
                        // Position inside the glyph after its offset: for "abc" at (5, 4), pixel
                        // (16, 7) misses 'a', the pen moves to 14, and 'b' gives gx = 16 - 14 - 1
                        // = 1 and gy = 7 - 4 - 2 = 1, i.e. image texel (11, 1).
                        const int gx = int(x) - penX - g.xOffset, gy = int(y) - penY - g.yOffset;
                        if (gx >= 0 && gx < g.width && gy >= 0 && gy < g.height)
                            return Pixel(uint32_t(g.x + gx), uint32_t(g.y + gy));
                        // Reached only when the pixel lies outside this glyph, so the pen moves on
                        // to the next character.
                        penX += g.advance;
                    }
            }
            return kBlack;
        };
    }
};
} // namespace

// "abc" is 27 wide in a 50-wide box, so neither line wraps, and the second line starts 14 lower,
// at y 18.
TEST_F(GuiGLTest, TextIsBlittedGlyphByGlyphFromTheFontImage)
{
    GUI::Font* font = GlyphFixture::Load(Upload(MakeImage(32, 16, GlyphFixture::Pixel)));
    GUI::TextBlock block;
    block.Font = font;
    block.Text = "abc\ncab";
    block.Dirty = true;
    block.SetBox(GUI::Rect{5, 4, 50, 40});
    const DPY::Image frame = Frame([&] { block.Draw(0xFFFFFFFF); });
    ExpectPicture(frame, GlyphFixture::Blit("abc\ncab", 5, 4));
}

// Six glyphs, 54 wide and up to 14 high with offsets, against a 30 x 8 box: the frame must equal
// the unwrapped text cut to the box.
TEST_F(GuiGLTest, OverflowingTextIsCutAtItsBox)
{
    GUI::Font* font = GlyphFixture::Load(Upload(MakeImage(32, 16, GlyphFixture::Pixel)));
    GUI::TextBlock block;
    block.Font = font;
    block.Text = "abcabc";
    // With WrapMode 0 the expected picture keeps all six glyphs on the first line.
    block.WrapMode = 0;
    block.Dirty = true;
    const GUI::Rect box{6, 3, 30, 8};
    block.SetBox(box);
    const DPY::Image frame = Frame([&] { block.Draw(0xFFFFFFFF); });
    const Picture unclipped = GlyphFixture::Blit("abcabc", 6, 3);
    ExpectPicture(frame,
                  [&](uint32_t x, uint32_t y)
                  {
                      const bool inside = int(x) >= box.x && int(x) < box.x + box.width && int(y) >= box.y &&
                                          int(y) < box.y + box.height;
                      return inside ? unclipped(x, y) : kBlack;
                  });
}

// Both frames load the same file and the script changes pixels of a copy of the first frame's
// texture, yet the second frame must show them: the test expects all of them to draw from one
// image.
TEST_F(GuiGLTest, PixelsUpdatedThroughOneFrameShowInAnother)
{
    ZephTest::TemporaryDataFolder folder;
    // x * 2 stays within 30 and y * 4 within 28 over 16 x 8, so the colours fit 5 and 6 bits and
    // survive 16-bit storage.
    const Picture original = [](uint32_t x, uint32_t y) { return Opaque565(x * 2, y * 4, 9); };
    ASSERT_TRUE(MakeImage(16, 8, original).SavePNG("face.png"));
    GUI::Container root;
    auto* first = new GUI::Frame;
    auto* second = new GUI::Frame;
    root.AddChild(0, first);
    root.AddChild(1, second);
    // The second frame sits at (20, 10) at the image's own 16 x 8 size, the rectangle the picture
    // below checks.
    second->Rect = GUI::Rect{20, 10, 16, 8};
    LuaPlus::LuaState* lua = LuaPlus::LuaState::Create();
    lua->GetGlobals().SetObject("first", GUI::Widget::NewLuaObject(first, lua));
    lua->GetGlobals().SetObject("second", GUI::Widget::NewLuaObject(second, lua));
    std::string error;
    // The two integers are the decimal forms of 0xFFFF0000 and 0xFF00FF00, the colours the picture
    // expects at texels (3, 2) and (15, 7).
    lua->DoString("first:LoadFrameTexture('face.png')\n"
                  "second:LoadFrameTexture('face.png')\n"
                  "copy = first:CopyTexture()\n"
                  "image = copy:GetImage()\n"
                  "image:SetPixel(3, 2, 4294901760)\n"
                  "image:SetPixel(15, 7, 4278255360)\n"
                  "copy:Update(image)",
                  &error);
    // An empty error string means every line of the script ran.
    EXPECT_EQ(error, "");
    const DPY::Image frame = Frame([&] { second->Draw(); });
    ExpectPicture(frame,
                  [&](uint32_t x, uint32_t y)
                  {
                      if (x < 20 || x >= 36 || y < 10 || y >= 18)
                          return kBlack;
                      const uint32_t u = x - 20, v = y - 10;
                      if (u == 3 && v == 2)
                          return 0xFFFF0000u;
                      return u == 15 && v == 7 ? 0xFF00FF00u : original(u, v);
                  });
    LuaPlus::LuaState::Destroy(lua);
}

// The interface generator: the committed font and textures are what its sources give, the
// same bytes every run, and the font's table places each glyph of the source in the atlas.
#include "InterfaceSources.h"
#include "display/PngCodec.h"
#include "support/TemporaryDataFolder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>

namespace
{
// The generator's source texts, read by SetUp and by the glyph test.
const std::string kSources = std::string(ZEPH_TOOLS) + "/interface/";
// Where the committed outputs live; the tests compare against or read from these files.
const std::string kInterface = std::string(ZEPH_DATA) + "/Interface/";

// The whole file as bytes. A file that cannot be opened gives an empty string, which then fails
// the comparison using it.
std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

DPY::Image ReadPng(const std::string& path)
{
    const std::string bytes = ReadBytes(path);
    DPY::Image image;
    // A failed decode is recorded as a non-fatal failure naming the path. The image is still
    // returned, so the caller goes on with it.
    EXPECT_TRUE(image.LoadFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), path)) << path;
    return image;
}

// The PNG bytes the image is written as.
std::string PngBytes(const DPY::Image& image)
{
    // Writes to a fixed scratch name relative to the working directory, which the fixture's
    // TemporaryDataFolder moved into the temporary folder. Each call overwrites the last, so the
    // bytes must be read before the next call.
    EXPECT_TRUE(DPY::WritePNG("out.png", image));
    return ReadBytes("out.png");
}

class InterfaceGenTest : public testing::Test
{
protected:
    // Both committed sources are parsed before each test. A parse failure stops the test with the
    // reader's error text.
    void SetUp() override
    {
        std::ifstream font(kSources + "menu.font");
        std::ifstream textures(kSources + "menu.textures");
        std::string error;
        ASSERT_TRUE(InterfaceGen::ReadFontSource(font, "menu.font", source, error)) << error;
        ASSERT_TRUE(InterfaceGen::ReadTextureSource(textures, "menu.textures", sources, error)) << error;
    }

    // Declared first, so the temporary folder exists before the sources are read and outlives
    // them.
    ZephTest::TemporaryDataFolder folder;
    InterfaceGen::FontSource source;
    InterfaceGen::TextureSources sources;
};

TEST_F(InterfaceGenTest, TheCommittedFilesAreWhatTheSourcesGiveEveryRun)
{
    // Drawing twice checks the output does not vary between runs. Comparing with the committed
    // files checks they match what the sources now give.
    const InterfaceGen::FontImage first = InterfaceGen::DrawFont(source);
    const InterfaceGen::FontImage second = InterfaceGen::DrawFont(source);
    EXPECT_EQ(first.table, second.table);
    EXPECT_EQ(first.table, ReadBytes(kInterface + "Fonts/menu.fnt"));
    const std::string atlas = PngBytes(first.atlas);
    EXPECT_EQ(atlas, PngBytes(second.atlas));
    EXPECT_EQ(atlas, ReadBytes(kInterface + "Fonts/menu.png"));
    const auto textures = InterfaceGen::DrawTextures(sources);
    // Exactly one texture per nine-patch, arrow and gradient.
    ASSERT_EQ(textures.size(), sources.patches.size() + sources.arrows.size() + sources.gradients.size());
    // Both kinds must be present, so the loop below also covers arrows and gradients.
    ASSERT_FALSE(sources.arrows.empty() || sources.gradients.empty());
    const auto again = InterfaceGen::DrawTextures(sources);
    for (size_t i = 0; i < textures.size(); ++i)
    {
        SCOPED_TRACE(textures[i].first);
        const std::string bytes = PngBytes(textures[i].second);
        // Relies on DrawTextures returning its textures in the same order on each call.
        EXPECT_EQ(bytes, PngBytes(again[i].second));
        EXPECT_EQ(bytes, ReadBytes(kInterface + "Textures/" + textures[i].first + ".png"));
    }
}

// Read from the source text itself: "glyph <code> <7 rows>" below the cell's base row.
TEST_F(InterfaceGenTest, EachGlyphOfTheSourceSitsInTheAtlasWhereTheTableSays)
{
    const DPY::Image atlas = ReadPng(kInterface + "Fonts/menu.png");
    std::map<int, std::map<std::string, int>> table;
    std::istringstream fnt(ReadBytes(kInterface + "Fonts/menu.fnt"));
    for (std::string line; std::getline(fnt, line);)
    {
        std::istringstream words(line);
        std::string word;
        // The table is text, one record per line; only lines starting with "char" describe glyphs.
        words >> word;
        if (word != "char")
            continue;
        std::map<std::string, int> fields;
        while (words >> word)
            fields[word.substr(0, word.find('='))] = std::stoi(word.substr(word.find('=') + 1));
        table[fields["id"]] = fields;
    }

    std::ifstream text(kSources + "menu.font");
    int glyphs = 0;
    for (std::string line; std::getline(text, line);)
    {
        std::istringstream words(line);
        std::string keyword;
        int code = 0;
        // Codes above 255 only help composing.
        if (!(words >> keyword >> code) || keyword != "glyph" || code > 255)
            continue;
        SCOPED_TRACE("glyph " + std::to_string(code));
        ASSERT_EQ(table.count(code), 1u);
        std::map<std::string, int>& entry = table[code];
        const int scale = int(source.scale);
        // Every glyph's atlas cell is the source cell scaled up, and every advance is scaled the
        // same.
        ASSERT_EQ(entry["width"], int(source.cellWidth) * scale);
        ASSERT_EQ(entry["height"], int(source.cellHeight) * scale);
        EXPECT_EQ(entry["xadvance"], int(source.advance) * scale);
        // The source rows start below baseRow empty rows. The hex rows follow, and the rest of the
        // cell height is padded with empty rows.
        std::vector<unsigned> rows(source.baseRow, 0u);
        for (unsigned row; words >> std::hex >> row;)
            rows.push_back(row);
        rows.resize(source.cellHeight, 0u);
        for (int y = 0; y < entry["height"]; ++y)
            for (int x = 0; x < entry["width"]; ++x)
            {
                // The leftmost column is the row's highest bit. With cellWidth 5 and scale 2,
                // atlas x 3 is source column 1, which tests bit 3. Source row y / scale is used
                // the same way.
                const bool set = rows[size_t(y / scale)] >> (int(source.cellWidth) - 1 - x / scale) & 1u;
                const uint32_t pixel = atlas.GetPixel(uint32_t(entry["x"] + x), uint32_t(entry["y"] + y));
                // Set bits must be fully opaque and clear bits fully transparent, whatever the
                // colour channels hold.
                ASSERT_EQ(pixel >> 24, set ? 0xFFu : 0u) << x << "," << y;
            }
        ++glyphs;
    }
    // 95 is the count of codes 32 through 126.
    EXPECT_GE(glyphs, 95) << "the printable ASCII letters at least";
}

TEST_F(InterfaceGenTest, ANinePatchHasItsFillInsideItsBorderAndRoundedTransparentCorners)
{
    const InterfaceGen::NinePatch patch{"p", 16, 6, 3, 2, 0xFF112233u, 0xFFAABBCCu};
    const DPY::Image image = InterfaceGen::DrawNinePatch(patch);
    ASSERT_EQ(image.width, 16u);
    ASSERT_EQ(image.height, 16u);
    // The centre (8, 8) shows the fill. The edge midpoints (8, 0) and (15, 8) show the border. The
    // corner pixels (0, 0) and (15, 15) have zero alpha.
    EXPECT_EQ(image.GetPixel(8, 8), 0xFF112233u);
    EXPECT_EQ(image.GetPixel(8, 0), 0xFFAABBCCu);
    EXPECT_EQ(image.GetPixel(15, 8), 0xFFAABBCCu);
    EXPECT_EQ(image.GetPixel(0, 0) >> 24, 0u);
    EXPECT_EQ(image.GetPixel(15, 15) >> 24, 0u);
}

TEST_F(InterfaceGenTest, AnInsetPatchIsTransparentAroundItsShape)
{
    const InterfaceGen::NinePatch patch{"mark", 16, 3, 0, 0, 0xFFF0CC50u, 0xFFF0CC50u, 4};
    const DPY::Image image = InterfaceGen::DrawNinePatch(patch);
    ASSERT_EQ(image.width, 16u);
    // With an inset of 4, the shape spans 4 to 11 on each axis. Pixels 3 and 12 just outside it,
    // and the image corner, have zero alpha, while 4, 11 and the centre carry the colour.
    for (const auto& [x, y] : {std::pair{3u, 8u}, {12u, 8u}, {8u, 3u}, {8u, 12u}, {0u, 0u}})
        EXPECT_EQ(image.GetPixel(x, y) >> 24, 0u) << x << "," << y;
    for (const auto& [x, y] : {std::pair{4u, 4u}, {11u, 11u}, {8u, 8u}})
        EXPECT_EQ(image.GetPixel(x, y), 0xFFF0CC50u) << x << "," << y;
}

TEST_F(InterfaceGenTest, AnArrowPointsItsWayAndAGradientBlendsAcross)
{
    // A 16-pixel button: the triangle's base, 8 wide, 2 before the centre; its tip 4 after it.
    const InterfaceGen::NinePatch button{"a", 16, 4, 2, 1, 0xFF112233u, 0xFFAABBCCu};
    const uint32_t arrow = 0xFFF0F0F0u;
    const struct
    {
        const char* direction;
        uint32_t baseX, baseY, tipX, tipY, behindX, behindY;
    } cases[] = {
        {"down", 8, 7, 8, 11, 8, 4},
        {"up", 8, 8, 8, 4, 8, 11},
        {"right", 7, 8, 11, 8, 4, 8},
        {"left", 8, 8, 4, 8, 11, 8},
    };
    for (const auto& c : cases)
    {
        const DPY::Image image = InterfaceGen::DrawArrow(InterfaceGen::Arrow{button, c.direction, arrow});
        EXPECT_EQ(image.GetPixel(c.baseX, c.baseY), arrow) << c.direction << ": the base";
        EXPECT_EQ(image.GetPixel(c.tipX, c.tipY), arrow) << c.direction << ": next to the tip";
        EXPECT_EQ(image.GetPixel(c.behindX, c.behindY), 0xFF112233u) << c.direction << ": behind the base";
        // The arrow is drawn over the button without replacing its border.
        EXPECT_EQ(image.GetPixel(8, 0), 0xFFAABBCCu) << c.direction << ": the button's border";
    }
    const DPY::Image bar = InterfaceGen::DrawGradient(InterfaceGen::Gradient{"g", 5, 2, 0xFF000000u, 0xFF0080FFu});
    // Blends by column and is the same on both rows: x 0 gives the first colour, x 4 the last and
    // x 2 the midpoint.
    EXPECT_EQ(bar.GetPixel(0, 1), 0xFF000000u);
    EXPECT_EQ(bar.GetPixel(2, 0), 0xFF004080u) << "half of 0x80 is 0x40, half of 0xFF 127.5 rounds up";
    EXPECT_EQ(bar.GetPixel(4, 1), 0xFF0080FFu);
}

TEST(InterfaceSourceTest, ABadStatementIsReportedWithItsLine)
{
    const struct
    {
        const char* text;
        bool font;
    } cases[] = {
        {"cell 5 10 2\nglyph 65 1F 11\n", true},                // too few rows
        {"cell 5 10 2\nglyph 65 1F 11 11 11 11 11 20\n", true}, // wider than the cell
        {"cell 5 10 2\ncompose 192 65 grave\n", true},          // unknown base and mark
        {"cell 5 10 2\nwidth 3\n", true},
        {"ninepatch p 8 6 1 1 FF000000 FF000000\n", false}, // corners overlap
        {"patch p 8 2 1 1 0 0\n", false},
        {"ninepatch p 16 4 1 1 FF000000 FF000000 8\n", false}, // nothing left inside the inset
        {"ninepatch p 16 4 1 1 FF000000 FF000000 5\n", false}, // corners overlap inside the inset
        {"ninepatch p 16 2 1 1 FF000000 FF000000 1 1\n", false},
        {"ninepatch p 16 2 1 1 FF000000 FF000000 x\n", false},
        {"arrow sideways a 16 4 2 1 FF000000 FF000000 FFFFFFFF\n", false},
        {"gradient g 1 4 FF000000 FFFFFFFF\n", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        std::istringstream in(std::string("# comment\n") + c.text);
        std::string error;
        InterfaceGen::FontSource font;
        InterfaceGen::TextureSources sources;
        EXPECT_FALSE(c.font ? InterfaceGen::ReadFontSource(in, "s", font, error)
                            : InterfaceGen::ReadTextureSource(in, "s", sources, error));
        // An rfind from position 0 can only match at the start, so the error must begin with the
        // source name and line.
        EXPECT_EQ(error.rfind(c.font ? "s:3:" : "s:2:", 0), 0u) << error;
    }
}
} // namespace

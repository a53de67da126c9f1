// The ".cur" and ".ani" readers over pictures built byte by byte here.
#include "input/CursorFile.h"

#include "support/LittleEndian.h"
#include "support/LogCapture.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <png.h>

namespace
{
using Bytes = std::vector<uint8_t>;
using ZephTest::Put16;
using ZephTest::Put32;

// A bitmap header of twice the height, the palette, then the given rows.
Bytes Bitmap(int32_t width, int32_t height, uint16_t bits, const std::vector<uint32_t>& palette, const Bytes& rows)
{
    // Writes a 40-byte header in the Windows bitmap layout. In order: size, width, doubled height,
    // one plane, bits per pixel, no compression, zero image size and resolutions, palette count,
    // and zero important colours.
    Bytes out;
    Put32(out, 40);
    Put32(out, static_cast<uint32_t>(width));
    // The height is doubled because the colour rows and the AND-mask rows follow one another in
    // the same picture.
    Put32(out, static_cast<uint32_t>(height * 2));
    Put16(out, 1);
    Put16(out, bits);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, static_cast<uint32_t>(palette.size()));
    Put32(out, 0);
    for (uint32_t colour : palette)
        Put32(out, colour);
    out.insert(out.end(), rows.begin(), rows.end());
    return out;
}

Bytes CursorFile(const Bytes& picture, uint16_t hotX, uint16_t hotY, uint16_t type = 2)
{
    // Six-byte directory header: reserved 0, the type (2 for a cursor), one entry. Then the
    // 16-byte entry: four zero bytes for size, colours and reserved, the hot spot, the picture
    // length and its offset.
    Bytes out;
    Put16(out, 0);
    Put16(out, type);
    Put16(out, 1);
    out.insert(out.end(), {0, 0, 0, 0});
    Put16(out, hotX);
    Put16(out, hotY);
    Put32(out, static_cast<uint32_t>(picture.size()));
    // Offset 22 is the 6-byte header plus one 16-byte entry, so the picture follows the directory
    // directly.
    Put32(out, 22);
    out.insert(out.end(), picture.begin(), picture.end());
    return out;
}

Bytes Chunk(const char* id, const Bytes& data)
{
    // RIFF chunk: four-character id, little-endian 32-bit length of the data, the data, then a pad
    // byte when the length is odd. The pad is not counted in the length.
    Bytes out(id, id + 4);
    Put32(out, static_cast<uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    if (data.size() % 2)
        out.push_back(0);
    return out;
}

Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

Bytes AniHeader(uint32_t frames, uint32_t steps, uint32_t rate)
{
    // 36-byte animation header: its own size, the frame and step counts, four zero fields, the
    // rate, then a flags word of 1.
    Bytes out;
    Put32(out, 36);
    Put32(out, frames);
    Put32(out, steps);
    for (int i = 0; i < 4; ++i)
        Put32(out, 0);
    Put32(out, rate);
    Put32(out, 1);
    return out;
}

Bytes Table(std::initializer_list<uint32_t> values)
{
    Bytes out;
    for (uint32_t value : values)
        Put32(out, value);
    return out;
}

Bytes Animation(const Bytes& chunks)
{
    // The whole animation is one RIFF chunk of form type ACON that holds the given chunks.
    return Chunk("RIFF", Join({Bytes{'A', 'C', 'O', 'N'}, chunks}));
}

// 2x2, 1 bit: top row white then masked, bottom row black then white.
Bytes TwoByTwo()
{
    // Each 1-bit row is padded to 4 bytes. Bottom colours 0x40 are indices 0 then 1, giving black
    // then white. Top colours 0x80 give white then black. Mask 0x40 hides the top row's second
    // pixel, leaving white and transparent on top.
    const Bytes rows = {0x40, 0, 0, 0, 0x80, 0, 0, 0,  // colours, bottom row first
                        0x00, 0, 0, 0, 0x40, 0, 0, 0}; // AND mask, bottom row first
    return CursorFile(Bitmap(2, 2, 1, {0x000000, 0xFFFFFF}, rows), 1, 0);
}

Bytes ReadData(const char* name)
{
    std::ifstream file(std::string(ZEPH_DATA "/Cursors/") + name, std::ios::binary);
    // An unopened file yields an empty vector rather than an error here.
    return Bytes(std::istreambuf_iterator<char>(file), {});
}

class CursorFileTest : public testing::Test
{
protected:
    // Collects error-level log lines so each refusal's report can be counted.
    ZephTest::LogCapture capture_{SYS::Error};
};

TEST_F(CursorFileTest, BitmapsDecodeWithTheirPaletteAndMask)
{
    const Bytes file = TwoByTwo();
    IPT::CursorImage image;
    ASSERT_TRUE(IPT::ReadCursor(file.data(), file.size(), "two", image));
    EXPECT_EQ(image.width, 2);
    EXPECT_EQ(image.height, 2);
    EXPECT_EQ(image.hotX, 1);
    EXPECT_EQ(image.hotY, 0);
    // Pixels come out top row first as ARGB, and a masked pixel is all zero.
    EXPECT_EQ(image.pixels, (std::vector<uint32_t>{0xFFFFFFFFu, 0u, 0xFF000000u, 0xFFFFFFFFu}));
}

TEST_F(CursorFileTest, TrueColourPicturesKeepTheirColoursAndAlpha)
{
    struct Row
    {
        uint16_t bits;
        Bytes rows;
        uint32_t expected;
        const char* what;
    };
    // Each picture is a 1×1 colour row padded to 4 bytes, then a 4-byte mask row. In the 24-bit
    // row, bytes 10 20 30 are blue, green, red, giving 0xFF302010. A 32-bit picture with all
    // alphas zero takes its opacity from the mask: mask bit clear is opaque, 0x80 is hidden.
    const Row rows[] = {
        {24, {0x10, 0x20, 0x30, 0, 0, 0, 0, 0}, 0xFF302010u, "24-bit BGR, opaque"},
        {32, {0x33, 0x22, 0x11, 0x80, 0, 0, 0, 0}, 0x80112233u, "32-bit with its own alpha"},
        {32, {0x33, 0x22, 0x11, 0x00, 0, 0, 0, 0}, 0xFF112233u, "32-bit without alpha: opaque by the mask"},
        {32, {0x33, 0x22, 0x11, 0x00, 0x80, 0, 0, 0}, 0u, "32-bit without alpha: masked"},
    };
    for (const Row& row : rows)
    {
        const Bytes file = CursorFile(Bitmap(1, 1, row.bits, {}, row.rows), 0, 0);
        IPT::CursorImage image;
        ASSERT_TRUE(IPT::ReadCursor(file.data(), file.size(), "one", image)) << row.what;
        EXPECT_EQ(image.pixels, std::vector<uint32_t>{row.expected}) << row.what;
    }
}

TEST_F(CursorFileTest, PngPicturesDecodeThroughTheImageLibrary)
{
    // libpng's simplified writer: the first call with a null buffer reports the needed size, the
    // second fills the buffer.
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = 2;
    png.height = 1;
    png.format = PNG_FORMAT_RGBA;
    // Opaque red, then blue with alpha 128. The expected 0xFFFF0000 and 0x800000FF show the reader
    // returns ARGB.
    const uint8_t pixels[] = {255, 0, 0, 255, 0, 0, 255, 128};
    png_alloc_size_t size = 0;
    ASSERT_TRUE(png_image_write_to_memory(&png, nullptr, &size, 0, pixels, 0, nullptr));
    Bytes encoded(size);
    ASSERT_TRUE(png_image_write_to_memory(&png, encoded.data(), &size, 0, pixels, 0, nullptr));
    // The PNG bytes sit where a bitmap header would, under the same directory entry.
    const Bytes file = CursorFile(encoded, 1, 0);
    IPT::CursorImage image;
    ASSERT_TRUE(IPT::ReadCursor(file.data(), file.size(), "png", image));
    EXPECT_EQ(image.pixels, (std::vector<uint32_t>{0xFFFF0000u, 0x800000FFu}));
}

TEST_F(CursorFileTest, AnimationsListTheirFramesStepsAndRates)
{
    const Bytes frame = TwoByTwo();
    // A LIST of form type fram holding two icon chunks with the same cursor.
    const Bytes frames = Chunk("LIST", Join({Bytes{'f', 'r', 'a', 'm'}, Chunk("icon", frame), Chunk("icon", frame)}));
    const Bytes file = Animation(Join({Chunk("anih", AniHeader(2, 3, 6)), Chunk("seq ", Table({1, 0, 1})), frames}));
    IPT::CursorAnimation animation;
    ASSERT_TRUE(IPT::ReadAnimatedCursor(file.data(), file.size(), "ani", animation));
    EXPECT_EQ(animation.frames.size(), 2u);
    EXPECT_EQ(animation.sequence, (std::vector<uint32_t>{1, 0, 1}));
    // With no rate chunk, each of the three steps gets the header's rate of 6.
    EXPECT_EQ(animation.rates, (std::vector<uint32_t>{6, 6, 6})) << "no rate chunk: the header's rate";
}

TEST_F(CursorFileTest, TheSampleCursorsReadAsDrawn)
{
    const Bytes arrow = ReadData("arrow.cur");
    IPT::CursorImage image;
    ASSERT_TRUE(IPT::ReadCursor(arrow.data(), arrow.size(), "arrow.cur", image));
    EXPECT_EQ(image.width, 16);
    EXPECT_EQ(image.height, 16);
    EXPECT_EQ(image.pixels[0], 0xFF000000u) << "the tip is black";
    // Index 2 * 16 + 1 is row 2, column 1 of the 16-wide picture, counted top row first.
    EXPECT_EQ(image.pixels[2 * 16 + 1], 0xFFFFFFFFu) << "white inside";
    EXPECT_EQ(image.pixels[15], 0u) << "transparent around";

    const Bytes busy = ReadData("busy.ani");
    IPT::CursorAnimation animation;
    ASSERT_TRUE(IPT::ReadAnimatedCursor(busy.data(), busy.size(), "busy.ani", animation));
    EXPECT_EQ(animation.frames.size(), 4u);
    EXPECT_EQ(animation.sequence, (std::vector<uint32_t>{0, 1, 2, 3}));
    EXPECT_EQ(animation.rates, (std::vector<uint32_t>{8, 8, 8, 8}));
    EXPECT_EQ(animation.frames[0].hotX, 7);
}

TEST_F(CursorFileTest, BadCursorsAreRefusedWithAReport)
{
    const Bytes good = TwoByTwo();
    // Copies the good file and overwrites bytes from the given offset; at() throws if a patch runs
    // past the end.
    auto patched = [&good](size_t at, std::initializer_list<uint8_t> bytes)
    {
        Bytes out = good;
        for (uint8_t byte : bytes)
            out.at(at++) = byte;
        return out;
    };
    struct Row
    {
        Bytes file;
        const char* what;
    };
    // Offsets follow the layout built above: 2 is the type, 4 the entry count, 10 the hot spot x,
    // 14 the picture length, and 18 its offset. 22 plus n is a field of the bitmap header, such as
    // 22 + 14 for bits per pixel or 22 + 32 for the palette count.
    const Row rows[] = {
        {Bytes(good.begin(), good.begin() + 10), "cut inside the directory"},
        {Bytes(good.begin(), good.end() - 1), "cut inside the mask"},
        {patched(2, {3}), "not a cursor type"},
        {patched(4, {0xFF, 0xFF}), "more entries than the file holds"},
        {patched(4, {0, 0}), "no entry"},
        {patched(18, {0xFF, 0xFF, 0, 0}), "picture offset past the file"},
        {patched(14, {0xFF, 0xFF, 0xFF, 0x7F}), "picture length past the file"},
        {patched(22 + 4, {0x01, 0x01, 0, 0}), "wider than 256"},
        {patched(22 + 8, {0x03, 0, 0, 0}), "odd doubled height"},
        {patched(22 + 14, {16, 0}), "16-bit pixels"},
        {patched(22 + 16, {1, 0, 0, 0}), "compressed"},
        {patched(22 + 32, {0, 1, 0, 0}), "palette larger than 256"},
        {patched(22 + 32, {0, 0, 1, 0}), "palette past the picture"},
        {patched(10, {5, 0}), "hot spot outside"},
    };
    for (const Row& row : rows)
    {
        // Each refused cursor must log exactly one report, so the log is emptied before each case.
        capture_.lines.clear();
        IPT::CursorImage image;
        EXPECT_FALSE(IPT::ReadCursor(row.file.data(), row.file.size(), "bad", image)) << row.what;
        EXPECT_EQ(capture_.lines.size(), 1u) << row.what;
    }
    IPT::CursorImage image;
    // Row byte 0x80 makes the single pixel index 1, but the palette holds only index 0.
    const Bytes paletteIndex = CursorFile(Bitmap(1, 1, 1, {0x000000}, {0x80, 0, 0, 0, 0, 0, 0, 0}), 0, 0);
    EXPECT_FALSE(IPT::ReadCursor(paletteIndex.data(), paletteIndex.size(), "bad", image)) << "a pixel past the palette";
}

TEST_F(CursorFileTest, BadAnimationsAreRefusedWithAReport)
{
    const Bytes icon = Chunk("icon", TwoByTwo());
    const Bytes oneFrame = Chunk("LIST", Join({Bytes{'f', 'r', 'a', 'm'}, icon}));
    struct Row
    {
        Bytes file;
        const char* what;
    };
    // An anih payload of 20 zero bytes is shorter than the 36-byte header. The other rows break
    // one rule each about counts, steps, sequence entries or frame contents.
    const Row rows[] = {
        {Bytes{'R', 'I', 'F', 'F'}, "cut header"},
        {Animation(oneFrame), "no anih"},
        {Animation(Join({Chunk("anih", Bytes(20, 0)), oneFrame})), "short anih"},
        {Animation(Join({Chunk("anih", AniHeader(2, 2, 1)), oneFrame})), "fewer frames than announced"},
        {Animation(Join({Chunk("anih", AniHeader(1, 2, 1)), oneFrame})), "steps without a sequence"},
        {Animation(Join({Chunk("anih", AniHeader(1, 2, 1)), Chunk("seq ", Table({0})), oneFrame})),
         "sequence shorter than the steps"},
        {Animation(Join({Chunk("anih", AniHeader(1, 1, 1)), Chunk("seq ", Table({4})), oneFrame})),
         "sequence past the frames"},
        {Animation(Join({Chunk("anih", AniHeader(0x7FFFFFFF, 1, 1)), oneFrame})), "absurd frame count"},
        {Animation(Join({Chunk("anih", AniHeader(1, 1, 1)),
                         Chunk("LIST", Join({Bytes{'f', 'r', 'a', 'm'}, Chunk("icon", Bytes(30, 0))}))})),
         "a frame that is no cursor"},
    };
    for (const Row& row : rows)
    {
        capture_.lines.clear();
        IPT::CursorAnimation animation;
        EXPECT_FALSE(IPT::ReadAnimatedCursor(row.file.data(), row.file.size(), "bad", animation)) << row.what;
        // An animation may report more than once, so only a non-empty log is required.
        EXPECT_FALSE(capture_.lines.empty()) << row.what;
    }
    // The RIFF id and length plus ACON take 12 bytes and the anih id 4 more, so byte 16 is the low
    // byte of the anih length. Raising it from 36 to 255 points far past this 162-byte file.
    Bytes cut = Animation(Join({Chunk("anih", AniHeader(1, 1, 1)), oneFrame}));
    cut[16] = 0xFF; // the anih chunk's length runs past the file
    IPT::CursorAnimation animation;
    EXPECT_FALSE(IPT::ReadAnimatedCursor(cut.data(), cut.size(), "bad", animation));
}
} // namespace

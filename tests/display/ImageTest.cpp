/*
 * Tests DPY::Image: creation and pitch correction, mip allocation, copying and resetting,
 * per-pixel reads and writes, translucency checks, format conversion, box and bilinear resizing,
 * checkerboards and PNG saving. Most tests build images through ImageFromBytes, which calls Create
 * and then copies bytes in at minimum pitch. They then compare raw pixel bytes, so every
 * expectation is in memory byte order. The FileTest base supplies Path for scratch files and
 * CountLines for log messages. The pitch and PNG-failure tests depend on both.
 */
#include "ImageTestSupport.h"
#include "core/FileTestSupport.h"
#include "display/Image.h"

#include <gtest/gtest.h>
#include <png.h>

namespace
{
using ZephTest::BytesOf;
using ZephTest::ImageFromBytes;
using Bytes = std::vector<uint8_t>;

// Adds nothing to FileTest; it exists so the tests can be written with TEST_F and get the scratch
// directory and log helpers.
class ImageTest : public ZephTest::FileTest
{
};

TEST_F(ImageTest, CreateCorrectsAPitchBelowTheRowAndReports)
{
    DPY::Image image;
    // Pitch 16 is below the 10 * 4 = 40 bytes one 8888 row needs, so Create raises it to 40 and
    // sizes the pixels as 40 * 3 = 120. It still reports success and logs the one line counted
    // below.
    EXPECT_TRUE(image.Create(DPY::kFormat8888, 10, 16, 3));
    EXPECT_EQ(image.pitch, 40u);
    EXPECT_EQ(image.pixels.size(), 120u);
    ASSERT_EQ(CountLines("Using minimum pitch 40 instead of specified pitch 16."), 1u);

    // A pitch of 64 is wider than the 40-byte row, so it is kept. Each row then carries 24 bytes
    // beyond its pixels.
    image.Create(DPY::kFormat8888, 10, 64, 3);
    EXPECT_EQ(image.pitch, 64u);
    for (size_t i = 0; i < image.pixels.size(); ++i)
        image.pixels[i] = static_cast<uint8_t>(i);
    // The 0xEE fill shows any destination byte that CopyPixelsTo leaves unwritten. At destination
    // pitch 40, only the first 40 of each 64-byte source row should arrive.
    Bytes destination(40 * 3, 0xEE);
    EXPECT_TRUE(image.CopyPixelsTo(destination.data(), 40));
    for (uint32_t y = 0; y < 3; ++y)
        EXPECT_TRUE(std::equal(destination.begin() + y * 40, destination.begin() + y * 40 + 40,
                               image.pixels.begin() + y * 64))
            << "row " << y << " copies its first 40 bytes";
}

TEST_F(ImageTest, AllocateHalvesEachLevelAndRestartsEachFace)
{
    DPY::Image plain;
    plain.Create(DPY::kFormat888, 64, 32);
    // Allocate returns how many entries it made. The first entry is already half the base size, so
    // 64x32 runs 32x16, 16x8 and so on, and each dimension stops at 1 rather than reaching 0.
    EXPECT_EQ(plain.Allocate(9, 1), 9u);
    const uint32_t sizes[9][2] = {{32, 16}, {16, 8}, {8, 4}, {4, 2}, {2, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}};
    for (size_t i = 0; i < 9; ++i)
    {
        EXPECT_EQ(plain.mips[i].width, sizes[i][0]) << "entry " << i;
        EXPECT_EQ(plain.mips[i].height, sizes[i][1]) << "entry " << i;
        EXPECT_EQ(plain.mips[i].pitch, sizes[i][0] * 3) << "entry " << i;
        EXPECT_EQ(plain.mips[i].pixels.size(), sizes[i][0] * 3 * sizes[i][1]) << "entry " << i;
        EXPECT_EQ(plain.mips[i].format, DPY::kFormat888) << "entry " << i;
    }

    DPY::Image cube;
    cube.Create(DPY::kFormat8888, 8, 8);
    // The expected widths repeat 4, 2, 8 from entry 0: the image's own pixels serve as the first
    // face's top level. Face 0 therefore adds only 4 and 2, and faces 1 to 5 each add 8, 4 and 2,
    // giving 2 + 5 * 3 = 17 entries.
    cube.Allocate(17, 6);
    for (size_t entry = 0; entry < 17; ++entry)
    {
        // Entry 2 gives (2 + 1) % 3 == 0, so it is full width 8. Entry 3 gives remainder 1, so it
        // is 4, and entry 4 gives 2.
        const bool faceStart = (entry + 1) % 3 == 0;
        EXPECT_EQ(cube.mips[entry].width, faceStart ? 8u : (entry + 1) % 3 == 1 ? 4u : 2u) << "entry " << entry;
    }
}

TEST_F(ImageTest, ClearAndResetAndDeepCopies)
{
    DPY::Image image;
    image.Create(DPY::kFormatLUM8, 4, 4);
    image.Allocate(2, 1);
    image.cube = true;

    // The copy is made after Allocate and after setting cube, so it carries mips and the flag.
    // Writing through it then checks that neither pixel buffer is shared.
    DPY::Image copy = image;
    copy.pixels[0] = 9;
    copy.mips[0].pixels[0] = 9;
    EXPECT_EQ(image.pixels[0], 0) << "copies share no pixels";
    EXPECT_EQ(image.mips[0].pixels[0], 0) << "copies share no mips";

    // Reset drops sizes and buffers but keeps format and cube. Clear, below, also puts format back
    // to 8888 and cube back to false, even though the copy held LUM8.
    image.Reset();
    EXPECT_EQ(image.format, DPY::kFormatLUM8);
    EXPECT_TRUE(image.cube);
    EXPECT_EQ(image.width + image.height + image.pitch + static_cast<uint32_t>(image.bytesPerPixel), 0u);
    EXPECT_TRUE(image.pixels.empty() && image.mips.empty());

    copy.Clear();
    EXPECT_EQ(copy.format, DPY::kFormat8888);
    EXPECT_FALSE(copy.cube);
    EXPECT_TRUE(copy.pixels.empty() && copy.mips.empty());
}

TEST_F(ImageTest, GetPixelByFormatAndOutsideTheImage)
{
    struct Case
    {
        DPY::PixelFormat format;
        Bytes bytes;
        uint32_t x, y;
        uint32_t expected;
        const char* why;
    };
    // The first byte of an 888 pixel lands in bits 16-23, while an 8888 pixel is read as a
    // little-endian word. Bytes 0x10..0x40 therefore give 0x40302010. A 565 pixel is not decoded
    // and comes back as opaque black, and any coordinate outside the image gives 0.
    const Case cases[] = {
        {DPY::kFormatLUM8, {0x80}, 0, 0, 0x00000080u, "the luminance byte"},
        {DPY::kFormat888, {1, 2, 3}, 0, 0, 0x00010203u, "bytes in memory order, no alpha"},
        {DPY::kFormat8888, {0x10, 0x20, 0x30, 0x40}, 0, 0, 0x40302010u, "packed ARGB"},
        {DPY::kFormat565, {0xFF, 0xFF}, 0, 0, 0xFF000000u, "other formats"},
        {DPY::kFormat8888, {1, 2, 3, 4}, 1, 0, 0u, "a column beyond the image"},
        {DPY::kFormat8888, {1, 2, 3, 4}, 0, 1, 0u, "a row beyond the image"},
    };
    // Each case is a 1x1 image, so x or y equal to 1 is just past the edge.
    for (const Case& c : cases)
        EXPECT_EQ(ImageFromBytes(c.format, 1, 1, c.bytes).GetPixel(c.x, c.y), c.expected) << c.why;
}

TEST_F(ImageTest, SetPixelWritesOnly8888And565)
{
    struct Case
    {
        DPY::PixelFormat format;
        uint32_t argb;
        uint32_t x;
        bool stored;
        Bytes bytes;
        const char* why;
    };
    // For 565, each channel keeps its top bits. Take 0xFF080C10: red 8 >> 3 = 1, green 12 >> 2 = 3
    // and blue 16 >> 3 = 2 pack to 0x0862, stored low byte first as 0x62, 0x08. Red 3 >> 3 is 0,
    // so that pixel stays all zero. An 888 target or a pixel outside the image returns false and
    // writes nothing.
    const Case cases[] = {
        {DPY::kFormat8888, 0x80FF4020u, 0, true, {0x20, 0x40, 0xFF, 0x80}, "8888 stores the value"},
        {DPY::kFormat565, 0xFF030000u, 0, true, {0, 0}, "red 3 is below the 5-bit step"},
        {DPY::kFormat565, 0xFF080C10u, 0, true, {0x62, 0x08}, "1 << 11 | 3 << 5 | 2"},
        {DPY::kFormat565, 0x00FFFFFFu, 0, true, {0xFF, 0xFF}, "white, alpha dropped"},
        {DPY::kFormat888, 0xFFFFFFFFu, 0, false, {0, 0, 0}, "888 is left untouched"},
        {DPY::kFormat8888, 0xFFFFFFFFu, 1, false, {0, 0, 0, 0}, "outside the image"},
    };
    for (const Case& c : cases)
    {
        // An empty byte list leaves the zeroed pixels from Create, so the expected bytes show
        // exactly what SetPixel wrote.
        DPY::Image image = ImageFromBytes(c.format, 1, 1, {});
        EXPECT_EQ(image.SetPixel(c.x, 0, c.argb), c.stored) << c.why;
        EXPECT_EQ(BytesOf(image), c.bytes) << c.why;
    }
}

TEST_F(ImageTest, TranslucencyLooksOnlyAtInnerPixels)
{
    DPY::Image tiny = ImageFromBytes(DPY::kFormat8888, 2, 2, Bytes(16, 0));
    // Only pixels at least one step in from every edge are checked, and a 2x2 image has none.
    EXPECT_FALSE(tiny.HasTranslucentPixels()) << "a 2x2 image has no inner pixels";

    const auto opaque8x8 = [] {
        DPY::Image image;
        image.Create(DPY::kFormat8888, 8, 8);
        for (uint32_t y = 0; y < 8; ++y)
            for (uint32_t x = 0; x < 8; ++x)
                image.SetPixel(x, y, 0xFF000000u);
        return image;
    };
    DPY::Image inner = opaque8x8();
    EXPECT_FALSE(inner.HasTranslucentPixels());
    // Alpha 254 is enough to count as translucent; only 255 counts as opaque here.
    inner.SetPixel(3, 3, 0xFE000000u);
    EXPECT_TRUE(inner.HasTranslucentPixels()) << "alpha 254 at row 3, column 3";

    DPY::Image border = opaque8x8();
    // Row 0 and column 7 are both edges of the 8x8 image. Fully transparent pixels there are not
    // seen.
    border.SetPixel(3, 0, 0x00000000u);
    border.SetPixel(7, 5, 0x00000000u);
    EXPECT_FALSE(border.HasTranslucentPixels()) << "the border is not looked at";

    // A 3x3 image does have an inner pixel, (1, 1). The false result comes from the LUM8 format,
    // not from the size.
    DPY::Image lum = ImageFromBytes(DPY::kFormatLUM8, 3, 3, Bytes(9, 0));
    EXPECT_FALSE(lum.HasTranslucentPixels()) << "only 8888 images";
}

TEST_F(ImageTest, ConversionTable)
{
    struct Case
    {
        DPY::PixelFormat target;
        DPY::PixelFormat source;
        Bytes sourceBytes;
        Bytes expected;
        const char* why;
    };
    // Source bytes are taken as blue, green, red. For 565 from 888, 0x30 >> 3 = 6 is red, 0x20 >>
    // 2 = 8 is green and 0x10 >> 3 = 2 is blue, giving 0x3102, written 0x02, 0x31. Going from 565
    // to 8888, each channel is widened so that a full 5- or 6-bit value becomes 255. A 1555 green
    // of 31 comes out as the 6-bit 63, which is 0x07E0.
    const Case cases[] = {
        {DPY::kFormat565, DPY::kFormat888, {0x10, 0x20, 0x30}, {0x02, 0x31}, "565 from 888: 6 << 11 | 8 << 5 | 2"},
        {DPY::kFormat565, DPY::kFormat8888, {0x10, 0x20, 0x30, 0x40}, {0x02, 0x31}, "565 from 8888, alpha dropped"},
        {DPY::kFormat4444, DPY::kFormat8888, {0x10, 0x20, 0x30, 0x40}, {0x21, 0x43}, "4444 keeps each top nibble"},
        {DPY::kFormat8888, DPY::kFormat888, {0x10, 0x20, 0x30}, {0x10, 0x20, 0x30, 0xFF}, "8888 from 888, opaque"},
        {DPY::kFormat8888, DPY::kFormat565, {0x1F, 0xF8}, {0xFF, 0x00, 0xFF, 0xFF}, "full 5-bit channels widen to 255"},
        {DPY::kFormat8888, DPY::kFormat565, {0x10, 0x04}, {0x84, 0x82, 0x00, 0xFF}, "16 widens to 132, green 32 to 130"},
        {DPY::kFormat565, DPY::kFormatLUM8, {0x80}, {0x10, 0x84}, "grey 128 as 16, 32, 16"},
        {DPY::kFormat565, DPY::kFormat1555, {0x1F, 0xFC}, {0x1F, 0xF8}, "1555 red and blue move, alpha dropped"},
        {DPY::kFormat565, DPY::kFormat1555, {0xE0, 0x03}, {0xE0, 0x07}, "5-bit green widens to 6 bits"},
        {DPY::kFormatLUM8, DPY::kFormatLUM8, {0x42}, {0x42}, "the same format is copied"},
        {DPY::kFormatDXT1, DPY::kFormat888, {1, 2, 3}, {1, 2, 3}, "a compressed target takes the raw bytes"},
    };
    for (const Case& c : cases)
    {
        const DPY::Image image = ImageFromBytes(c.source, 1, 1, c.sourceBytes);
        Bytes destination(c.expected.size(), 0xEE);
        EXPECT_TRUE(image.ConvertPixelsTo(c.target, destination.data(), static_cast<uint32_t>(destination.size())))
            << c.why;
        EXPECT_EQ(destination, c.expected) << c.why;
    }

    // 888 to 4444 is the one pair here with no rule. The call must fail before touching any
    // destination byte.
    const DPY::Image image = ImageFromBytes(DPY::kFormat888, 1, 1, {1, 2, 3});
    Bytes untouched(2, 0xEE);
    EXPECT_FALSE(image.ConvertPixelsTo(DPY::kFormat4444, untouched.data(), 2)) << "4444 from 888 has no rule";
    EXPECT_EQ(untouched, Bytes(2, 0xEE)) << "nothing is written";
}

TEST_F(ImageTest, ConversionWritesEveryRowAtTheDestinationPitch)
{
    // Each 888 row is 6 bytes, and the destination rows are 12 bytes wide. Every converted 8888
    // row takes 8 bytes, so the last 4 bytes of each row keep their 0xEE fill.
    const DPY::Image image = ImageFromBytes(DPY::kFormat888, 2, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    Bytes destination(2 * 12, 0xEE);
    ASSERT_TRUE(image.ConvertPixelsTo(DPY::kFormat8888, destination.data(), 12));
    const Bytes expected = {1, 2, 3, 0xFF, 4, 5, 6, 0xFF, 0xEE, 0xEE, 0xEE, 0xEE,
                            7, 8, 9, 0xFF, 10, 11, 12, 0xFF, 0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(destination, expected);
}

TEST_F(ImageTest, ResizeChoosesTheFilterBySizesAndFormat)
{
    struct Case
    {
        DPY::PixelFormat format;
        uint32_t width, height, newWidth, newHeight;
        bool made;
        const char* why;
    };
    // The rules these rows pin down are as follows. A power-of-two image may only shrink by the
    // box filter. A non-power-of-two image may only grow, by bilinear sampling. 565 is
    // box-filtered only, and LUM8 is never resized. The same size or a zero dimension returns null
    // rather than a copy.
    const Case cases[] = {
        {DPY::kFormat8888, 256, 256, 64, 64, true, "power-of-two reduction: box filter"},
        {DPY::kFormat8888, 256, 256, 256, 256, false, "the same size makes no copy"},
        {DPY::kFormat8888, 256, 256, 300, 300, false, "a power-of-two image reduced to a non-power is refused"},
        {DPY::kFormat8888, 64, 64, 128, 128, false, "a power-of-two image is never enlarged"},
        {DPY::kFormat888, 200, 100, 256, 128, true, "enlarging a non-power-of-two image: bilinear"},
        {DPY::kFormat888, 200, 100, 128, 64, false, "reducing a non-power-of-two image is refused"},
        {DPY::kFormat565, 64, 64, 32, 16, true, "565 reductions are box-filtered"},
        {DPY::kFormat565, 60, 60, 64, 64, false, "565 is never resampled bilinearly"},
        {DPY::kFormatLUM8, 64, 64, 32, 32, false, "LUM8 cannot be resized"},
        {DPY::kFormat8888, 64, 64, 0, 64, false, "a zero size"},
    };
    for (const Case& c : cases)
    {
        DPY::Image image;
        image.Create(c.format, c.width, c.height);
        const std::unique_ptr<DPY::Image> resized = image.Resize(c.newWidth, c.newHeight);
        ASSERT_EQ(resized != nullptr, c.made) << c.why;
        if (resized)
        {
            EXPECT_EQ(resized->format, c.format) << c.why;
            EXPECT_EQ(resized->width, c.newWidth) << c.why;
            EXPECT_EQ(resized->height, c.newHeight) << c.why;
            EXPECT_EQ(resized->pitch, c.newWidth * static_cast<uint32_t>(resized->bytesPerPixel)) << c.why;
        }
    }
}

TEST_F(ImageTest, BoxFilterAverages)
{
    struct Case
    {
        DPY::PixelFormat format;
        uint32_t width, height;
        Bytes source;
        Bytes expected;
        const char* why;
    };
    // In the first row, the two red pixels have alpha 255 and the blue ones alpha 0, so colour is
    // weighted by alpha and only red survives. When every alpha is 0, the weights vanish and the
    // plain mean is used instead. Each channel adds 0.5 before it is stored.
    const Case cases[] = {
        {DPY::kFormat8888, 2, 2, {0, 0, 255, 255, 0, 0, 255, 255, 255, 0, 0, 0, 255, 0, 0, 0}, {0, 0, 255, 128},
         "two opaque red and two transparent blue: red weighted by alpha, alpha 127.5 + 0.5 gives 128"},
        {DPY::kFormat8888, 2, 2, {0, 0, 0, 0, 255, 255, 255, 0, 0, 0, 0, 0, 255, 255, 255, 0}, {128, 128, 128, 0},
         "all transparent: the plain average, 127.5 + 0.5 gives 128"},
        {DPY::kFormat888, 2, 2, {10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10}, {10, 10, 10},
         "equal samples: 10 + 0.5 rounds half to even, 10"},
        {DPY::kFormat888, 2, 2, {10, 0, 0, 10, 0, 0, 10, 0, 0, 11, 0, 0}, {11, 0, 0}, "10.25 + 0.5 gives 11"},
        {DPY::kFormat888, 4, 1, {0, 0, 0, 0, 0, 0, 255, 255, 255, 255, 255, 255}, {0, 0, 0, 255, 255, 255},
         "4x1 to 2x1 averages pairs along rows only"},
        {DPY::kFormat565, 2, 1, {0xFF, 0xFF, 0x00, 0x00}, {0x10, 0x84},
         "565 white and black: 127.5 + 0.5 = 128 in each channel, packed 16, 32, 16"},
    };
    for (const Case& c : cases)
    {
        const DPY::Image image = ImageFromBytes(c.format, c.width, c.height, c.source);
        // Each dimension is halved but kept at least 1. So 4x1 goes to 2x1, and the 2x1 565 row
        // goes to 1x1.
        const std::unique_ptr<DPY::Image> resized = image.Resize(std::max(c.width / 2, 1u), std::max(c.height / 2, 1u));
        ASSERT_TRUE(resized) << c.why;
        EXPECT_EQ(BytesOf(*resized), c.expected) << c.why;
    }
}

TEST_F(ImageTest, BoxFilterOf256To64AveragesEachBlockOf4x4)
{
    DPY::Image image;
    image.Create(DPY::kFormat8888, 256, 256);
    for (uint32_t y = 0; y < 256; ++y)
        for (uint32_t x = 0; x < 256; ++x)
            image.SetPixel(x, y, 0xFF000000u | (x % 4) * 20u << 16 | (y % 4) * 4u);
    const std::unique_ptr<DPY::Image> resized = image.Resize(64, 64);
    ASSERT_TRUE(resized);
    // Red averages 0, 20, 40, 60 to 30; blue 0, 4, 8, 12 to 6 (+ 0.5 rounds to even).
    for (uint32_t y = 0; y < 64; y += 21)
        for (uint32_t x = 0; x < 64; x += 13)
            EXPECT_EQ(resized->GetPixel(x, y), 0xFF1E0006u) << x << ", " << y;
}

TEST_F(ImageTest, BilinearResamplingTruncates)
{
    // 3x1 to 5x1: samples every half pixel; (100 + 201) / 2 = 150.5 truncated to 150.
    const DPY::Image row = ImageFromBytes(DPY::kFormat888, 3, 1, {0, 0, 0, 100, 100, 100, 201, 201, 201});
    const std::unique_ptr<DPY::Image> wider = row.Resize(5, 1);
    ASSERT_TRUE(wider);
    EXPECT_EQ(BytesOf(*wider), (Bytes{0, 0, 0, 50, 50, 50, 100, 100, 100, 150, 150, 150, 201, 201, 201}));

    // 3x3 to 5x5: pixel (1, 1) averages the top-left four, (10 + 20 + 30 + 41) / 4 = 25.25 gives 25.
    const DPY::Image square =
        ImageFromBytes(DPY::kFormat888, 3, 3,
                       {10, 0, 0, 20, 0, 0, 0, 0, 0, 30, 0, 0, 41, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 77, 0, 0});
    const std::unique_ptr<DPY::Image> larger = square.Resize(5, 5);
    ASSERT_TRUE(larger);
    // Reads the first byte of an 888 pixel at the resized image's own pitch, which is the red
    // channel in this data.
    const auto red = [&](uint32_t x, uint32_t y) { return larger->pixels[y * larger->pitch + x * 3]; };
    EXPECT_EQ(red(1, 1), 25);
    // Output x = 1 falls halfway between source pixels 0 and 1 on the top row, so (10 + 20) / 2 =
    // 15.
    EXPECT_EQ(red(1, 0), 15) << "halfway along the top row";
    EXPECT_EQ(red(4, 4), 77) << "the last corner";
}

TEST_F(ImageTest, CheckerboardOf4x4Squares)
{
    // An 8x8 8888 board made of 4x4 squares. The first colour goes where x < 4 and y < 4 agree, so
    // it fills the top-left and bottom-right squares.
    const std::unique_ptr<DPY::Image> board = DPY::Image::CreateCheckerboard(0xFFFF0000u, 0xFF000000u);
    EXPECT_EQ(board->format, DPY::kFormat8888);
    EXPECT_EQ(board->width, 8u);
    EXPECT_EQ(board->height, 8u);
    EXPECT_EQ(board->pitch, 32u);
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x)
            EXPECT_EQ(board->GetPixel(x, y), (x < 4) == (y < 4) ? 0xFFFF0000u : 0xFF000000u) << x << ", " << y;
}

// The file read back through libpng's own simplified reader, as RGBA.
Bytes ReadPngAsRgba(const std::string& path, uint32_t& width, uint32_t& height)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // On a read failure, the function returns an empty buffer and leaves width and height
    // untouched. The comparisons then fail instead of reading garbage.
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return {};
    // Asking libpng for RGBA makes both 8888 and 565 files read back as 4 bytes per pixel, so
    // their results can be compared directly.
    image.format = PNG_FORMAT_RGBA;
    // PNG_IMAGE_SIZE uses the format set just above. This must follow the assignment, or the
    // buffer would be sized for the file's own format.
    Bytes rgba(PNG_IMAGE_SIZE(image));
    png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr);
    width = image.width;
    height = image.height;
    return rgba;
}

TEST_F(ImageTest, SavePngWritesRgbaOf8888And565)
{
    DPY::Image image = ImageFromBytes(DPY::kFormat8888, 2, 1, {0x10, 0x20, 0x30, 0x40, 0xFF, 0x00, 0x80, 0xFF});
    ASSERT_TRUE(image.SavePNG(Path("shot.png")));
    uint32_t width = 0, height = 0;
    // 8888 memory holds blue, green, red, alpha, so bytes 0x10, 0x20, 0x30, 0x40 read back as RGBA
    // 0x30, 0x20, 0x10, 0x40.
    EXPECT_EQ(ReadPngAsRgba(Path("shot.png"), width, height), (Bytes{0x30, 0x20, 0x10, 0x40, 0x80, 0x00, 0xFF, 0xFF}));
    EXPECT_EQ(width, 2u);
    EXPECT_EQ(height, 1u);

    DPY::Image white = ImageFromBytes(DPY::kFormat565, 2, 2, Bytes(8, 0xFF));
    ASSERT_TRUE(white.SavePNG(Path("white.png")));
    EXPECT_EQ(ReadPngAsRgba(Path("white.png"), width, height), Bytes(16, 0xFF)) << "opaque white (255, 255, 255, 255)";
    // Only the two PNGs may remain in the scratch directory after both saves.
    EXPECT_EQ(std::distance(boost::filesystem::directory_iterator(Path("")), boost::filesystem::directory_iterator()), 2)
        << "no temporary file is left";
}

TEST_F(ImageTest, SavePngFailuresLeaveNoFile)
{
    DPY::Image rgb = ImageFromBytes(DPY::kFormat888, 1, 1, {1, 2, 3});
    // SavePNG accepts only 8888 and 565, so an 888 image fails and creates no file.
    EXPECT_FALSE(rgb.SavePNG(Path("rgb.png")));
    EXPECT_FALSE(boost::filesystem::exists(Path("rgb.png")));

    DPY::Image image = ImageFromBytes(DPY::kFormat8888, 1, 1, {1, 2, 3, 4});
    // The parent directory does not exist, and SavePNG does not create it.
    EXPECT_FALSE(image.SavePNG(Path("missing/shot.png")));
    EXPECT_FALSE(boost::filesystem::exists(Path("missing")));
    // Each of the two failures logs one "Cannot write PNG" line.
    EXPECT_EQ(CountLines("Cannot write PNG"), 2u);

}
} // namespace

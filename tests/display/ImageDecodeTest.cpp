/*
 * Checks decoding of PNG, JPEG, TGA, BMP and DDS data into DPY::Image: format, size, pitch, pixel
 * bytes, mip chains and cube faces. Input comes from fixture files, from JPEGs encoded here with
 * libjpeg, or from fixtures read into memory and altered at one header field. Refusals are checked
 * through the log that the FileTest fixture captures. Each refused load writes one "Cannot load
 * image" line containing its reason, and cases clear the captured lines so counts stay per case.
 * The largest allowed texture side is a global setting that one test changes and sets back.
 */
#include "ImageTestSupport.h"
#include "core/FileTestSupport.h"
#include "display/Image.h"
#include "display/ImageDecoder.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <jpeglib.h>

namespace
{
using ZephTest::BytesOf;
using ZephTest::FixturePath;
using Bytes = std::vector<uint8_t>;

class ImageDecodeTest : public ZephTest::FileTest
{
protected:
    // EXPECT rather than ASSERT is used so that a failed load still returns the image and the
    // caller's checks report what differs.
    DPY::Image Load(const std::string& name)
    {
        DPY::Image image;
        EXPECT_TRUE(image.LoadFromFile(FixturePath(name))) << name;
        return image;
    }
};

// What the fixture generator wrote, stated here by hand: rows top first, 888 as
// blue, green, red and 8888 as blue, green, red, alpha.
struct Expected
{
    const char* file;
    DPY::PixelFormat format;
    uint32_t width, height;
    Bytes pixels;
};

TEST_F(ImageDecodeTest, EachColourTypeAndFormatDecodes)
{
    // These two rows of three pixels, red, green and blue across the top row, are the same picture
    // in the PNG, TGA and BMP cases.
    const Bytes rgbPicture = {0, 0, 255, 0, 255, 0, 255, 0, 0, 3, 2, 1, 6, 5, 4, 9, 8, 7};
    const Expected cases[] = {
        {"grey8.png", DPY::kFormatLUM8, 4, 2, {0, 64, 128, 255, 10, 20, 30, 40}},
        {"grey1.png", DPY::kFormatLUM8, 8, 1, {255, 0, 255, 255, 0, 0, 0, 255}},
        {"grey_alpha.png", DPY::kFormat8888, 2, 1, {100, 100, 100, 255, 50, 50, 50, 0}},
        {"rgb.png", DPY::kFormat888, 3, 2, rgbPicture},
        {"rgba.png", DPY::kFormat8888, 2, 2, {0, 0, 255, 255, 0, 255, 0, 128, 255, 0, 0, 0, 30, 20, 10, 40}},
        {"rgb16.png", DPY::kFormat888, 1, 1, {0x9A, 0x56, 0x12}},
        {"palette.png", DPY::kFormat888, 4, 1, {0, 0, 0, 255, 255, 255, 50, 100, 200, 7, 6, 5}},
        {"palette_alpha.png", DPY::kFormat8888, 4, 1, {0, 0, 0, 0, 255, 255, 255, 99, 50, 100, 200, 255, 7, 6, 5, 255}},
        {"rgb24.tga", DPY::kFormat888, 3, 2, rgbPicture},
        {"rgba32_rle.tga", DPY::kFormat8888, 4, 2, {30, 20,  10,  40, 30, 20, 10, 40,  30,  20, 10,
                                                    40, 30,  20,  10, 40, 0,  0,  255, 255, 0,  255,
                                                    0,  128, 255, 0,  0,  0,  1,  2,   3,   4}},
        {"grey.tga", DPY::kFormatLUM8, 2, 2, {11, 22, 33, 44}},
        {"mapped.tga", DPY::kFormat888, 2, 1, {50, 100, 200, 3, 2, 1}},
        {"rgb24.bmp", DPY::kFormat888, 3, 2, rgbPicture},
        {"indexed8.bmp", DPY::kFormat888, 4, 1, {0, 0, 0, 255, 255, 255, 50, 100, 200, 7, 6, 5}},
    };
    for (const Expected& c : cases)
    {
        const DPY::Image image = Load(c.file);
        EXPECT_EQ(image.format, c.format) << c.file;
        EXPECT_EQ(image.width, c.width) << c.file;
        EXPECT_EQ(image.height, c.height) << c.file;
        // Pitch equals width times bytes per pixel, so decoded rows carry no padding, even from
        // BMP, whose file rows are padded to four bytes.
        EXPECT_EQ(image.pitch, c.width * static_cast<uint32_t>(DPY::BytesPerPixel(c.format))) << c.file;
        EXPECT_EQ(BytesOf(image), c.pixels) << c.file;
        EXPECT_TRUE(image.mips.empty()) << c.file;
        EXPECT_FALSE(image.cube) << c.file;
    }
    // No case in the table may log a refusal.
    EXPECT_EQ(CountLines("Cannot load image"), 0u);
}

TEST_F(ImageDecodeTest, InterlacedPngComesOutInRowOrder)
{
    const DPY::Image image = Load("interlaced.png");
    ASSERT_EQ(image.format, DPY::kFormat8888);
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x)
            EXPECT_EQ(image.GetPixel(x, y), (255 - x - y) << 24 | (x * 30) << 16 | (y * 30) << 8 | 7u)
                << x << ", " << y;
}

TEST_F(ImageDecodeTest, JpegFlatColoursStayWithinASmallStep)
{
    const DPY::Image colour = Load("colour.jpg");
    ASSERT_EQ(colour.format, DPY::kFormat888);
    ASSERT_EQ(colour.width, 16u);
    ASSERT_EQ(colour.height, 8u);
    // Lossy coding is allowed a step of 3 per channel, checked over each blue, green, red triple.
    for (size_t i = 0; i < colour.pixels.size(); i += 3)
    {
        EXPECT_NEAR(colour.pixels[i], 50, 3) << "blue of pixel " << i / 3;
        EXPECT_NEAR(colour.pixels[i + 1], 100, 3) << "green of pixel " << i / 3;
        EXPECT_NEAR(colour.pixels[i + 2], 200, 3) << "red of pixel " << i / 3;
    }
    const DPY::Image grey = Load("grey.jpg");
    ASSERT_EQ(grey.format, DPY::kFormatLUM8);
    // 8 by 8 grey gives 64 single-byte pixels.
    ASSERT_EQ(grey.pixels.size(), 64u);
    for (const uint8_t value : grey.pixels)
        EXPECT_NEAR(value, 77, 2);
}

// A flat picture through libjpeg's own encoder: progressive with its standard
// script, arithmetic-coded when asked, each component at full resolution when asked.
Bytes EncodeJpeg(uint32_t width, uint32_t height, int components, bool arithmetic, bool fullResolution)
{
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    // libjpeg's standard error handler exits the process on a fatal error instead of returning.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // jpeg_mem_dest allocates the output buffer itself and sets its address and length when
    // compression finishes. The buffer is copied and then freed with free.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = components;
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_simple_progression(&info);
    info.arith_code = arithmetic;
    // By default component 0 is sampled at factor 2, so chroma is halved. Setting that factor to 1
    // keeps every component at full size, which means more coefficients held in memory.
    if (fullResolution)
        info.comp_info[0].h_samp_factor = info.comp_info[0].v_samp_factor = 1;
    jpeg_start_compress(&info, TRUE);
    // Every sample is 90, so each decoded pixel should come out near 90.
    std::vector<JSAMPLE> row(size_t(width) * components, 90);
    while (info.next_scanline < height)
    {
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    Bytes bytes(buffer, buffer + size);
    std::free(buffer);
    return bytes;
}

// The file's last scan (its SOS segment and coded data) written again count
// times before the end: libjpeg only warns about a repeated scan.
Bytes RepeatLastScan(Bytes bytes, size_t count)
{
    // The loop keeps the position of the last FF DA marker, the start of the final scan.
    size_t last = 0;
    for (size_t i = 0; i + 1 < bytes.size(); ++i)
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xDA)
            last = i;
    // The copy stops before the final two bytes, the end-of-image marker, so every insert lands
    // between the last scan and that marker.
    const Bytes scan(bytes.begin() + long(last), bytes.end() - 2);
    for (size_t i = 0; i < count; ++i)
        bytes.insert(bytes.end() - 2, scan.begin(), scan.end());
    return bytes;
}

// Ordinary progressive files decode; the work a hostile one asks for is bounded
// by its scans and by the memory its coefficients take, before any pixel is made.
TEST_F(ImageDecodeTest, ProgressiveJpegWorkIsBounded)
{
    const struct
    {
        const char* name;
        Bytes bytes;
        const char* refusal; // null when the file decodes
    } rows[] = {
        {"progressive colour", EncodeJpeg(96, 64, 3, false, false), nullptr},
        {"progressive grey", EncodeJpeg(64, 64, 1, false, false), nullptr},
        {"progressive arithmetic", EncodeJpeg(64, 96, 3, true, true), nullptr},
        {"500 repeated scans", RepeatLastScan(EncodeJpeg(256, 256, 3, true, false), 500), "too many scans"},
        {"coefficients past the memory bound", EncodeJpeg(3400, 3400, 3, true, true), "Backing store"},
    };
    for (const auto& row : rows)
    {
        // Lines from earlier rows are dropped so that each row's counts stand alone.
        log_->lines.clear();
        DPY::Image image;
        const bool decoded = DPY::DecodeImage(row.bytes.data(), row.bytes.size(), row.name, image);
        EXPECT_EQ(decoded, row.refusal == nullptr) << row.name;
        if (row.refusal)
        {
            EXPECT_EQ(CountLines("Cannot load image"), 1u) << row.name;
            EXPECT_EQ(CountLines(row.refusal), 1u) << row.name;
            EXPECT_TRUE(image.pixels.empty()) << row.name;
        }
        else
            EXPECT_NEAR(image.pixels[0], 90, 3) << row.name;
    }
}

TEST_F(ImageDecodeTest, DdsMipChainsUncompressedAndCompressed)
{
    const DPY::Image argb = Load("argb_mips.dds");
    ASSERT_EQ(argb.format, DPY::kFormat8888);
    // The top level is 4×4 and has two mips, 2×2 and 1×1. mips holds only the levels below the
    // image itself.
    ASSERT_EQ(argb.mips.size(), 2u);
    EXPECT_EQ(argb.width, 4u);
    // GetPixel words are alpha first, and the 1×1 level's alpha of 0 is kept.
    EXPECT_EQ(argb.GetPixel(3, 3), 0xFF102030u);
    EXPECT_EQ(argb.mips[0].width, 2u);
    EXPECT_EQ(argb.mips[0].GetPixel(1, 1), 0x80405060u);
    EXPECT_EQ(argb.mips[1].width, 1u);
    EXPECT_EQ(argb.mips[1].GetPixel(0, 0), 0x00708090u);

    // Four blocks of 565 red at level 0, then one block per level.
    const DPY::Image dxt1 = Load("dxt1_mips.dds");
    ASSERT_EQ(dxt1.format, DPY::kFormatDXT1);
    EXPECT_EQ(dxt1.width, 8u);
    EXPECT_EQ(dxt1.height, 8u);
    Bytes redBlocks;
    for (int block = 0; block < 4; ++block)
        redBlocks.insert(redBlocks.end(), {0x00, 0xF8, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(BytesOf(dxt1), redBlocks);
    ASSERT_EQ(dxt1.mips.size(), 3u);
    for (const DPY::Image& mip : dxt1.mips)
    {
        EXPECT_EQ(mip.format, DPY::kFormatDXT1);
        // Levels smaller than 4×4 still take one whole 8-byte block each.
        EXPECT_EQ(mip.pixels.size(), 8u) << "one block per level below 4x4";
    }

    const DPY::Image dxt5 = Load("dxt5_mips.dds");
    ASSERT_EQ(dxt5.format, DPY::kFormatDXT5);
    // The top level holds 64 blocks of 16 bytes.
    EXPECT_EQ(dxt5.pixels.size(), 64u * 16u);
    EXPECT_EQ(dxt5.mips.size(), 8u) << "9 levels give 8 mip entries";
    for (const DPY::Image& mip : dxt5.mips)
        EXPECT_FALSE(mip.pixels.empty()) << "every level holds compressed data";
}

TEST_F(ImageDecodeTest, CubeMapsHoldSixFacesInTheChain)
{
    const DPY::Image cube = Load("cube_argb.dds");
    ASSERT_TRUE(cube.cube);
    ASSERT_EQ(cube.format, DPY::kFormat8888);
    // The image itself is face 0's top level, and the rest follow face by face, larger level
    // first. So face f's top level is mips[2f − 1] and its smaller level mips[2f]; 12 images minus
    // the first give 11 entries.
    ASSERT_EQ(cube.mips.size(), 11u) << "6 faces of 2 levels";
    for (uint32_t face = 0; face < 6; ++face)
    {
        const DPY::Image& top = face == 0 ? cube : cube.mips[face * 2 - 1];
        const DPY::Image& small = cube.mips[face * 2];
        EXPECT_EQ(top.width, 2u) << "face " << face;
        // Face f fills its top level with 0x11·f in each colour channel and its 1×1 level with f
        // in blue only.
        EXPECT_EQ(top.GetPixel(1, 1), 0xFF000000u + face * 0x111111u) << "face " << face;
        EXPECT_EQ(small.width, 1u) << "face " << face;
        EXPECT_EQ(small.GetPixel(0, 0), 0xFF000000u + face) << "face " << face;
    }

    const DPY::Image dxt1 = Load("cube_dxt1.dds");
    ASSERT_TRUE(dxt1.cube);
    ASSERT_EQ(dxt1.format, DPY::kFormatDXT1);
    // One level per face gives the image plus five entries.
    ASSERT_EQ(dxt1.mips.size(), 5u);
    for (uint32_t face = 0; face < 6; ++face)
    {
        const DPY::Image& level = face == 0 ? dxt1 : dxt1.mips[face - 1];
        // Face f's block colour is 0x0800·(f + 1), written low byte first.
        const uint32_t color = 0x0800 * (face + 1);
        EXPECT_EQ(BytesOf(level), (Bytes{uint8_t(color), uint8_t(color >> 8), 0, 0, 0, 0, 0, 0})) << "face " << face;
    }
}

TEST_F(ImageDecodeTest, TruncatedAndMissingFilesAreRefusedAndLeaveTheImageCleared)
{
    for (const char* name : {"truncated.png", "truncated.jpg", "truncated.dds", "truncated.tga", "truncated.bmp"})
    {
        DPY::Image image;
        // The image starts filled so the test can see that a refused load clears it rather than
        // keeping old data.
        image.Create(DPY::kFormatLUM8, 4, 4);
        EXPECT_FALSE(image.LoadFromFile(FixturePath(name))) << name;
        // A refused load resets the format to kFormat8888 and leaves no pixels, no mips and zero
        // width.
        EXPECT_EQ(image.format, DPY::kFormat8888) << name;
        EXPECT_TRUE(image.pixels.empty() && image.mips.empty() && image.width == 0) << name;
        EXPECT_EQ(CountLines("Cannot load image"), 1u) << name;
        log_->lines.clear();
    }
    DPY::Image image;
    EXPECT_FALSE(image.LoadFromFile(Path("none.png")));
    // A null, zero-length buffer is refused with its own message, counted below.
    EXPECT_FALSE(image.LoadFromMemory(nullptr, 0, "empty"));
    EXPECT_EQ(CountLines("Cannot load image 'empty': the file is empty."), 1u);
}

Bytes ReadFixture(const std::string& name)
{
    FILE* file = std::fopen(FixturePath(name).c_str(), "rb");
    // At most 64 KiB is read. A missing file gives an empty vector, which the test asserts
    // against.
    Bytes bytes(1 << 16);
    bytes.resize(file ? std::fread(bytes.data(), 1, bytes.size(), file) : 0);
    if (file)
        std::fclose(file);
    return bytes;
}

// Values are written low byte first, the byte order that the BMP, TGA and DDS headers use.
void Put32(Bytes& bytes, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

void Put16(Bytes& bytes, size_t offset, uint32_t value)
{
    bytes[offset] = static_cast<uint8_t>(value);
    bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
}

// One header field of a valid fixture changed, and the screen's reason for refusing it.
struct Hostile
{
    const char* file;
    void (*change)(Bytes&);
    const char* reason;
};

TEST_F(ImageDecodeTest, HostileHeadersAreRefusedBeforeDevIL)
{
    // Each case writes values at fixed byte offsets of a fixture that loads when unaltered. The
    // value either contradicts another field or the file length, or exceeds a limit, and the
    // string is the refusal text the log must contain.
    const Hostile cases[] = {
        {"argb_mips.dds", [](Bytes& b) { Put32(b, 16, 0); }, "dimensions are 0"},
        {"argb_mips.dds", [](Bytes& b) { Put32(b, 12, 8192); }, "beyond the largest texture"},
        {"argb_mips.dds",
         [](Bytes& b)
         {
             // The larger size gets a linear size that matches it, so only the pixel data running
             // past the file's end remains to be refused.
             Put32(b, 12, 64);
             Put32(b, 20, 64 * 4 * 4);
         },
         "beyond the file"},
        {"argb_mips.dds", [](Bytes& b) { Put32(b, 28, 9); }, "more mip levels"},
        {"argb_mips.dds", [](Bytes& b) { Put32(b, 88, 16); }, "bit count and masks disagree"},
        {"argb_mips.dds",
         [](Bytes& b)
         {
             Put32(b, 88, 12);
             Put32(b, 92, 0xF00);
             Put32(b, 96, 0xF0);
             Put32(b, 100, 0xF);
             Put32(b, 104, 0);
         },
         "bit count and masks disagree"},
        {"argb_mips.dds", [](Bytes& b) { Put32(b, 96, 0x00FFFF00); }, "bit count and masks disagree"},
        {"argb_mips.dds", [](Bytes& b) { Put32(b, 20, 32); }, "linear size disagrees"},
        {"argb_mips.dds", [](Bytes& b) { Put32(b, 24, 4); }, "volume textures"},
        {"argb_mips.dds", [](Bytes& b) { Put32(b, 4, 100); }, "header is incomplete"},
        {"dxt1_mips.dds", [](Bytes& b) { Put32(b, 84, 0x32495441); }, "not DXT1 to DXT5"},
        {"dxt1_mips.dds", [](Bytes& b) { Put32(b, 20, 8); }, "linear size disagrees"},
        {"dxt1_mips.dds", [](Bytes& b) { Put32(b, 8, 0x1007 | 0x20000 | 0x8); }, "pitch instead of a linear size"},
        {"dxt1_mips.dds",
         [](Bytes& b)
         {
             Put32(b, 16, 16);
             Put32(b, 20, 64);
         },
         "beyond the file"},
        {"cube_argb.dds", [](Bytes& b) { Put32(b, 112, 0x200 | 0x400 | 0x800); }, "lacks faces"},
        {"cube_argb.dds",
         [](Bytes& b)
         {
             // Each 4×4 face is given a matching linear size, so the six faces together run past
             // the file's end.
             Put32(b, 12, 4);
             Put32(b, 16, 4);
             Put32(b, 20, 64);
         },
         "beyond the file"},
        {"rgb24.tga", [](Bytes& b) { Put16(b, 12, 0); }, "dimensions are 0"},
        {"rgb24.tga", [](Bytes& b) { Put16(b, 14, 5000); }, "beyond the largest texture"},
        {"rgb24.tga", [](Bytes& b) { Put16(b, 14, 3); }, "beyond the file"},
        {"rgb24.tga", [](Bytes& b) { b[16] = 12; }, "no image format"},
        {"rgb24.tga", [](Bytes& b) { b[2] = 5; }, "no image format"},
        {"rgb24.tga", [](Bytes& b) { b[0] = 200; }, "colour map extends beyond"},
        {"mapped.tga", [](Bytes& b) { Put16(b, 5, 300); }, "colour map extends beyond"},
        {"mapped.tga", [](Bytes& b) { b[7] = 9; }, "colour map is malformed"},
        {"mapped.tga", [](Bytes& b) { b[24] = 2; }, "index colours beyond its colour map"},
        {"rgba32_rle.tga", [](Bytes& b) { Put16(b, 14, 600); }, "beyond the file"},
        {"rgb24.bmp", [](Bytes& b) { Put32(b, 18, 0); }, "dimensions are 0"},
        {"rgb24.bmp", [](Bytes& b) { Put32(b, 18, 0xFFFFFFFD); }, "dimensions are 0"},
        {"rgb24.bmp", [](Bytes& b) { Put32(b, 22, 0x80000000); }, "beyond the largest texture"},
        {"rgb24.bmp", [](Bytes& b) { Put32(b, 22, 3); }, "beyond the file"},
        {"rgb24.bmp", [](Bytes& b) { Put32(b, 10, 1000); }, "pixel offset or data extends beyond"},
        {"rgb24.bmp", [](Bytes& b) { Put32(b, 10, 0); }, "pixel offset lies inside its headers"},
        {"indexed8.bmp", [](Bytes& b) { Put32(b, 10, 60); }, "pixel offset lies inside its headers"},
        {"rgb24.bmp", [](Bytes& b) { Put16(b, 26, 2); }, "pixel format is malformed"},
        {"rgb24.bmp", [](Bytes& b) { Put16(b, 28, 7); }, "pixel format is malformed"},
        {"rgb24.bmp", [](Bytes& b) { Put32(b, 30, 1); }, "pixel format is malformed"},
        {"rgb24.bmp", [](Bytes& b) { Put32(b, 14, 2000); }, "header is incomplete"},
        {"rgb24.bmp", [](Bytes& b) { Put32(b, 14, 20); }, "only 40-byte and OS/2 bitmap headers"},
        {"indexed8.bmp", [](Bytes& b) { Put32(b, 46, 256); }, "palette extends beyond"},
        {"indexed8.bmp", [](Bytes& b) { Put32(b, 46, 300); }, "more colours than its pixels can index"},
        {"indexed8.bmp", [](Bytes& b) { Put32(b, 46, 0); }, "palette extends beyond"},
        {"indexed8.bmp", [](Bytes& b) { b[73] = 4; }, "index colours beyond its palette"},
        {"indexed8.bmp", [](Bytes& b) { Put32(b, 30, 1); }, "run-length pixels may index colours beyond"},
    };
    for (const Hostile& c : cases)
    {
        // Each case reads a fresh copy of the fixture, so the changes never accumulate.
        Bytes bytes = ReadFixture(c.file);
        ASSERT_FALSE(bytes.empty()) << c.file;
        c.change(bytes);
        DPY::Image image;
        EXPECT_FALSE(image.LoadFromMemory(bytes.data(), bytes.size(), c.file)) << c.file << ": " << c.reason;
        // Exactly one log line must contain the expected reason, which ties the refusal to that
        // check and not to some later failure.
        EXPECT_EQ(CountLines(c.reason), 1u) << c.file << ": " << c.reason;
        EXPECT_TRUE(image.pixels.empty()) << c.file << ": " << c.reason;
        // Lines are cleared so the next case's count starts from zero.
        log_->lines.clear();
    }
}

TEST_F(ImageDecodeTest, TheLargestTextureIsASetting)
{
    // With a limit of 2, every listed fixture has a side above 2 and is refused.
    DPY::SetMaxTextureDimension(2);
    DPY::Image image;
    for (const char* name : {"rgb24.tga", "rgb.png", "colour.jpg", "argb_mips.dds", "rgb24.bmp"})
        EXPECT_FALSE(image.LoadFromFile(FixturePath(name))) << name;
    // A side equal to the limit passes, as the 2×1 image shows.
    EXPECT_TRUE(image.LoadFromFile(FixturePath("grey_alpha.png"))) << "2x1 fits";
    // The limit is set to 4096 so that later loads in the same process are not refused by the
    // small setting.
    DPY::SetMaxTextureDimension(4096);
    EXPECT_TRUE(image.LoadFromFile(FixturePath("rgb24.tga")));
}
} // namespace

// Hostile PNG files are refused with bounded memory; valid ones carrying every kind of
// ancillary chunk decode to the samples they were written with.
#include "display/Image.h"
#include "display/PngCodec.h"
#include "support/LogCapture.h"

#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <png.h>
#include <string>
#include <vector>
#include <zlib.h>

namespace
{
using Bytes = std::vector<uint8_t>;

// PNG stores integers big-endian, so the highest byte is pushed first.
void PutUint32(Bytes& bytes, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(uint8_t(value >> shift));
}

void AppendChunk(Bytes& bytes, const char* type, const Bytes& data)
{
    PutUint32(bytes, uint32_t(data.size()));
    const size_t start = bytes.size();
    bytes.insert(bytes.end(), type, type + 4);
    bytes.insert(bytes.end(), data.begin(), data.end());
    // PNG's CRC covers the type and data but not the length, which is why it starts at start.
    PutUint32(bytes, uint32_t(crc32(0, bytes.data() + start, uInt(bytes.size() - start))));
}

// libpng's crasher files "huge_<type>_chunk.png" as built from their description: a valid
// 1x1 grey header, then a chunk whose header announces 2^31 - 1 bytes that the file does not
// hold, then IEND: 57 bytes.
Bytes HugeChunkFile(const char* type)
{
    Bytes bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    AppendChunk(bytes, "IHDR", {0, 0, 0, 1, 0, 0, 0, 1, 8, 0, 0, 0, 0});
    // The announced length is 2^31 - 1, yet only the type and a zero CRC word follow. Size: 8 + 25
    // + 12 + 12 = 57.
    PutUint32(bytes, 0x7FFFFFFFu);
    bytes.insert(bytes.end(), type, type + 4);
    PutUint32(bytes, 0);
    AppendChunk(bytes, "IEND", {});
    return bytes;
}

// Resident memory in kB, or -1 when /proc does not tell.
long StatusField(const char* field)
{
    std::ifstream status("/proc/self/status");
    const std::string prefix = std::string(field) + ":";
    // The value is taken from the first line that begins with the field name and a colon. stol
    // skips the leading spaces and stops at the unit, so "VmRSS:   1234 kB" gives 1234.
    for (std::string line; std::getline(status, line);)
        if (line.compare(0, prefix.size(), prefix) == 0)
            return std::stol(line.substr(prefix.size()));
    return -1;
}

// The peak of resident memory starts again from what is resident now.
bool ResetPeakResidentMemory()
{
    std::ofstream clear("/proc/self/clear_refs");
    // On Linux, writing 5 to clear_refs resets VmHWM to the current resident size. A failed open
    // or write makes the stream false.
    clear << "5";
    clear.flush();
    return bool(clear);
}

TEST(PngDecode, ChunksAnnouncingGigabytesAreRefusedWithinAFewMegabytes)
{
    // Besides the known ancillary types and IDAT, the list has two unknown ancillary names that
    // differ only in their fourth letter, PNG's safe-to-copy bit.
    const char* types[] = {"bKGD", "cHRM", "eXIf", "gAMA", "hIST", "iCCP", "iTXt", "juNK", "juNk", "pCAL",
                           "pHYs", "sCAL", "sPLT", "sRGB", "sTER", "tEXt", "tIME", "zTXt", "IDAT"};
    std::vector<Bytes> files;
    for (const char* type : types)
        files.push_back(HugeChunkFile(type));
    ASSERT_EQ(files[0].size(), 57u);

    ZephTest::LogCapture log(SYS::Error);
    ASSERT_TRUE(ResetPeakResidentMemory()) << "the kernel does not let the peak be measured";
    // Taken right after the reset, this baseline makes VmHWM minus it the peak growth across every
    // decode.
    const long before = StatusField("VmRSS");
    for (size_t i = 0; i < files.size(); ++i)
    {
        DPY::Image image;
        EXPECT_FALSE(DPY::DecodePng(files[i].data(), files[i].size(), types[i], image)) << types[i];
    }
    const long growth = StatusField("VmHWM") - before;
    // Each used to cost 2 GiB, zero-filled, before the file turned out too short.
    EXPECT_LT(growth, 8 * 1024) << "kB more resident at the peak";
    // Each refused file must log exactly one error, neither silent nor repeated.
    EXPECT_EQ(log.lines.size(), files.size()) << "one report each";
}

// A 7x5 picture whose every sample follows from its place, so that any decoded byte can
// be checked by hand.
constexpr uint32_t kWidth = 7, kHeight = 5;

uint32_t Sample(uint32_t x, uint32_t y, uint32_t channel, int depth)
{
    // A 16-bit mix of position and channel whose top depth bits are kept. For (1, 0, 0), 9173 + 77
    // = 9250, which gives 36 at depth 8 and 9250 at depth 16.
    const uint32_t wide = (x * 9173u + y * 4099u + channel * 12345u + 77u) & 0xFFFFu;
    return wide >> (16 - depth);
}

// libpng widens grey of 1, 2 or 4 bits by repeating it and keeps the top byte of 16.
uint8_t To8(uint32_t value, int depth)
{
    if (depth == 16)
        return uint8_t(value >> 8);
    // Scales to 0..255. For example, 2 at depth 2 gives 2 * 255 / 3 = 170, and depth 8 passes
    // unchanged.
    return uint8_t(value * 255u / ((1u << depth) - 1u));
}

struct PngLayout
{
    const char* name;
    int colorType;
    int depth;
    // When set, a tRNS chunk is written: per-entry alphas for a palette, otherwise the colour of
    // pixel (0, 0) as the transparent key.
    bool transparentColour;
};

int Channels(int colorType)
{
    // Grey and palette images carry one sample per pixel.
    switch (colorType)
    {
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    case PNG_COLOR_TYPE_RGB:
        return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        return 4;
    default:
        return 1;
    }
}

constexpr int kPaletteSize = 3;
png_color PaletteEntry(int i)
{
    return {png_byte(i * 37 + 20), png_byte(i * 71 + 5), png_byte(250 - i * 29)};
}
uint8_t PaletteAlpha(int i)
{
    // The alphas for the three entries are 200, 110 and 20.
    return uint8_t(200 - i * 90);
}
uint32_t PaletteIndex(uint32_t x, uint32_t y)
{
    // For example, pixel (1, 1) uses entry 4 % 3 = 1.
    return (x + 3 * y) % kPaletteSize;
}

// The raw sample of one channel, as written.
uint32_t Raw(const PngLayout& f, uint32_t x, uint32_t y, uint32_t channel)
{
    // A palette image stores the entry index, not colour samples.
    return f.colorType == PNG_COLOR_TYPE_PALETTE ? PaletteIndex(x, y) : Sample(x, y, channel, f.depth);
}

void AppendSample(Bytes& row, uint32_t& bitPosition, uint32_t value, int depth)
{
    if (depth == 16)
    {
        row.push_back(uint8_t(value >> 8));
        row.push_back(uint8_t(value));
        return;
    }
    if (depth == 8)
    {
        row.push_back(uint8_t(value));
        return;
    }
    if (bitPosition % 8 == 0)
        row.push_back(0);
    // Sub-byte samples are packed from the high bit down, and a new byte starts at each byte
    // boundary. For example, depth 2, value 3 at bit 2 is shifted by 8 - 2 - 2 = 4 and gives 0x30.
    // bitPosition restarts at 0 for every row, so each row starts on a byte as PNG requires.
    row.back() |= uint8_t(value << (8 - depth - bitPosition % 8));
    bitPosition += depth;
}

void OnWriteError(png_structp png, png_const_charp message)
{
    ADD_FAILURE() << "libpng cannot write the fixture: " << message;
    // libpng's error handler must not return, so control jumps back to the setjmp in WritePng.
    png_longjmp(png, 1);
}

void AppendWritten(png_structp png, png_bytep data, size_t length)
{
    // The io pointer is the Bytes that WritePng passed to png_set_write_fn.
    auto* bytes = static_cast<Bytes*>(png_get_io_ptr(png));
    bytes->insert(bytes->end(), data, data + length);
}

// Every ancillary chunk libpng writes, a long text among them.
void AddAncillaryChunks(png_structp png, png_infop info, const PngLayout& f)
{
    static const std::string longText(100000, 'z');
    png_text texts[3] = {};
    // The three entries come out as tEXt, zTXt and iTXt chunks.
    texts[0].compression = PNG_TEXT_COMPRESSION_NONE;
    texts[0].key = const_cast<char*>("Comment");
    texts[0].text = const_cast<char*>(longText.c_str());
    texts[1].compression = PNG_TEXT_COMPRESSION_zTXt;
    texts[1].key = const_cast<char*>("Description");
    texts[1].text = const_cast<char*>("compressed words");
    texts[2].compression = PNG_ITXT_COMPRESSION_NONE;
    texts[2].key = const_cast<char*>("Title");
    texts[2].text = const_cast<char*>("international words");
    png_set_text(png, info, texts, 3);
    png_set_gAMA(png, info, 0.45455);
    png_set_cHRM(png, info, 0.3127, 0.329, 0.64, 0.33, 0.3, 0.6, 0.15, 0.06);
    png_set_pHYs(png, info, 2835, 2835, PNG_RESOLUTION_METER);
    png_set_oFFs(png, info, 3, 4, PNG_OFFSET_PIXEL);
    png_set_sCAL_s(png, info, PNG_SCALE_METER, "0.5", "0.25");
    char unit[] = "m";
    char zero[] = "0", one[] = "1";
    char* parameters[] = {zero, one};
    png_set_pCAL(png, info, "height", 0, 100, PNG_EQUATION_LINEAR, 2, unit, parameters);
    png_time time = {2024, 5, 6, 7, 8, 9};
    png_set_tIME(png, info, &time);
    png_sPLT_entry entries[2] = {{10, 20, 30, 255, 1}, {40, 50, 60, 128, 2}};
    png_sPLT_t suggested = {const_cast<char*>("suggested"), 8, entries, 2};
    png_set_sPLT(png, info, &suggested, 1);
    png_byte exif[8] = {'M', 'M', 0, 42, 0, 0, 0, 8};
    png_set_eXIf_1(png, info, sizeof exif, exif);
    png_color_8 significant = {};
    // Palette entries are 8-bit, so a palette image states 8 significant bits whatever its index
    // depth.
    const png_byte bits = png_byte(f.colorType == PNG_COLOR_TYPE_PALETTE ? 8 : f.depth);
    significant.red = significant.green = significant.blue = significant.gray = significant.alpha = bits;
    png_set_sBIT(png, info, &significant);
    png_color_16 background = {};
    png_set_bKGD(png, info, &background);
    if (f.colorType == PNG_COLOR_TYPE_PALETTE)
    {
        png_uint_16 histogram[kPaletteSize] = {5, 6, 7};
        // hIST is only defined for palette images and holds one count per entry.
        png_set_hIST(png, info, histogram);
    }
    png_unknown_chunk privateChunk = {};
    std::memcpy(privateChunk.name, "juNk", 5);
    png_byte payload[3] = {1, 2, 3};
    privateChunk.data = payload;
    privateChunk.size = sizeof payload;
    privateChunk.location = PNG_HAVE_IHDR;
    // PNG_HANDLE_CHUNK_ALWAYS makes libpng write the private chunk, which is placed after IHDR.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_ALWAYS, reinterpret_cast<const png_byte*>("juNk"), 1);
    png_set_unknown_chunks(png, info, &privateChunk, 1);
}

Bytes WritePng(const PngLayout& f, bool interlaced)
{
    Bytes bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnWriteError, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<Bytes> rows(kHeight);
    // setjmp returns non-zero when OnWriteError jumps back. The empty result is then refused by
    // the test.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &bytes, AppendWritten, nullptr);
    png_set_IHDR(png, info, kWidth, kHeight, f.depth, f.colorType,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_color palette[kPaletteSize];
    png_byte paletteAlpha[kPaletteSize];
    for (int i = 0; i < kPaletteSize; ++i)
    {
        palette[i] = PaletteEntry(i);
        paletteAlpha[i] = PaletteAlpha(i);
    }
    if (f.colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_PLTE(png, info, palette, kPaletteSize);
    if (f.transparentColour)
    {
        // The colour of the top left pixel is the transparent one.
        png_color_16 colour = {};
        colour.gray = png_uint_16(Raw(f, 0, 0, 0));
        // Both grey and red are filled from channel 0: libpng reads gray for grey images and red,
        // green and blue for RGB images.
        colour.red = png_uint_16(Raw(f, 0, 0, 0));
        colour.green = png_uint_16(Raw(f, 0, 0, 1));
        colour.blue = png_uint_16(Raw(f, 0, 0, 2));
        // Palette images pass their three alphas; other formats pass no alphas and only the key
        // colour.
        png_set_tRNS(png, info, paletteAlpha, f.colorType == PNG_COLOR_TYPE_PALETTE ? kPaletteSize : 0, &colour);
    }
    AddAncillaryChunks(png, info, f);
    std::vector<png_bytep> pointers;
    for (uint32_t y = 0; y < kHeight; ++y)
    {
        uint32_t bitPosition = 0;
        for (uint32_t x = 0; x < kWidth; ++x)
            for (int channel = 0; channel < Channels(f.colorType); ++channel)
                AppendSample(rows[y], bitPosition, Raw(f, x, y, channel), f.depth);
        // The rows must outlive png_write_image, which reads them through these pointers.
        pointers.push_back(rows[y].data());
    }
    // Header and ancillary chunks go first, then the image data, then the chunks that follow it.
    png_write_info(png, info);
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

// The bytes the decoder promises for pixel (x, y): grey, blue green red, or blue green red alpha.
Bytes ExpectedPixel(const PngLayout& f, uint32_t x, uint32_t y)
{
    if (f.colorType == PNG_COLOR_TYPE_PALETTE)
    {
        const int i = int(PaletteIndex(x, y));
        const png_color c = PaletteEntry(i);
        Bytes pixel = {c.blue, c.green, c.red};
        if (f.transparentColour)
            pixel.push_back(PaletteAlpha(i));
        return pixel;
    }
    const int channels = Channels(f.colorType);
    const bool colour = channels >= 3;
    const bool alpha = channels == 2 || channels == 4;
    Bytes pixel;
    if (colour)
        pixel = {To8(Raw(f, x, y, 2), f.depth), To8(Raw(f, x, y, 1), f.depth), To8(Raw(f, x, y, 0), f.depth)};
    else
    {
        const uint8_t grey = To8(Raw(f, x, y, 0), f.depth);
        // Grey with alpha or with a key colour is widened to three equal bytes, so that an alpha
        // byte can follow.
        pixel = alpha || f.transparentColour ? Bytes{grey, grey, grey} : Bytes{grey};
    }
    if (alpha)
        pixel.push_back(To8(Raw(f, x, y, colour ? 3 : 1), f.depth));
    if (f.transparentColour)
    {
        bool same = true;
        for (int channel = 0; channel < channels; ++channel)
            same = same && Raw(f, x, y, channel) == Raw(f, 0, 0, channel);
        // A pixel whose raw samples all equal those of pixel (0, 0) gets alpha 0, so pixel (0, 0)
        // is always transparent.
        pixel.push_back(same ? 0 : 255);
    }
    return pixel;
}

TEST(PngDecode, EveryFormatWithEveryAncillaryChunkDecodesToItsSamples)
{
    const PngLayout formats[] = {
        {"grey 1", PNG_COLOR_TYPE_GRAY, 1, false},
        {"grey 2", PNG_COLOR_TYPE_GRAY, 2, false},
        {"grey 4", PNG_COLOR_TYPE_GRAY, 4, false},
        {"grey 8", PNG_COLOR_TYPE_GRAY, 8, false},
        {"grey 16", PNG_COLOR_TYPE_GRAY, 16, false},
        {"grey 8 with a transparent grey", PNG_COLOR_TYPE_GRAY, 8, true},
        {"grey 16 with a transparent grey", PNG_COLOR_TYPE_GRAY, 16, true},
        {"grey and alpha 8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false},
        {"grey and alpha 16", PNG_COLOR_TYPE_GRAY_ALPHA, 16, false},
        {"rgb 8", PNG_COLOR_TYPE_RGB, 8, false},
        {"rgb 16", PNG_COLOR_TYPE_RGB, 16, false},
        {"rgb 8 with a transparent colour", PNG_COLOR_TYPE_RGB, 8, true},
        {"rgba 8", PNG_COLOR_TYPE_RGB_ALPHA, 8, false},
        {"rgba 16", PNG_COLOR_TYPE_RGB_ALPHA, 16, false},
        {"palette 2", PNG_COLOR_TYPE_PALETTE, 2, false},
        {"palette 8", PNG_COLOR_TYPE_PALETTE, 8, false},
        {"palette 4 with alphas", PNG_COLOR_TYPE_PALETTE, 4, true},
    };
    ZephTest::LogCapture log(SYS::Error);
    for (const PngLayout& f : formats)
        for (const bool interlaced : {false, true})
        {
            const std::string name = std::string(f.name) + (interlaced ? ", interlaced" : "");
            const Bytes file = WritePng(f, interlaced);
            ASSERT_FALSE(file.empty()) << name;
            DPY::Image image;
            ASSERT_TRUE(DPY::DecodePng(file.data(), file.size(), name, image)) << name;
            ASSERT_EQ(image.width, kWidth) << name;
            ASSERT_EQ(image.height, kHeight) << name;
            // Every pixel of a format has the same size, so pixel (0, 0) gives it.
            const size_t pixelSize = ExpectedPixel(f, 0, 0).size();
            // Rows are packed with no padding. RGB 8, for example, has a pitch of 7 * 3 = 21
            // bytes.
            ASSERT_EQ(image.pitch, kWidth * pixelSize) << name;
            for (uint32_t y = 0; y < kHeight; ++y)
                for (uint32_t x = 0; x < kWidth; ++x)
                {
                    const uint8_t* at = image.pixels.data() + y * image.pitch + x * pixelSize;
                    ASSERT_EQ(Bytes(at, at + pixelSize), ExpectedPixel(f, x, y))
                        << name << ": pixel (" << x << ", " << y << ")";
                }
        }
    // Valid files must decode without logging a single error.
    EXPECT_TRUE(log.lines.empty());
}
} // namespace

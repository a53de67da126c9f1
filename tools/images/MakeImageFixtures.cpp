// Writes the small image files the image tests decode and the fuzzer starts from:
// PNG of every colour type, JPEG, DDS (with mips, DXT, cube maps), TGA, BMP and
// truncated copies. Every pixel value is a constant here, so that the tests can
// state what each file holds. With "--textures" it writes the sample game's
// textures instead.
#include <png.h>
#include <jpeglib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

std::string outputFolder;
std::string seedFolder;

void WriteFile(const std::string& path, const Bytes& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fclose(file) != 0)
    {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
}

void Save(const std::string& name, const Bytes& bytes)
{
    for (const std::string& folder : {outputFolder, seedFolder})
        WriteFile(folder + "/" + name, bytes);
}

void Put16(Bytes& bytes, uint32_t value)
{
    bytes.push_back(static_cast<uint8_t>(value));
    bytes.push_back(static_cast<uint8_t>(value >> 8));
}

void Put32(Bytes& bytes, uint32_t value)
{
    Put16(bytes, value & 0xFFFF);
    Put16(bytes, value >> 16);
}

void PutText(Bytes& bytes, const char* text)
{
    while (*text)
        bytes.push_back(static_cast<uint8_t>(*text++));
}

// PNG through libpng, from rows already in the file's sample layout.
void AppendToBytes(png_structp png, png_bytep data, size_t length)
{
    auto* bytes = static_cast<Bytes*>(png_get_io_ptr(png));
    bytes->insert(bytes->end(), data, data + length);
}

struct PngLayout
{
    PngLayout(uint32_t w, uint32_t h, int depth, int type, int interlacing, Bytes rows,
            std::vector<png_color> colors = {}, Bytes alphas = {})
        : width(w), height(h), bitDepth(depth), colorType(type), interlace(interlacing), samples(std::move(rows)),
          palette(std::move(colors)), transparency(std::move(alphas))
    {
    }

    uint32_t width, height;
    int bitDepth, colorType, interlace;
    Bytes samples; // rows packed, each width * channels * bitDepth / 8 bytes (rounded up)
    std::vector<png_color> palette;
    Bytes transparency;
};

Bytes EncodePng(const PngLayout& layout)
{
    Bytes bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)))
        std::exit(1);
    png_set_write_fn(png, &bytes, AppendToBytes, nullptr);
    png_set_IHDR(png, info, layout.width, layout.height, layout.bitDepth, layout.colorType, layout.interlace,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!layout.palette.empty())
        png_set_PLTE(png, info, layout.palette.data(), static_cast<int>(layout.palette.size()));
    if (!layout.transparency.empty())
        png_set_tRNS(png, info, layout.transparency.data(), static_cast<int>(layout.transparency.size()), nullptr);
    png_write_info(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    std::vector<png_bytep> rows;
    for (uint32_t y = 0; y < layout.height; ++y)
        rows.push_back(const_cast<png_bytep>(layout.samples.data() + y * rowBytes));
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

void MakePngs()
{
    // Grey 4x2: 0 64 128 255 / 10 20 30 40.
    Save("grey8.png", EncodePng({4, 2, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, {0, 64, 128, 255, 10, 20, 30, 40}}));
    // Grey 1-bit 8x1: 1 0 1 1 0 0 0 1.
    Save("grey1.png", EncodePng({8, 1, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, {0xB1}}));
    // Grey and alpha 2x1: (100, 255) (50, 0).
    Save("grey_alpha.png", EncodePng({2, 1, 8, PNG_COLOR_TYPE_GRAY_ALPHA, PNG_INTERLACE_NONE, {100, 255, 50, 0}}));
    // RGB 3x2: red green blue / (1,2,3) (4,5,6) (7,8,9).
    Save("rgb.png", EncodePng({3, 2, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                               {255, 0, 0, 0, 255, 0, 0, 0, 255, 1, 2, 3, 4, 5, 6, 7, 8, 9}}));
    // RGBA 2x2: (255,0,0,255) (0,255,0,128) / (0,0,255,0) (10,20,30,40).
    Save("rgba.png", EncodePng({2, 2, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                                {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 10, 20, 30, 40}}));
    // 16-bit RGB 1x1: 0x1234 0x5678 0x9ABC.
    Save("rgb16.png", EncodePng({1, 1, 16, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC}}));
    // Palette 4x1, 2 bits: indices 0 1 2 3 of black, white, (200,100,50), (5,6,7).
    const std::vector<png_color> palette = {{0, 0, 0}, {255, 255, 255}, {200, 100, 50}, {5, 6, 7}};
    Save("palette.png", EncodePng({4, 1, 2, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, {0x1B}, palette}));
    // The same with entry 0 transparent and entry 1 at alpha 99.
    Save("palette_alpha.png",
         EncodePng({4, 1, 2, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, {0x1B}, palette, {0, 99}}));
    // Interlaced RGBA 8x8: pixel (x, y) = (x * 30, y * 30, 7, 255 - x - y).
    PngLayout interlaced{8, 8, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_ADAM7, {}};
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x)
            interlaced.samples.insert(interlaced.samples.end(), {uint8_t(x * 30), uint8_t(y * 30), 7, uint8_t(255 - x - y)});
    Save("interlaced.png", EncodePng(interlaced));
}

Bytes EncodeJpeg(uint32_t width, uint32_t height, bool grey, const uint8_t* sample)
{
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = grey ? 1 : 3;
    info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    const int channels = grey ? 1 : 3;
    Bytes row(width * channels);
    for (uint32_t x = 0; x < width; ++x)
        for (int c = 0; c < channels; ++c)
            row[x * channels + c] = sample[c];
    while (info.next_scanline < height)
    {
        JSAMPROW pointer = row.data();
        jpeg_write_scanlines(&info, &pointer, 1);
    }
    jpeg_finish_compress(&info);
    Bytes bytes(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return bytes;
}

void MakeJpegs()
{
    // One flat colour each, which JPEG keeps within a step or two.
    const uint8_t orange[] = {200, 100, 50};
    Save("colour.jpg", EncodeJpeg(16, 8, false, orange));
    const uint8_t grey[] = {77};
    Save("grey.jpg", EncodeJpeg(8, 8, true, grey));
}

// DDS: "DDS " and the 124-byte header with its 32-byte pixel format.
constexpr uint32_t kDdsCaps = 0x1, kDdsHeight = 0x2, kDdsWidth = 0x4, kDdsPixelFormat = 0x1000;
constexpr uint32_t kDdsMipMapCount = 0x20000, kDdsLinearSize = 0x80000;
constexpr uint32_t kPixelAlpha = 0x1, kPixelFourCC = 0x4, kPixelRgb = 0x40;
constexpr uint32_t kCapsComplex = 0x8, kCapsTexture = 0x1000, kCapsMipMap = 0x400000;
constexpr uint32_t kCaps2CubeMapAllFaces = 0x200 | 0xFC00;

struct DdsLayout
{
    uint32_t width, height, levels;
    uint32_t fourCC;      // 0 for A8R8G8B8
    uint32_t linearSize;  // level 0 bytes
    bool cube;
};

Bytes DdsHeader(const DdsLayout& layout)
{
    Bytes bytes;
    PutText(bytes, "DDS ");
    Put32(bytes, 124);
    Put32(bytes, kDdsCaps | kDdsHeight | kDdsWidth | kDdsPixelFormat | kDdsLinearSize |
                     (layout.levels > 1 ? kDdsMipMapCount : 0));
    Put32(bytes, layout.height);
    Put32(bytes, layout.width);
    Put32(bytes, layout.linearSize);
    Put32(bytes, 0);
    Put32(bytes, layout.levels);
    for (int i = 0; i < 11; ++i)
        Put32(bytes, 0);
    Put32(bytes, 32);
    if (layout.fourCC)
    {
        Put32(bytes, kPixelFourCC);
        Put32(bytes, layout.fourCC);
        for (int i = 0; i < 5; ++i)
            Put32(bytes, 0);
    }
    else
    {
        Put32(bytes, kPixelRgb | kPixelAlpha);
        Put32(bytes, 0);
        Put32(bytes, 32);
        Put32(bytes, 0x00FF0000);
        Put32(bytes, 0x0000FF00);
        Put32(bytes, 0x000000FF);
        Put32(bytes, 0xFF000000);
    }
    Put32(bytes, kCapsTexture | (layout.levels > 1 || layout.cube ? kCapsComplex : 0) | (layout.levels > 1 ? kCapsMipMap : 0));
    Put32(bytes, layout.cube ? kCaps2CubeMapAllFaces : 0);
    for (int i = 0; i < 3; ++i)
        Put32(bytes, 0);
    return bytes;
}

constexpr uint32_t FourCC(const char* code)
{
    return uint32_t(code[0]) | uint32_t(code[1]) << 8 | uint32_t(code[2]) << 16 | uint32_t(code[3]) << 24;
}

// A DXT colour block of one 565 colour: colour 1 is black, every index 0.
void PutSolidColorBlock(Bytes& bytes, uint32_t color565)
{
    Put16(bytes, color565);
    Put16(bytes, 0);
    Put32(bytes, 0);
}

// A DXT5 alpha block of one alpha: alpha 1 is 0, every index 0.
void PutSolidAlphaBlock(Bytes& bytes, uint8_t alpha)
{
    bytes.push_back(alpha);
    bytes.push_back(0);
    for (int i = 0; i < 6; ++i)
        bytes.push_back(0);
}

void PutArgbPixels(Bytes& bytes, uint32_t width, uint32_t height, uint32_t argb)
{
    for (uint32_t i = 0; i < width * height; ++i)
        Put32(bytes, argb);
}

void MakeDdss()
{
    // A8R8G8B8 4x4 with 3 levels: 0xFF102030, 0x80405060, 0x00708090.
    Bytes argb = DdsHeader({4, 4, 3, 0, 64, false});
    PutArgbPixels(argb, 4, 4, 0xFF102030);
    PutArgbPixels(argb, 2, 2, 0x80405060);
    PutArgbPixels(argb, 1, 1, 0x00708090);
    Save("argb_mips.dds", argb);

    // DXT1 8x8 with 4 levels; each level one block colour: 0xF800, 0x07E0, 0x001F, 0xFFFF.
    Bytes dxt1 = DdsHeader({8, 8, 4, FourCC("DXT1"), 32, false});
    for (int i = 0; i < 4; ++i)
        PutSolidColorBlock(dxt1, 0xF800);
    PutSolidColorBlock(dxt1, 0x07E0);
    PutSolidColorBlock(dxt1, 0x001F);
    PutSolidColorBlock(dxt1, 0xFFFF);
    Save("dxt1_mips.dds", dxt1);

    // DXT5 256x1 with 9 levels (256 down to 1): alpha 0x80 and colour 0xF800 everywhere.
    Bytes dxt5 = DdsHeader({256, 1, 9, FourCC("DXT5"), 64 * 16, false});
    for (uint32_t width = 256; width >= 1; width /= 2)
        for (uint32_t block = 0; block < (width + 3) / 4; ++block)
        {
            PutSolidAlphaBlock(dxt5, 0x80);
            PutSolidColorBlock(dxt5, 0xF800);
        }
    Save("dxt5_mips.dds", dxt5);

    // Cube map A8R8G8B8 2x2 with 2 levels; face f is 0xFF000000 + f * 0x111111 at
    // level 0 and 0xFF000000 + f at level 1.
    Bytes cube = DdsHeader({2, 2, 2, 0, 16, true});
    for (uint32_t face = 0; face < 6; ++face)
    {
        PutArgbPixels(cube, 2, 2, 0xFF000000 + face * 0x111111);
        PutArgbPixels(cube, 1, 1, 0xFF000000 + face);
    }
    Save("cube_argb.dds", cube);

    // Cube map DXT1 4x4, one level; face f has colour 0x0800 * (f + 1).
    Bytes cubeDxt1 = DdsHeader({4, 4, 1, FourCC("DXT1"), 8, true});
    for (uint32_t face = 0; face < 6; ++face)
        PutSolidColorBlock(cubeDxt1, 0x0800 * (face + 1));
    Save("cube_dxt1.dds", cubeDxt1);
}

// TGA header of 18 bytes, no image id.
Bytes TgaHeader(uint8_t type, uint8_t colorMapType, uint16_t mapLength, uint8_t mapBits, uint16_t width,
                uint16_t height, uint8_t pixelBits, uint8_t descriptor)
{
    Bytes bytes = {0, colorMapType, type};
    Put16(bytes, 0);
    Put16(bytes, mapLength);
    bytes.push_back(mapBits);
    Put16(bytes, 0);
    Put16(bytes, 0);
    Put16(bytes, width);
    Put16(bytes, height);
    bytes.push_back(pixelBits);
    bytes.push_back(descriptor);
    return bytes;
}

void MakeTgas()
{
    // 24-bit 3x2 stored bottom row first (the format's default origin): the top row
    // is red, green, blue and the bottom row (1,2,3) (4,5,6) (7,8,9) as RGB.
    Bytes rgb = TgaHeader(2, 0, 0, 0, 3, 2, 24, 0);
    rgb.insert(rgb.end(), {3, 2, 1, 6, 5, 4, 9, 8, 7});
    rgb.insert(rgb.end(), {0, 0, 255, 0, 255, 0, 255, 0, 0});
    Save("rgb24.tga", rgb);

    // Run-length 32-bit 4x2, top row first (descriptor bit 5, 8 alpha bits): the top
    // row a run of four (10,20,30,40) as RGBA, the bottom row four raw pixels.
    Bytes rle = TgaHeader(10, 0, 0, 0, 4, 2, 32, 0x28);
    rle.insert(rle.end(), {0x83, 30, 20, 10, 40});
    rle.insert(rle.end(), {0x03, 0, 0, 255, 255, 0, 255, 0, 128, 255, 0, 0, 0, 1, 2, 3, 4});
    Save("rgba32_rle.tga", rle);

    // Grey 8-bit 2x2, top row first: 11 22 / 33 44.
    Bytes grey = TgaHeader(3, 0, 0, 0, 2, 2, 8, 0x20);
    grey.insert(grey.end(), {11, 22, 33, 44});
    Save("grey.tga", grey);

    // Colour-mapped 2x1, 24-bit map of two entries (1,2,3) and (200,100,50) as RGB.
    Bytes mapped = TgaHeader(1, 1, 2, 24, 2, 1, 8, 0x20);
    mapped.insert(mapped.end(), {3, 2, 1, 50, 100, 200});
    mapped.insert(mapped.end(), {1, 0});
    Save("mapped.tga", mapped);
}

Bytes BmpHeaders(uint32_t width, int32_t height, uint16_t bitCount, uint32_t paletteEntries, uint32_t pixelBytes)
{
    const uint32_t pixelOffset = 14 + 40 + paletteEntries * 4;
    Bytes bytes;
    PutText(bytes, "BM");
    Put32(bytes, pixelOffset + pixelBytes);
    Put32(bytes, 0);
    Put32(bytes, pixelOffset);
    Put32(bytes, 40);
    Put32(bytes, width);
    Put32(bytes, static_cast<uint32_t>(height));
    Put16(bytes, 1);
    Put16(bytes, bitCount);
    Put32(bytes, 0);
    Put32(bytes, pixelBytes);
    Put32(bytes, 2835);
    Put32(bytes, 2835);
    Put32(bytes, paletteEntries);
    Put32(bytes, 0);
    return bytes;
}

void MakeBmps()
{
    // 24-bit 3x2 bottom row first, rows padded to 12 bytes: the same picture as rgb24.tga.
    Bytes rgb = BmpHeaders(3, 2, 24, 0, 24);
    rgb.insert(rgb.end(), {3, 2, 1, 6, 5, 4, 9, 8, 7, 0, 0, 0});
    rgb.insert(rgb.end(), {0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0});
    Save("rgb24.bmp", rgb);

    // 8-bit 4x1 with a palette of four: (0,0,0) (255,255,255) (200,100,50) (5,6,7) as RGB.
    Bytes indexed = BmpHeaders(4, 1, 8, 4, 4);
    indexed.insert(indexed.end(), {0, 0, 0, 0, 255, 255, 255, 0, 50, 100, 200, 0, 7, 6, 5, 0});
    indexed.insert(indexed.end(), {0, 1, 2, 3});
    Save("indexed8.bmp", indexed);
}

// Truncated copies: the header survives, the pixel data does not.
void MakeTruncated()
{
    struct Cut
    {
        const char* from;
        const char* to;
        size_t keep;
    };
    for (const Cut& cut : {Cut{"rgb.png", "truncated.png", 60}, Cut{"colour.jpg", "truncated.jpg", 300},
                           Cut{"dxt1_mips.dds", "truncated.dds", 140}, Cut{"rgb24.tga", "truncated.tga", 24},
                           Cut{"rgb24.bmp", "truncated.bmp", 60}})
    {
        FILE* file = std::fopen((outputFolder + "/" + cut.from).c_str(), "rb");
        Bytes bytes(cut.keep);
        if (!file || std::fread(bytes.data(), 1, cut.keep, file) != cut.keep)
            std::exit(1);
        std::fclose(file);
        Save(cut.to, bytes);
    }
}
// The sample game's textures: a pattern per file, sized to exercise the loader (a
// power-of-two resize, a size listed in "_texture_sizes.txt", "_HI_", DXT mips, a cube map)
// or made for one use (the physics debug triangles' snow).
uint8_t Channel(int value)
{
    return static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
}

void MakeDataTextures(const std::string& folder)
{
    // Ground 256x256: two greens in 16-texel squares, darker towards the bottom.
    PngLayout ground{256, 256, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, {}};
    for (uint32_t y = 0; y < 256; ++y)
        for (uint32_t x = 0; x < 256; ++x)
        {
            const bool light = ((x / 16) ^ (y / 16)) & 1;
            const int shade = 40 - static_cast<int>(y / 8);
            ground.samples.insert(ground.samples.end(), {Channel((light ? 70 : 50) + shade),
                                                         Channel((light ? 140 : 110) + shade), Channel(40 + shade)});
        }
    WriteFile(folder + "/ground.png", EncodePng(ground));

    // Rock 300x200 (not a power of two): grey bands.
    PngLayout rock{300, 200, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, {}};
    for (uint32_t y = 0; y < 200; ++y)
        for (uint32_t x = 0; x < 300; ++x)
        {
            const uint8_t grey = Channel(90 + static_cast<int>((x + 2 * y) % 40));
            rock.samples.insert(rock.samples.end(), {grey, grey, Channel(grey + 10)});
        }
    WriteFile(folder + "/rock.png", EncodePng(rock));

    // Glass 64x64: translucent blue, opaque frame.
    PngLayout glass{64, 64, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, {}};
    for (uint32_t y = 0; y < 64; ++y)
        for (uint32_t x = 0; x < 64; ++x)
        {
            const bool frame = x < 4 || y < 4 || x >= 60 || y >= 60;
            glass.samples.insert(glass.samples.end(), {Channel(frame ? 30 : 120), Channel(frame ? 30 : 180),
                                                       Channel(frame ? 30 : 230), Channel(frame ? 255 : 96)});
        }
    WriteFile(folder + "/glass.png", EncodePng(glass));

    // Sun 128x128, kept at full size whatever the reduction: a yellow disc fading out.
    PngLayout sun{128, 128, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, {}};
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
        {
            const int distance = std::abs(x - 64) + std::abs(y - 64);
            sun.samples.insert(sun.samples.end(), {255, 230, Channel(120 - distance), Channel(255 - 3 * distance)});
        }
    WriteFile(folder + "/sun_HI_.png", EncodePng(sun));

    // Snow 32x32 under the physics debug triangles: white flakes on a pale blue-grey. Every debug
    // vertex samples (0, 0), whose colour must show unchanged: the corners are white blocks of 8x8,
    // so that the corner texel stays white through the largest size reduction (to 4x4).
    PngLayout snow{32, 32, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, {}};
    for (uint32_t y = 0; y < 32; ++y)
        for (uint32_t x = 0; x < 32; ++x)
        {
            const bool corner = (x < 8 || x >= 24) && (y < 8 || y >= 24);
            const bool flake = corner || (x * 7 + y * 13) % 17 == 0 || (x * 11 + y * 5) % 23 == 0;
            const int shade = static_cast<int>((x + 3 * y) % 9);
            snow.samples.insert(snow.samples.end(), {Channel(flake ? 255 : 214 + shade),
                                                     Channel(flake ? 255 : 224 + shade), Channel(flake ? 255 : 238)});
        }
    WriteFile(folder + "/snow.png", EncodePng(snow));

    // Crate: DXT1 64x64 with its 7 levels, each level one brown darker than the last.
    Bytes crate = DdsHeader({64, 64, 7, FourCC("DXT1"), 16 * 16 * 8, false});
    for (uint32_t level = 0, size = 64; level < 7; ++level, size /= 2)
    {
        const uint32_t red = 24 - 2 * level, green = 36 - 3 * level, blue = 10 - level;
        const uint32_t blocks = ((size + 3) / 4) * ((size + 3) / 4);
        for (uint32_t block = 0; block < blocks; ++block)
            PutSolidColorBlock(crate, red << 11 | green << 5 | blue);
    }
    WriteFile(folder + "/crate.dds", crate);

    // Sky: an A8R8G8B8 cube map of 32x32 faces, deep blue at the top to pale at the horizon;
    // the bottom face is the ground's green.
    Bytes sky = DdsHeader({32, 32, 1, 0, 32 * 32 * 4, true});
    for (uint32_t face = 0; face < 6; ++face)
        for (uint32_t y = 0; y < 32; ++y)
            for (uint32_t x = 0; x < 32; ++x)
            {
                if (face == 3)
                {
                    Put32(sky, 0xFF3C6E28);
                    continue;
                }
                const uint32_t t = face == 2 ? 0 : y * 4;
                Put32(sky, 0xFF000000u | (40 + t) << 16 | (80 + t) << 8 | (200 + t / 3));
            }
    WriteFile(folder + "/sky.dds", sky);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--textures")
    {
        MakeDataTextures(argv[2]);
        return 0;
    }
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: %s <fixture folder> <seed folder> | --textures <texture folder>\n", argv[0]);
        return 2;
    }
    outputFolder = argv[1];
    seedFolder = argv[2];
    MakePngs();
    MakeJpegs();
    MakeDdss();
    MakeTgas();
    MakeBmps();
    MakeTruncated();
    return 0;
}

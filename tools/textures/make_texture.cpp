// Writes a PNG texture from a text description:
//   size <width> <height>
//   checker <square> <ARGB> <ARGB>       squares of two colours
//   gradient <ARGB top> <ARGB bottom>    rows blended from top to bottom
// usage: make_texture <description> <output.png>
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Four bytes in r, g, b, a order, the layout of an 8-bit RGBA PNG row, so WritePng hands rows of
// this vector straight to libpng.
struct Rgba
{
    uint8_t r, g, b, a;
};

Rgba ParseArgb(const std::string& text)
{
    // Hex ARGB with alpha in the top byte: "80FF0000" gives a=0x80, r=0xFF, g=b=0. stoul throws on
    // text that is not hex, and main reports the error.
    const uint32_t argb = uint32_t(std::stoul(text, nullptr, 16));
    return Rgba{uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb), uint8_t(argb >> 24)};
}

uint8_t Blend(uint8_t a, uint8_t b, uint32_t step, uint32_t steps)
{
    // Rounded linear mix: Blend(0, 255, 1, 2) is (0 + 255 + 1) / 2 = 128. Step 0 returns a, and
    // step equal to steps returns b.
    return uint8_t((a * (steps - step) + b * step + steps / 2) / steps);
}

bool WritePng(const std::string& path, uint32_t width, uint32_t height, const std::vector<Rgba>& pixels)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here, where the structs and the file are released.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (uint32_t y = 0; y < height; ++y)
        png_write_row(png, reinterpret_cast<png_const_bytep>(&pixels[size_t(y) * width]));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: make_texture <description> <output.png>\n");
        // Exit status 2 marks wrong usage, and 1 any failure in reading or writing.
        return 2;
    }
    std::ifstream description(argv[1]);
    uint32_t width = 0, height = 0;
    std::vector<Rgba> pixels;
    std::string line;
    try
    {
        while (std::getline(description, line))
        {
            std::istringstream words(line);
            std::string word;
            if (!(words >> word) || word[0] == '#')
                continue;
            if (word == "size")
            {
                words >> width >> height;
                // Each size line resets the image to opaque black, so it has to come before the
                // drawing lines, which fill whatever size is current.
                pixels.assign(size_t(width) * height, Rgba{0, 0, 0, 255});
            }
            else if (word == "checker")
            {
                uint32_t square = 1;
                std::string first, second;
                words >> square >> first >> second;
                const Rgba colors[2] = {ParseArgb(first), ParseArgb(second)};
                // Squares alternate in both directions. With square 4, pixel (5, 2) gives 1 + 0 =
                // 1 and takes the second colour.
                for (uint32_t y = 0; y < height; ++y)
                    for (uint32_t x = 0; x < width; ++x)
                        pixels[size_t(y) * width + x] = colors[(x / square + y / square) % 2];
            }
            else if (word == "gradient")
            {
                std::string top, bottom;
                words >> top >> bottom;
                const Rgba a = ParseArgb(top), b = ParseArgb(bottom);
                // steps is height - 1, so the first row is exactly the top colour and the last row
                // exactly the bottom colour.
                for (uint32_t y = 0; y < height; ++y)
                    for (uint32_t x = 0; x < width; ++x)
                        pixels[size_t(y) * width + x] =
                            Rgba{Blend(a.r, b.r, y, height - 1), Blend(a.g, b.g, y, height - 1),
                                 Blend(a.b, b.b, y, height - 1), Blend(a.a, b.a, y, height - 1)};
            }
            else
            {
                std::fprintf(stderr, "%s: unknown line '%s'\n", argv[1], line.c_str());
                return 1;
            }
        }
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.what());
        return 1;
    }
    // Images with fewer than two rows, or with no size line (width 0), end with the same message
    // as a failed write.
    if (width == 0 || height < 2 || !WritePng(argv[2], width, height, pixels))
    {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}

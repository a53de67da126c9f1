// Writes the sample game's effect textures as 64x64 RGBA PNG files:
//   make_effect_textures <folder>
// glow.png: a white disc whose alpha falls off with the square of the distance;
// flames.png: four frames side by side (2x2), each a flame tongue of another height.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <png.h>
#include <string>
#include <vector>

namespace
{
// Edge length in pixels of both textures; WritePng writes exactly this many rows and columns, so
// every buffer passed to it must hold kSize * kSize * 4 bytes.
constexpr int kSize = 64;

bool WritePng(const std::string& path, const std::vector<uint8_t>& rgba)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // setjmp returns nonzero again when libpng later reports an error while writing, so this
    // branch handles a failed creation and a failed write alike, destroys what exists, closes the
    // file and returns false.
    if (!info || setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, kSize, kSize, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < kSize; ++y)
        png_write_row(png, rgba.data() + size_t(y) * kSize * 4);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // The result of fclose counts too, so a failed final flush is reported as a failure.
    return std::fclose(file) == 0;
}

void Put(std::vector<uint8_t>& rgba, int x, int y, uint8_t r, uint8_t g, uint8_t b, float alpha)
{
    uint8_t* pixel = rgba.data() + (size_t(y) * kSize + size_t(x)) * 4;
    pixel[0] = r;
    pixel[1] = g;
    pixel[2] = b;
    // Alpha is clamped to 0..1, then scaled and rounded: 0.5 gives 127.5, which lround makes 128.
    pixel[3] = uint8_t(std::lround(std::clamp(alpha, 0.0f, 1.0f) * 255.0f));
}

std::vector<uint8_t> Glow()
{
    std::vector<uint8_t> rgba(kSize * kSize * 4);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            // Maps pixel centres onto -1..1: x = 0 gives 0.5 / 32 - 1 = -0.984, x = 63 gives
            // 0.984.
            const float dx = (float(x) + 0.5f) / (kSize / 2.0f) - 1.0f;
            const float dy = (float(y) + 0.5f) / (kSize / 2.0f) - 1.0f;
            // Squared distance, capped at 1 so the corners outside the disc get alpha 0; at d =
            // 0.5 the alpha is 0.25.
            const float d = std::min(1.0f, dx * dx + dy * dy);
            Put(rgba, x, y, 255, 255, 255, (1.0f - d) * (1.0f - d));
        }
    return rgba;
}

std::vector<uint8_t> Flames()
{
    std::vector<uint8_t> rgba(kSize * kSize * 4);
    const int half = kSize / 2;
    for (int frame = 0; frame < 4; ++frame)
    {
        // Frame 0 is top-left, 1 top-right, 2 bottom-left and 3 bottom-right, each a 32x32
        // quarter.
        const int left = (frame % 2) * half;
        const int top = (frame / 2) * half;
        // Heights 0.55, 0.70, 0.85 and 1.0; above v = height a frame stays transparent.
        const float height = 0.55f + 0.15f * float(frame);
        for (int y = 0; y < half; ++y)
            for (int x = 0; x < half; ++x)
            {
                // Up is toward row 0; the tongue narrows as it rises.
                const float u = (float(x) + 0.5f) / float(half) * 2.0f - 1.0f;
                const float v = 1.0f - (float(y) + 0.5f) / float(half);
                const float width = std::max(0.0f, 1.0f - v / height);
                // 1 at the centre column, falling to 0 where |u| equals the width; negative values
                // outside are clamped to 0 by Put.
                const float inside = width > 0.0f ? 1.0f - std::fabs(u) / width : 0.0f;
                // Green runs from 218 at the bottom row (v = 0.016) to 121 at the top (v = 0.984),
                // so the base is yellower than the tip.
                Put(rgba, left + x, top + y, 255, uint8_t(120 + 100 * (1.0f - v)), 40, inside);
            }
    }
    return rgba;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: make_effect_textures <folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    // The flames file is only attempted if the glow file was written.
    if (!WritePng(folder + "/glow.png", Glow()) || !WritePng(folder + "/flames.png", Flames()))
    {
        std::fprintf(stderr, "could not write the textures into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}

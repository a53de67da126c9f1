/*
 * Resamples one Image into another of the same format whose size and storage are already set.
 * BoxFilter averages a whole source block into each result pixel, choosing an averager by format;
 * 8888 colours are weighted by alpha. BilinearResample maps the result's corners onto the source's
 * corners and blends four neighbours per byte. Both walk rows through each image's own pitch.
 */
#include "display/ImageFilters.h"

#include "display/Image.h"

#include <algorithm>
#include <cmath>

namespace DPY
{
namespace
{
// Channels in memory order: blue, green, red, alpha.
struct Channels
{
    float c[4];
};

// The average's byte: half added, then rounded half to even, as the filter was tuned.
uint8_t AverageToByte(float average)
{
    // In the default rounding mode, 2.0 becomes 2.5 and rounds to 2, 3.0 becomes 3.5 and rounds to
    // 4, and 126.3 becomes 126.8 and rounds to 127. The clamp keeps results in 0-255.
    const float rounded = std::nearbyint(average + 0.5f);
    return static_cast<uint8_t>(std::clamp(rounded, 0.0f, 255.0f));
}

void Read565(const uint8_t* pixel, Channels& out)
{
    const uint32_t word = static_cast<uint32_t>(pixel[0] | pixel[1] << 8);
    const uint32_t blue = word & 31;
    const uint32_t green = (word >> 5) & 63;
    const uint32_t red = word >> 11;
    // Widened by repeating the top bits, so 31 and 63 both map to 255.
    out.c[0] = static_cast<float>(blue << 3 | blue >> 2);
    out.c[1] = static_cast<float>(green << 2 | green >> 4);
    out.c[2] = static_cast<float>(red << 3 | red >> 2);
}

void Write565(const Channels& average, uint8_t* pixel)
{
    const uint32_t blue = AverageToByte(average.c[0]);
    const uint32_t green = AverageToByte(average.c[1]);
    const uint32_t red = AverageToByte(average.c[2]);
    // Each channel is rounded to a byte before its low bits are dropped.
    const uint32_t word = (red >> 3) << 11 | (green >> 2) << 5 | (blue >> 3);
    pixel[0] = static_cast<uint8_t>(word);
    pixel[1] = static_cast<uint8_t>(word >> 8);
}

// One result pixel from its block: plain averages of 565 and 888.
template <bool kIs565> void AverageBlock(const Image& source, uint32_t x0, uint32_t y0, uint32_t fx, uint32_t fy,
                                          float weight, uint8_t* out)
{
    // 888 uses bytesPerPixel channels, one per byte; 565 always uses three.
    const int channels = kIs565 ? 3 : source.bytesPerPixel;
    Channels sum{};
    for (uint32_t y = y0; y < y0 + fy; ++y)
    {
        const uint8_t* row = source.pixels.data() + static_cast<size_t>(y) * source.pitch;
        for (uint32_t x = x0; x < x0 + fx; ++x)
        {
            Channels sample{};
            if (kIs565)
                Read565(row + x * 2, sample);
            else
                for (int c = 0; c < channels; ++c)
                    sample.c[c] = row[x * static_cast<uint32_t>(channels) + c];
            // weight is 1 / (fx * fy), so the sum is the block's mean: four samples of 200 at
            // weight 0.25 sum to 200.
            for (int c = 0; c < channels; ++c)
                sum.c[c] += sample.c[c] * weight;
        }
    }
    if (kIs565)
        Write565(sum, out);
    else
        for (int c = 0; c < channels; ++c)
            out[c] = AverageToByte(sum.c[c]);
}

// Colours weighted by alpha, so that transparent texels do not bleed their colour;
// a block with (almost) no alpha falls back to the plain average.
void AverageBlock8888(const Image& source, uint32_t x0, uint32_t y0, uint32_t fx, uint32_t fy, float weight,
                      uint8_t* out)
{
    float plain[4] = {};
    float weighted[3] = {};
    float alphaSum = 0.0f;
    for (uint32_t y = y0; y < y0 + fy; ++y)
    {
        const uint8_t* pixel = source.pixels.data() + static_cast<size_t>(y) * source.pitch + x0 * 4;
        for (uint32_t x = 0; x < fx; ++x, pixel += 4)
        {
            // Alpha scales each colour in weighted, while plain keeps the unweighted mean of all
            // four channels.
            const float alpha = pixel[3];
            alphaSum += alpha;
            for (int c = 0; c < 3; ++c)
            {
                plain[c] += pixel[c] * weight;
                weighted[c] += pixel[c] * alpha;
            }
            plain[3] += alpha * weight;
        }
    }
    // alphaSum * weight is the block's mean alpha. Below 0.0001 the block counts as transparent,
    // and the division by alphaSum is avoided. Example: a 2 x 2 block with one pixel of red 255
    // and alpha 255, and three of alpha 0, gives red 255 * 255 / 255 = 255, and alpha 63.75 rounds
    // to 64.
    const bool opaqueEnough = !(alphaSum * weight < 0.0001f);
    for (int c = 0; c < 3; ++c)
        out[c] = AverageToByte(opaqueEnough ? weighted[c] / alphaSum : plain[c]);
    out[3] = AverageToByte(plain[3]);
}
} // namespace

void BoxFilter(const Image& source, Image& result)
{
    // Integer ratios: 256 to 64 gives 4. Sizes from Resize are powers of two, so the blocks tile
    // the source exactly.
    const uint32_t fx = source.width / result.width;
    const uint32_t fy = source.height / result.height;
    const float weight = 1.0f / static_cast<float>(fx * fy);
    const uint32_t step = static_cast<uint32_t>(result.bytesPerPixel);
    for (uint32_t i = 0; i < result.height; ++i)
    {
        uint8_t* row = result.pixels.data() + static_cast<size_t>(i) * result.pitch;
        for (uint32_t j = 0; j < result.width; ++j)
        {
            uint8_t* out = row + j * step;
            // The result has the source's format, so step is also the source's pixel size.
            if (source.format == kFormat8888)
                AverageBlock8888(source, j * fx, i * fy, fx, fy, weight, out);
            else if (source.format == kFormat565)
                AverageBlock<true>(source, j * fx, i * fy, fx, fy, weight, out);
            else
                AverageBlock<false>(source, j * fx, i * fy, fx, fy, weight, out);
        }
    }
}

void BilinearResample(const Image& source, Image& result)
{
    const auto step = [](uint32_t from, uint32_t to) {
        // Maps the last result pixel onto the last source pixel: 3 to 5 wide gives 0.5. A 1-wide
        // result uses only i = 0, so u stays 0.
        return to == 1 ? static_cast<float>(from - 1) : static_cast<float>(from - 1) / static_cast<float>(to - 1);
    };
    const float sx = step(source.width, result.width);
    const float sy = step(source.height, result.height);
    const uint32_t bpp = static_cast<uint32_t>(source.bytesPerPixel);
    const auto at = [&](uint32_t x, uint32_t y, uint32_t channel) {
        return static_cast<float>(source.pixels[static_cast<size_t>(y) * source.pitch + x * bpp + channel]);
    };
    for (uint32_t j = 0; j < result.height; ++j)
    {
        const float v = static_cast<float>(j) * sy;
        // The min guards against rounding past the last row, and y1 repeats the last row at the
        // edge.
        const uint32_t y0 = std::min(static_cast<uint32_t>(v), source.height - 1);
        const uint32_t y1 = std::min(y0 + 1, source.height - 1);
        const float dy = v - static_cast<float>(y0);
        uint8_t* row = result.pixels.data() + static_cast<size_t>(j) * result.pitch;
        for (uint32_t i = 0; i < result.width; ++i)
        {
            const float u = static_cast<float>(i) * sx;
            const uint32_t x0 = std::min(static_cast<uint32_t>(u), source.width - 1);
            const uint32_t x1 = std::min(x0 + 1, source.width - 1);
            // For 3 to 5 wide, i = 3 gives u = 1.5, x0 = 1, x1 = 2 and dx = 0.5; i = 4 gives x0 =
            // x1 = 2.
            const float dx = u - static_cast<float>(x0);
            // Each byte is blended on its own, which suits only formats with one channel per byte;
            // Resize does not send 565 here.
            for (uint32_t c = 0; c < bpp; ++c)
            {
                const float value = dy * (dx * at(x1, y1, c) + (1.0f - dx) * at(x0, y1, c)) +
                                    (1.0f - dy) * ((1.0f - dx) * at(x0, y0, c) + dx * at(x1, y0, c));
                row[i * bpp + c] = static_cast<uint8_t>(std::clamp(value, 0.0f, 255.0f));
            }
        }
    }
}
} // namespace DPY

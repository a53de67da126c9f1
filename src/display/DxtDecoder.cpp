/*
 * Expands DXT1, DXT3 and DXT5 data into 8-bit BGRA pixels. The image is cut into 4x4 blocks stored
 * row by row, and each block is decoded into sixteen texels. Colour comes from its eight colour
 * bytes and, for DXT3 and DXT5, alpha from the eight bytes before them. Texels that fall inside
 * the image are then written to the target.
 */
#include "display/DxtDecoder.h"

#include "display/Image.h"

#include <cstdint>

namespace DPY
{
namespace
{
// Field order matches the B, G, R, A bytes of each 8888 pixel written by DecompressDxt.
struct Texel
{
    uint8_t b, g, r, a;
};

// Copies the top bits into the empty low ones so the full range is reached: 5-bit 31 becomes 255,
// 16 becomes 132, and 6-bit 63 becomes 255.
Texel Expand565(uint16_t color)
{
    const uint32_t r = (color >> 11) & 31, g = (color >> 5) & 63, b = color & 31;
    return Texel{static_cast<uint8_t>(b << 3 | b >> 2), static_cast<uint8_t>(g << 2 | g >> 4),
                 static_cast<uint8_t>(r << 3 | r >> 2), 255};
}

// Truncating weighted average: 255 and 0 weighted 2 to 1 over 3 give 170.
uint8_t Mix(uint32_t a, uint32_t b, uint32_t weightA, uint32_t weightB, uint32_t total)
{
    return static_cast<uint8_t>((a * weightA + b * weightB) / total);
}

// Little-endian: the first byte is the low one.
uint16_t Read16(const uint8_t* bytes)
{
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

// The colour half of a block; DXT1 alone has the three-colour mode with transparent black.
void DecodeColors(const uint8_t* block, bool threeColorMode, Texel out[16])
{
    // The endpoints are compared as raw 16-bit values to pick four-colour or three-colour mode.
    const uint16_t c0 = Read16(block), c1 = Read16(block + 2);
    Texel palette[4] = {Expand565(c0), Expand565(c1), {}, {}};
    if (c0 > c1 || !threeColorMode)
    {
        palette[2] = {Mix(palette[0].b, palette[1].b, 2, 1, 3), Mix(palette[0].g, palette[1].g, 2, 1, 3),
                      Mix(palette[0].r, palette[1].r, 2, 1, 3), 255};
        palette[3] = {Mix(palette[0].b, palette[1].b, 1, 2, 3), Mix(palette[0].g, palette[1].g, 1, 2, 3),
                      Mix(palette[0].r, palette[1].r, 1, 2, 3), 255};
    }
    else
    {
        palette[2] = {Mix(palette[0].b, palette[1].b, 1, 1, 2), Mix(palette[0].g, palette[1].g, 1, 1, 2),
                      Mix(palette[0].r, palette[1].r, 1, 1, 2), 255};
        palette[3] = {0, 0, 0, 0};
    }
    // Two bits per texel, texel 0 in the lowest bits, rows of four in order.
    const uint32_t indices = block[4] | block[5] << 8 | block[6] << 16 | static_cast<uint32_t>(block[7]) << 24;
    for (int i = 0; i < 16; ++i)
        out[i] = palette[(indices >> (2 * i)) & 3];
}

// DXT3: sixteen 4-bit alphas.
void DecodeExplicitAlpha(const uint8_t* block, Texel out[16])
{
    for (int i = 0; i < 16; ++i)
    {
        // Low nibble first; multiplying by 17 maps 15 to 255 and 8 to 136.
        const uint32_t nibble = (block[i / 2] >> (4 * (i % 2))) & 15;
        out[i].a = static_cast<uint8_t>(nibble * 17);
    }
}

// DXT5: two end points and sixteen 3-bit indices.
void DecodeInterpolatedAlpha(const uint8_t* block, Texel out[16])
{
    const uint32_t a0 = block[0], a1 = block[1];
    uint8_t palette[8] = {static_cast<uint8_t>(a0), static_cast<uint8_t>(a1)};
    // a0 above a1 gives six blended steps; 255 and 0 give 218 at the first. Otherwise there are
    // four steps plus fixed 0 and 255.
    if (a0 > a1)
        for (uint32_t i = 1; i < 7; ++i)
            palette[i + 1] = Mix(a0, a1, 7 - i, i, 7);
    else
    {
        for (uint32_t i = 1; i < 5; ++i)
            palette[i + 1] = Mix(a0, a1, 5 - i, i, 5);
        palette[6] = 0;
        palette[7] = 255;
    }
    // Sixteen 3-bit indices fill 48 bits across six bytes.
    uint64_t indices = 0;
    for (int i = 0; i < 6; ++i)
        indices |= static_cast<uint64_t>(block[2 + i]) << (8 * i);
    for (int i = 0; i < 16; ++i)
        out[i].a = palette[(indices >> (3 * i)) & 7];
}
} // namespace

bool DecompressDxt(const Image& source, Image& target)
{
    if (!IsCompressed(source.format))
        return false;
    // Any compressed format other than DXT1 takes the 16-byte path and, unless it is DXT3, the
    // interpolated-alpha decoding.
    const uint32_t blockBytes = source.format == kFormatDXT1 ? 8 : 16;
    // Rounded up, so a width of 5 needs 2 blocks.
    const uint32_t blocksWide = (source.width + 3) / 4, blocksHigh = (source.height + 3) / 4;
    if (source.pixels.size() < static_cast<size_t>(blocksWide) * blocksHigh * blockBytes)
        return false;
    // Decoded into a local image so that target stays untouched on any failure.
    Image decoded;
    if (!decoded.Create(kFormat8888, source.width, source.height))
        return false;
    for (uint32_t by = 0; by < blocksHigh; ++by)
        for (uint32_t bx = 0; bx < blocksWide; ++bx)
        {
            const uint8_t* block = source.pixels.data() + (static_cast<size_t>(by) * blocksWide + bx) * blockBytes;
            Texel texels[16];
            if (source.format == kFormatDXT1)
                DecodeColors(block, true, texels);
            else
            {
                DecodeColors(block + 8, false, texels);
                if (source.format == kFormatDXT3)
                    DecodeExplicitAlpha(block, texels);
                else
                    DecodeInterpolatedAlpha(block, texels);
            }
            // Blocks reach past the edges of images smaller than 4 texels.
            for (uint32_t y = 0; y < 4 && by * 4 + y < source.height; ++y)
                for (uint32_t x = 0; x < 4 && bx * 4 + x < source.width; ++x)
                {
                    const Texel& texel = texels[y * 4 + x];
                    uint8_t* pixel = decoded.pixels.data() + static_cast<size_t>(by * 4 + y) * decoded.pitch +
                                     static_cast<size_t>(bx * 4 + x) * 4;
                    pixel[0] = texel.b;
                    pixel[1] = texel.g;
                    pixel[2] = texel.r;
                    pixel[3] = texel.a;
                }
        }
    target = std::move(decoded);
    return true;
}
} // namespace DPY

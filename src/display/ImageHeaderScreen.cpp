/*
 * Checks DDS, TGA and BMP headers against the file size and against each other before DevIL reads
 * them, reporting the first disagreement through ReportImageRefusal. Each screen reads
 * little-endian fields at fixed offsets and checks the dimensions against MaxTextureDimension. It
 * then works out, in 64-bit arithmetic, the fewest bytes the pixel data can take and compares that
 * with what the file holds. Palette-indexed TGA and BMP pixels are also scanned so that no index
 * reaches beyond the palette. A screen returns true only after every check passes.
 */
#include "display/ImageHeaderScreen.h"

#include "display/ImageDecoder.h"

#include <algorithm>
#include <cstdlib>

namespace DPY
{
namespace
{
uint32_t Read16(const uint8_t* bytes, size_t offset)
{
    // Little-endian; the caller must already have checked that both bytes lie inside the buffer.
    return static_cast<uint32_t>(bytes[offset] | bytes[offset + 1] << 8);
}

uint32_t Read32(const uint8_t* bytes, size_t offset)
{
    // Low half first: the bytes 01 00 00 00 read as 1.
    return Read16(bytes, offset) | Read16(bytes, offset + 2) << 16;
}

bool DimensionsFit(uint64_t width, uint64_t height)
{
    const uint64_t largest = MaxTextureDimension();
    // Zero in either direction is refused, as is anything above the limit current at the time of
    // the call.
    return width != 0 && height != 0 && width <= largest && height <= largest;
}

uint64_t BlocksOf4(uint64_t pixels)
{
    // Rounds up: 5 pixels need 2 blocks of 4.
    return (pixels + 3) / 4;
}

// The number of levels of a full chain down to 1 x 1.
uint32_t FullChainLength(uint32_t width, uint32_t height)
{
    uint32_t levels = 1;
    // Counts halvings of the longer side: 256 gives 9 levels, and 5 gives 3 (5, 2, 1).
    for (uint32_t side = std::max(width, height); side > 1; side /= 2)
        ++levels;
    return levels;
}

// Packed indices, most significant bits first, each below the palette's size: DevIL
// looks every index up without a bound.
bool IndicesFit(const uint8_t* packed, uint64_t count, uint32_t bits, uint64_t entries)
{
    const uint32_t mask = (1u << bits) - 1;
    for (uint64_t i = 0; i < count; ++i)
    {
        // Callers pass 1, 4 or 8 bits. Index i starts at bit i * bits, counted from the top of
        // byte 0. For 4 bits, index 0 is the high nibble of byte 0 (shift 4) and index 1 its low
        // nibble (shift 0). Callers must ensure count * bits bits are readable.
        const uint64_t bit = i * bits;
        if (((packed[bit / 8] >> (8 - bits - bit % 8)) & mask) >= entries)
            return false;
    }
    return true;
}

// DirectDraw surface header: "DDS ", then a 124-byte header with a 32-byte pixel format.
namespace Dds
{
// Offsets count from the start of the file, magic included, so each header field sits 4 bytes
// after its place in the 124-byte header, and pixel data starts at 128.
constexpr size_t kDataOffset = 128;
constexpr size_t kFlags = 8, kHeight = 12, kWidth = 16, kLinearSize = 20, kDepth = 24, kMipMapCount = 28;
constexpr size_t kFormatSize = 76, kFormatFlags = 80, kFourCC = 84, kBitCount = 88, kMasks = 92;
constexpr size_t kCaps = 108, kCaps2 = 112;

constexpr uint32_t kFlagPitch = 0x8, kFlagMipMapCount = 0x20000, kFlagLinearSize = 0x80000;
constexpr uint32_t kFormatFourCC = 0x4;
constexpr uint32_t kCapsComplex = 0x8;
constexpr uint32_t kCaps2CubeMap = 0x200, kCaps2AllFaces = 0xFC00, kCaps2Volume = 0x200000;

// The first character goes in the low byte, matching Read32 over the four stored characters.
constexpr uint32_t FourCC(char a, char b, char c, char d)
{
    return static_cast<uint32_t>(a) | static_cast<uint32_t>(b) << 8 | static_cast<uint32_t>(c) << 16 |
           static_cast<uint32_t>(d) << 24;
}

// Bytes of one DXT block, or 0 for a code DevIL does not decode.
uint32_t BlockBytes(uint32_t fourCC)
{
    switch (fourCC)
    {
    case FourCC('D', 'X', 'T', '1'):
        // Sizes of one 4 x 4 block: 8 bytes for DXT1, 16 for DXT2 to DXT5.
        return 8;
    case FourCC('D', 'X', 'T', '2'):
    case FourCC('D', 'X', 'T', '3'):
    case FourCC('D', 'X', 'T', '4'):
    case FourCC('D', 'X', 'T', '5'):
        return 16;
    default:
        return 0;
    }
}

// Whole bytes per pixel, and masks inside the pixel that share no bit.
bool MasksAgreeWithBitCount(const uint8_t* bytes, uint32_t bitCount)
{
    if (bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
        return false;
    // The low bitCount bits, built in 64 bits so that a 32-bit pixel does not shift by the full
    // width.
    const uint64_t pixelBits = (uint64_t{1} << bitCount) - 1;
    uint32_t seen = 0;
    for (size_t i = 0; i < 4; ++i)
    {
        const uint32_t mask = Read32(bytes, kMasks + 4 * i);
        // A mask with a bit above the pixel, or one already claimed by an earlier mask, is
        // refused. The final seen != 0 refuses four empty masks.
        if ((mask & ~pixelBits) != 0 || (mask & seen) != 0)
            return false;
        seen |= mask;
    }
    return seen != 0;
}
} // namespace Dds

// Truevision TGA header, 18 bytes.
namespace Tga
{
constexpr size_t kHeaderSize = 18;
constexpr size_t kIdLength = 0, kColorMapType = 1, kImageType = 2, kColorMapLength = 5, kColorMapEntryBits = 7;
constexpr size_t kWidth = 12, kHeight = 14, kPixelBits = 16;
constexpr uint32_t kRunLengthBit = 8;

bool IsColorMapEntryBits(uint32_t bits)
{
    return bits == 15 || bits == 16 || bits == 24 || bits == 32;
}

// The indices of a run-length colour-mapped image: a packet is a count byte and
// one index, or up to 128 indices.
bool RunIndicesFit(const uint8_t* data, size_t size, uint64_t pixels, uint64_t entries)
{
    size_t at = 0;
    for (uint64_t done = 0; done < pixels && at < size;)
    {
        const uint32_t header = data[at++];
        // The low 7 bits plus 1 give the pixel count: 0x83 is a run of 4 with one stored index,
        // and 0x02 is three raw indices. stored is cut to the bytes left, and the loop ends at the
        // pixel count or the end of the data.
        const uint32_t count = (header & 0x7F) + 1;
        const size_t stored = std::min<size_t>((header & 0x80) ? 1 : count, size - at);
        if (!IndicesFit(data + at, stored, 8, entries))
            return false;
        at += stored;
        done += count;
    }
    return true;
}

// The pixel depths each image type can have (without the run-length bit).
bool PixelBitsFitType(uint32_t type, uint32_t bits)
{
    switch (type)
    {
    // Type 1 is colour-mapped, 2 true-colour and 3 greyscale.
    case 1:
        return bits == 8;
    case 2:
        return bits == 15 || bits == 16 || bits == 24 || bits == 32;
    case 3:
        return bits == 8 || bits == 16;
    default:
        return false;
    }
}
} // namespace Tga

// Windows and OS/2 bitmap headers.
namespace Bmp
{
constexpr size_t kFileHeaderSize = 14;
constexpr size_t kPixelOffset = 10, kInfoSize = 14;
constexpr uint32_t kCoreInfoSize = 12, kInfoSize40 = 40;
constexpr uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3;


// Rows of packed indices, each row padded to 32 bits.
bool RowIndicesFit(const uint8_t* data, uint64_t width, uint64_t height, uint32_t bitCount, uint64_t entries)
{
    // Each row is padded to 4 bytes: 5 pixels of 4 bits take 20 bits, stored in 4 bytes.
    const uint64_t rowBytes = (width * bitCount + 31) / 32 * 4;
    for (uint64_t y = 0; y < height; ++y)
        if (!IndicesFit(data + y * rowBytes, width, bitCount, entries))
            return false;
    return true;
}

bool CompressionFitsBitCount(uint32_t compression, uint32_t bitCount)
{
    switch (compression)
    {
    case kRgb:
        return bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 16 || bitCount == 24 || bitCount == 32;
    case kRle8:
        return bitCount == 8;
    case kRle4:
        return bitCount == 4;
    case kBitFields:
        return bitCount == 16 || bitCount == 32;
    default:
        return false;
    }
}
} // namespace Bmp
} // namespace

bool ScreenDdsHeader(const uint8_t* bytes, size_t size, const std::string& name)
{
    using namespace Dds;
    // A size of at least 128 makes every fixed field readable and keeps the later size -
    // kDataOffset from wrapping.
    if (size < kDataOffset || Read32(bytes, 4) != 124 || Read32(bytes, kFormatSize) != 32)
        return ReportImageRefusal(name, "the DDS header is incomplete");
    const uint32_t width = Read32(bytes, kWidth);
    const uint32_t height = Read32(bytes, kHeight);
    if (!DimensionsFit(width, height))
        return ReportImageRefusal(name, "its dimensions are 0 or beyond the largest texture");
    const uint32_t caps2 = Read32(bytes, kCaps2);
    // A depth above 1 or the volume flag marks a volume.
    if (Read32(bytes, kDepth) > 1 || (caps2 & kCaps2Volume))
        return ReportImageRefusal(name, "volume textures are not read");
    // A cube map must name all six faces.
    if ((caps2 & kCaps2CubeMap) && (caps2 & kCaps2AllFaces) != kCaps2AllFaces)
        return ReportImageRefusal(name, "the cube map lacks faces");

    const uint32_t flags = Read32(bytes, kFlags);
    // The mip count is used only when its flag is set and it is nonzero; otherwise there is one
    // level.
    const uint32_t levels = (flags & kFlagMipMapCount) && Read32(bytes, kMipMapCount) != 0
                                ? Read32(bytes, kMipMapCount)
                                : 1;
    if (levels > FullChainLength(width, height))
        return ReportImageRefusal(name, "it has more mip levels than its size allows");

    const bool compressed = (Read32(bytes, kFormatFlags) & kFormatFourCC) != 0;
    // Uncompressed data is sized by bitCount, compressed data by the FourCC's block size.
    const uint32_t blockBytes = compressed ? BlockBytes(Read32(bytes, kFourCC)) : 0;
    const uint32_t bitCount = Read32(bytes, kBitCount);
    if (compressed && blockBytes == 0)
        return ReportImageRefusal(name, "its compression is not DXT1 to DXT5");
    if (!compressed && !MasksAgreeWithBitCount(bytes, bitCount))
        return ReportImageRefusal(name, "its pixel format's bit count and masks disagree");

    const auto levelBytes = [&](uint32_t level) {
        const uint64_t w = std::max(width >> level, 1u);
        const uint64_t h = std::max(height >> level, 1u);
        // A 10 x 6 DXT1 level 0 is 3 x 2 blocks of 8 bytes, 48 in all; level 1, at 5 x 3, is 2 x 1
        // blocks, 16 bytes. Uncompressed 10 x 6 at 32 bits is 240 bytes.
        return compressed ? BlocksOf4(w) * BlocksOf4(h) * blockBytes : w * h * (bitCount / 8);
    };
    // DevIL reads the first level as the header's linear size says and derives the
    // further levels from their ratio: both must match the dimensions.
    const bool linearSize = (flags & kFlagLinearSize) || !(flags & kFlagPitch);
    if ((flags & kFlagLinearSize) && Read32(bytes, kLinearSize) != levelBytes(0))
        return ReportImageRefusal(name, "its linear size disagrees with its dimensions");
    if (compressed && !linearSize)
        return ReportImageRefusal(name, "its compressed data has a pitch instead of a linear size");
    // Block rounding makes small levels larger: a 2 x 1 DXT5 with 2 levels has 16 bytes at level 0
    // but only 8 from width * height * 4, so it is refused.
    if (compressed && levels > 1 && uint64_t{width} * height * 4 < levelBytes(0))
        return ReportImageRefusal(name, "it is too small for mip levels");

    // Six faces are counted only when both the complex cap and the cube flag are set.
    const bool cubeMap = (Read32(bytes, kCaps) & kCapsComplex) && (caps2 & kCaps2CubeMap);
    uint64_t faceBytes = 0;
    for (uint32_t level = 0; level < levels; ++level)
        faceBytes += levelBytes(level);
    // All levels of one face, times six for a cube, must fit after the 128-byte header; 64 bits
    // keeps the sum from wrapping.
    if (faceBytes * (cubeMap ? 6 : 1) > size - kDataOffset)
        return ReportImageRefusal(name, "its pixel data extends beyond the file");
    return true;
}

bool ScreenTgaHeader(const uint8_t* bytes, size_t size, const std::string& name)
{
    using namespace Tga;
    // TGA has no signature and is the fallback, so a short file is reported as no format that is
    // read.
    if (size < kHeaderSize)
        return ReportImageRefusal(name, "it is no image format that is read");
    const uint32_t type = bytes[kImageType];
    const uint32_t colorMapType = bytes[kColorMapType];
    const uint32_t pixelBits = bytes[kPixelBits];
    // Bit 8 marks the run-length types: 9, 10 and 11 are run-length forms of 1, 2 and 3. Only base
    // types 1 to 3 pass, and type 1 needs a colour map.
    const uint32_t baseType = type & ~kRunLengthBit;
    if (colorMapType > 1 || !PixelBitsFitType(baseType, pixelBits) || (baseType == 1 && colorMapType != 1))
        return ReportImageRefusal(name, "it is no image format that is read");
    const uint32_t width = Read16(bytes, kWidth);
    const uint32_t height = Read16(bytes, kHeight);
    if (!DimensionsFit(width, height))
        return ReportImageRefusal(name, "its dimensions are 0 or beyond the largest texture");

    uint64_t colorMapBytes = 0;
    if (colorMapType == 1)
    {
        const uint32_t entryBits = bytes[kColorMapEntryBits];
        const uint32_t entries = Read16(bytes, kColorMapLength);
        if (!IsColorMapEntryBits(entryBits) || entries == 0)
            return ReportImageRefusal(name, "its colour map is malformed");
        // Entry bits round up to whole bytes: 256 entries of 15 bits take 512 bytes.
        colorMapBytes = uint64_t{entries} * ((entryBits + 7) / 8);
    }
    // The image ID of kIdLength bytes and the colour map come before the pixels. The check that
    // follows keeps size - pixelStart from wrapping.
    const uint64_t pixelStart = kHeaderSize + bytes[kIdLength] + colorMapBytes;
    if (pixelStart > size)
        return ReportImageRefusal(name, "its colour map extends beyond the file");

    const uint64_t pixelBytes = (pixelBits + 7) / 8;
    const uint64_t pixelCount = uint64_t{width} * height;
    // A run-length packet is a count byte and one pixel, or up to 128 pixels.
    const uint64_t leastData =
        (type & kRunLengthBit) ? (pixelCount + 127) / 128 * (1 + pixelBytes) : pixelCount * pixelBytes;
    if (leastData > size - pixelStart)
        return ReportImageRefusal(name, "its pixel data extends beyond the file");
    if (baseType == 1)
    {
        // Colour-mapped pixels are 8-bit indices, and each must be below the map's entry count.
        const uint64_t entries = Read16(bytes, kColorMapLength);
        const bool fit = (type & kRunLengthBit)
                             ? RunIndicesFit(bytes + pixelStart, size - pixelStart, pixelCount, entries)
                             : IndicesFit(bytes + pixelStart, pixelCount, 8, entries);
        if (!fit)
            return ReportImageRefusal(name, "its pixels index colours beyond its colour map");
    }
    return true;
}

bool ScreenBmpHeader(const uint8_t* bytes, size_t size, const std::string& name)
{
    using namespace Bmp;
    // At least 18 bytes, so the info size at offset 14 can be read, and the whole info header must
    // lie inside the file.
    if (size < kFileHeaderSize + 4 || kFileHeaderSize + Read32(bytes, kInfoSize) > size)
        return ReportImageRefusal(name, "the bitmap header is incomplete");
    // DevIL reads any other header as an OS/2 one, with other fields at those places.
    if (Read32(bytes, kInfoSize) != kCoreInfoSize && Read32(bytes, kInfoSize) != kInfoSize40)
        return ReportImageRefusal(name, "only 40-byte and OS/2 bitmap headers are read");
    const uint32_t infoSize = Read32(bytes, kInfoSize);
    const bool core = infoSize == kCoreInfoSize;
    // The OS/2 header holds 16-bit unsigned sizes at 18 and 20; the 40-byte header holds a signed
    // 32-bit width at 18 and height at 22.
    const int64_t width = core ? Read16(bytes, 18) : static_cast<int32_t>(Read32(bytes, 18));
    const int64_t signedHeight = core ? Read16(bytes, 20) : static_cast<int32_t>(Read32(bytes, 22));
    const uint32_t planes = Read16(bytes, core ? 22 : 26);
    const uint32_t bitCount = Read16(bytes, core ? 24 : 28);
    const uint32_t compression = core ? kRgb : Read32(bytes, 30);
    const uint32_t colorsUsed = core ? 0 : Read32(bytes, 46);
    // A negative height marks rows stored top first, and its magnitude is the height.
    const uint64_t height = static_cast<uint64_t>(std::llabs(signedHeight));

    if (width < 0 || !DimensionsFit(static_cast<uint64_t>(width), height))
        return ReportImageRefusal(name, "its dimensions are 0 or beyond the largest texture");
    // Requires one plane and a bit count the compression allows; top-first rows are accepted only
    // uncompressed or with bit fields.
    if (planes != 1 || !CompressionFitsBitCount(compression, bitCount) ||
        (compression != kRgb && compression != kBitFields && signedHeight < 0))
        return ReportImageRefusal(name, "its pixel format is malformed");

    // Colour masks follow the header.
    const uint64_t paletteStart = kFileHeaderSize + infoSize + (compression == kBitFields ? 12 : 0);
    // Up to 8 bits, the palette limit is 2^bitCount; wider pixels allow up to 256 listed colours.
    const uint64_t paletteLimit = bitCount <= 8 ? uint64_t{1} << bitCount : 256;
    if (colorsUsed > paletteLimit)
        return ReportImageRefusal(name, "its palette has more colours than its pixels can index");
    // A colorsUsed of 0 means the full palette for indexed pixels and none for wider ones. For 4
    // bits that is 16 entries, 64 bytes after a 40-byte header, so paletteEnd is 14 + 40 + 64 =
    // 118.
    const uint64_t paletteEntries = colorsUsed != 0 ? colorsUsed : (bitCount <= 8 ? paletteLimit : 0);
    const uint64_t paletteEnd = paletteStart + paletteEntries * (core ? 3 : 4);
    if (paletteEnd > size)
        return ReportImageRefusal(name, "its palette extends beyond the file");

    // DevIL reads the colour masks just before the pixels.
    const uint64_t pixelOffset = Read32(bytes, kPixelOffset);
    // The pixels must start after the headers and the palette.
    if (pixelOffset < paletteEnd)
        return ReportImageRefusal(name, "its pixel offset lies inside its headers");
    const uint64_t pixelCount = static_cast<uint64_t>(width) * height;
    const uint64_t rowBytes = (static_cast<uint64_t>(width) * bitCount + 31) / 32 * 4;
    // A run-length bitmap needs at least one two-byte packet per 255 pixels.
    const uint64_t leastData = compression == kRle8 || compression == kRle4 ? (pixelCount + 254) / 255 * 2
                                                                              : rowBytes * height;
    // The offset is checked first, so the subtraction cannot wrap. For example, 1000 RLE8 pixels
    // need at least 4 packets (8 bytes), and 5 uncompressed 4-bit pixels over 3 rows need 12
    // bytes.
    if (pixelOffset > size || leastData > size - pixelOffset)
        return ReportImageRefusal(name, "its pixel offset or data extends beyond the file");
    // DevIL leaves the pixels a run-length bitmap skips unwritten, so any index may
    // stand there: its palette must hold every one.
    if (compression == kRle8 && paletteEntries < paletteLimit)
        return ReportImageRefusal(name, "its run-length pixels may index colours beyond its palette");
    // Uncompressed indexed rows are scanned for any index at or above the palette's entry count.
    if (compression == kRgb && bitCount <= 8 &&
        !RowIndicesFit(bytes + pixelOffset, static_cast<uint64_t>(width), height, bitCount, paletteEntries))
        return ReportImageRefusal(name, "its pixels index colours beyond its palette");
    return true;
}
} // namespace DPY

/*
 * Holds an Image's pixel storage and moves pixels between formats, sizes and files. Create sets
 * the format and sizes, then calls Allocate, which sizes level 0 and builds the mips entries; the
 * pixel accessors go through PixelOffset so they stay inside the stored bytes. A format change
 * looks up a one-pixel converter in a fixed table of target and source pairs and applies it row by
 * row, honouring both pitches. Resize picks BoxFilter or BilinearResample by the kind of size
 * change. Loading clears the image and hands the bytes to DecodeImage, and SavePNG widens 565 to
 * 8888 before WritePNG.
 */
#include "display/Image.h"

#include "core/SYS/File.h"
#include "core/SYS/Report.h"
#include "display/ImageDecoder.h"
#include "display/ImageFilters.h"
#include "display/PngCodec.h"

#include <algorithm>
#include <cstring>

namespace DPY
{
namespace
{
uint16_t ReadWord(const uint8_t* bytes)
{
    // Little-endian: the first byte is the low half.
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

void WriteWord(uint8_t* bytes, uint32_t word)
{
    // Stores the low 16 bits of word, low byte first; any higher bits are dropped.
    bytes[0] = static_cast<uint8_t>(word);
    bytes[1] = static_cast<uint8_t>(word >> 8);
}

uint32_t Pack565(uint32_t red8, uint32_t green8, uint32_t blue8)
{
    // Keeps the top 5, 6 and 5 bits of each channel: red 255, green 128, blue 7 give 31 << 11 | 32
    // << 5 | 0.
    return (red8 >> 3) << 11 | (green8 >> 2) << 5 | (blue8 >> 3);
}

// Widening repeats the top bits, so that full intensity stays full.
uint8_t Widen5(uint32_t c)
{
    // 31 becomes 248 | 7 = 255, and 16 becomes 128 | 4 = 132.
    return static_cast<uint8_t>(c << 3 | c >> 2);
}

uint8_t Widen6(uint32_t c)
{
    // 63 becomes 252 | 3 = 255.
    return static_cast<uint8_t>(c << 2 | c >> 4);
}

using PixelConverter = void (*)(const uint8_t* source, uint8_t* destination);

struct ConversionRule
{
    PixelFormat target;
    PixelFormat source;
    PixelConverter convert;
};

// FindConversionRule searches this table front to back. Each lambda converts one pixel and reads
// the source bytes in memory order blue, green, red, alpha, so red is s[2].
const ConversionRule kConversionRules[] = {
    {kFormat565, kFormat888, [](const uint8_t* s, uint8_t* d) { WriteWord(d, Pack565(s[2], s[1], s[0])); }},
    {kFormat565, kFormat8888, [](const uint8_t* s, uint8_t* d) { WriteWord(d, Pack565(s[2], s[1], s[0])); }},
    {kFormat4444, kFormat8888,
     [](const uint8_t* s, uint8_t* d) {
         // Each byte keeps its top four bits, and alpha lands in the top nibble of the word.
         WriteWord(d, (s[3] >> 4) << 12 | (s[2] >> 4) << 8 | (s[1] >> 4) << 4 | (s[0] >> 4));
     }},
    {kFormat8888, kFormat888,
     [](const uint8_t* s, uint8_t* d) {
         d[0] = s[0];
         d[1] = s[1];
         d[2] = s[2];
         // 888 has no alpha, so the result is opaque.
         d[3] = 0xFF;
     }},
    {kFormat8888, kFormat565,
     [](const uint8_t* s, uint8_t* d) {
         const uint32_t word = ReadWord(s);
         // Blue is in bits 0-4, green in 5-10 and red in 11-15, each widened back to 8 bits.
         d[0] = Widen5(word & 31);
         d[1] = Widen6((word >> 5) & 63);
         d[2] = Widen5(word >> 11);
         d[3] = 0xFF;
     }},
    // Luminance and 1555 images become 565 textures unless kept as they are.
    {kFormat565, kFormatLUM8, [](const uint8_t* s, uint8_t* d) { WriteWord(d, Pack565(s[0], s[0], s[0])); }},
    {kFormat565, kFormat1555,
     [](const uint8_t* s, uint8_t* d) {
         const uint32_t word = ReadWord(s);
         const uint32_t green5 = (word >> 5) & 31;
         // Red sits in bits 10-14 and moves up one place. The 5-bit green is widened to 6 bits by
         // repeating its top bit, so 31 becomes 63 and 16 becomes 33. Bit 15 is dropped by the
         // masks.
         WriteWord(d, ((word >> 10) & 31) << 11 | (green5 << 1 | green5 >> 4) << 5 | (word & 31));
     }},
};

// Returns the first entry with this exact pair, or null when the table has none; ConvertPixelsTo
// turns null into false.
const ConversionRule* FindConversionRule(PixelFormat target, PixelFormat source)
{
    for (const ConversionRule& rule : kConversionRules)
        if (rule.target == target && rule.source == source)
            return &rule;
    return nullptr;
}

bool IsPowerOfTwo(uint32_t n)
{
    // n & (n - 1) clears the lowest set bit: 64 & 63 is 0, but 48 & 47 is 32. Zero is excluded
    // explicitly.
    return n != 0 && (n & (n - 1)) == 0;
}
} // namespace

// Always returns true. Format and bytes per pixel are set first because the pitch check needs the
// width in bytes.
bool Image::Create(PixelFormat newFormat, uint32_t newWidth, uint32_t newPitch, uint32_t newHeight)
{
    format = newFormat;
    bytesPerPixel = BytesPerPixel(newFormat);
    // For 8888 at width 10, the minimum is 40 bytes.
    const uint32_t minimumPitch = newWidth * static_cast<uint32_t>(bytesPerPixel);
    if (newPitch < minimumPitch)
    {
        SYS::Report(SYS::Error, kImageReportCode, "Using minimum pitch %d instead of specified pitch %d.",
                    static_cast<int>(minimumPitch), static_cast<int>(newPitch));
        newPitch = minimumPitch;
    }
    width = newWidth;
    pitch = newPitch;
    height = newHeight;
    // Level 0 of a single face only: mips is emptied and pixels is sized to pitch * height.
    Allocate(0, 1);
    return true;
}

bool Image::Create(PixelFormat newFormat, uint32_t newWidth, uint32_t newHeight)
{
    // The pitch here is exactly the width in bytes, so this overload never triggers the pitch
    // report.
    return Create(newFormat, newWidth, newWidth * static_cast<uint32_t>(BytesPerPixel(newFormat)), newHeight);
}

size_t Image::Allocate(size_t count, uint32_t faces)
{
    pixels.resize(static_cast<size_t>(pitch) * height);
    mips.resize(count);
    // perFace is L, the number of levels per face counting level 0. For 2 faces of 3 levels, count
    // is 5 and perFace is 3.
    const size_t perFace = (count + 1) / std::max(faces, 1u);
    uint32_t levelWidth = width;
    uint32_t levelHeight = height;
    for (size_t position = 1; position <= count; ++position)
    {
        // Positions that are a multiple of L start a new face at full size; all others halve the
        // previous level, never below 1. With L = 3, positions 1 and 2 are half and quarter size,
        // 3 is face 1 at full size, and 4 and 5 halve again.
        if (perFace != 0 && position % perFace == 0)
        {
            levelWidth = width;
            levelHeight = height;
        }
        else
        {
            levelWidth = std::max(levelWidth / 2, 1u);
            levelHeight = std::max(levelHeight / 2, 1u);
        }
        Image& entry = mips[position - 1];
        entry.format = format;
        entry.bytesPerPixel = bytesPerPixel;
        entry.width = levelWidth;
        entry.height = levelHeight;
        // Mip entries are packed tightly, whatever pitch level 0 has.
        entry.pitch = levelWidth * static_cast<uint32_t>(bytesPerPixel);
        entry.pixels.assign(static_cast<size_t>(entry.pitch) * levelHeight, 0);
    }
    return count;
}

void Image::Clear()
{
    // Swapping with empty containers releases their memory, which clear alone need not do.
    Reset();
    format = kFormat8888;
    cube = false;
}

void Image::Reset()
{
    SYS::ByteVector().swap(pixels);
    std::vector<Image>().swap(mips);
    bytesPerPixel = 0;
    width = 0;
    pitch = 0;
    height = 0;
}

bool Image::PixelOffset(uint32_t x, uint32_t y, size_t& offset) const
{
    if (x >= width || y >= height)
        return false;
    // Computed as y * pitch plus x * bytes per pixel, in size_t, so large images do not wrap in 32
    // bits.
    offset = static_cast<size_t>(y) * pitch + static_cast<size_t>(x) * static_cast<uint32_t>(bytesPerPixel);
    // Also false when pixels is shorter than pitch * height, so reads never pass its end.
    return offset + static_cast<uint32_t>(bytesPerPixel) <= pixels.size();
}

uint32_t Image::GetPixel(uint32_t x, uint32_t y) const
{
    size_t offset = 0;
    if (!PixelOffset(x, y, offset))
        return 0;
    const uint8_t* pixel = pixels.data() + offset;
    switch (format)
    {
    case kFormat888:
        return static_cast<uint32_t>(pixel[0]) << 16 | static_cast<uint32_t>(pixel[1]) << 8 | pixel[2];
    case kFormat8888:
        return static_cast<uint32_t>(pixel[0]) | static_cast<uint32_t>(pixel[1]) << 8 |
               static_cast<uint32_t>(pixel[2]) << 16 | static_cast<uint32_t>(pixel[3]) << 24;
    case kFormatLUM8:
        return pixel[0];
    default:
        // Formats without a case here, such as 565, read as opaque black in ARGB whatever their
        // bytes hold.
        return 0xFF000000;
    }
}

bool Image::SetPixel(uint32_t x, uint32_t y, uint32_t argb)
{
    size_t offset = 0;
    if ((format != kFormat8888 && format != kFormat565) || !PixelOffset(x, y, offset))
        return false;
    uint8_t* pixel = pixels.data() + offset;
    if (format == kFormat565)
    {
        // In ARGB, red is bits 16-23 and blue is bits 0-7; alpha is dropped.
        WriteWord(pixel, Pack565((argb >> 16) & 255, (argb >> 8) & 255, argb & 255));
        return true;
    }
    // Stored low byte first, so memory holds blue, green, red, alpha.
    for (int byte = 0; byte < 4; ++byte)
        pixel[byte] = static_cast<uint8_t>(argb >> (8 * byte));
    return true;
}

bool Image::HasTranslucentPixels() const
{
    // Images narrower or shorter than 3 pixels have no inner pixels.
    if (format != kFormat8888 || width < 3 || height < 3)
        return false;
    for (uint32_t y = 1; y + 1 < height; ++y)
    {
        const uint8_t* row = pixels.data() + static_cast<size_t>(y) * pitch;
        // Alpha is the fourth byte of each 4-byte pixel.
        for (uint32_t x = 1; x + 1 < width; ++x)
            if (row[x * 4 + 3] < 255)
                return true;
    }
    return false;
}

bool Image::CopyPixelsTo(uint8_t* destination, uint32_t destinationPitch) const
{
    // With equal pitches, or any compressed format, the whole buffer is copied in one piece; the
    // destination must hold pixels.size() bytes.
    if (destinationPitch == pitch || IsCompressed(format))
    {
        std::copy(pixels.begin(), pixels.end(), destination);
        return true;
    }
    // Otherwise the copy goes row by row, each row the shorter of the two pitches. Source bytes
    // past the destination pitch are not copied, and destination bytes past the source pitch are
    // left as they are.
    const uint32_t rowBytes = std::min(pitch, destinationPitch);
    for (uint32_t y = 0; y < height; ++y)
        std::memcpy(destination + static_cast<size_t>(y) * destinationPitch,
                    pixels.data() + static_cast<size_t>(y) * pitch, rowBytes);
    return true;
}

bool Image::ConvertPixelsTo(PixelFormat target, uint8_t* destination, uint32_t destinationPitch) const
{
    // A compressed target is not converted; the bytes are copied as they stand.
    if (target == format || IsCompressed(target))
        return CopyPixelsTo(destination, destinationPitch);
    const ConversionRule* rule = FindConversionRule(target, format);
    if (!rule)
        return false;
    // The two steps can differ: 888 to 8888 reads 3 bytes per pixel and writes 4.
    const uint32_t sourceStep = static_cast<uint32_t>(bytesPerPixel);
    const uint32_t destinationStep = static_cast<uint32_t>(BytesPerPixel(target));
    for (uint32_t y = 0; y < height; ++y)
    {
        const uint8_t* source = pixels.data() + static_cast<size_t>(y) * pitch;
        uint8_t* row = destination + static_cast<size_t>(y) * destinationPitch;
        for (uint32_t x = 0; x < width; ++x)
            rule->convert(source + x * sourceStep, row + x * destinationStep);
    }
    return true;
}

std::unique_ptr<Image> Image::Resize(uint32_t newWidth, uint32_t newHeight) const
{
    // Null covers an unchanged size, formats other than 565, 888 and 8888, and zero sizes, which
    // the filters would divide by.
    if (newWidth == width && newHeight == height)
        return nullptr;
    if (format != kFormat565 && format != kFormat888 && format != kFormat8888)
        return nullptr;
    if (width == 0 || height == 0 || newWidth == 0 || newHeight == 0)
        return nullptr;
    const bool sourcePowerOfTwo = IsPowerOfTwo(width) && IsPowerOfTwo(height);
    const bool targetPowerOfTwo = IsPowerOfTwo(newWidth) && IsPowerOfTwo(newHeight);
    // Both can hold only for an unchanged size, which has already returned. A mixed change, such
    // as wider but shorter, is neither and gives null.
    const bool shrinks = newWidth <= width && newHeight <= height;
    const bool grows = newWidth >= width && newHeight >= height;

    auto result = std::make_unique<Image>();
    // The result is built before the filter is chosen and is discarded on refusal. For example,
    // 256 x 256 to 64 x 64 is box filtered with 4 x 4 blocks, and 100 x 60 to 200 x 120 is
    // bilinear. Both 256 x 256 to 512 x 512 and 100 x 60 to 50 x 30 give null.
    result->Create(format, newWidth, newHeight);
    // A power-of-two image is only ever reduced to powers of two.
    if (sourcePowerOfTwo && targetPowerOfTwo && shrinks)
        BoxFilter(*this, *result);
    else if (!sourcePowerOfTwo && grows && format != kFormat565)
        BilinearResample(*this, *result);
    else
        return nullptr;
    return result;
}

std::unique_ptr<Image> Image::CreateCheckerboard(uint32_t a, uint32_t b)
{
    auto image = std::make_unique<Image>();
    // A pitch of 32 is the 8-pixel width at 4 bytes each.
    image->Create(kFormat8888, 8, 32, 8);
    for (uint32_t i = 0; i < 8; ++i)
        for (uint32_t j = 0; j < 8; ++j)
            image->SetPixel(j, i, ((i ^ j) & 4) ? b : a);
    return image;
}

bool Image::LoadFromFile(const std::string& path)
{
    // The image is cleared first, so every refusal below leaves it empty.
    Clear();
    if (!SYS::CurrentFileSystem)
        return ReportImageRefusal(path, "no file system to read it from");
    // The file object is owned here and destroyed on every return.
    const std::unique_ptr<SYS_File> file(SYS_FileSystem::OpenFile(*SYS::CurrentFileSystem, path, SYS_File::kRead));
    if (!file)
        return ReportImageRefusal(path, "the file cannot be opened");
    SYS::ByteVector bytes(file->GetSize());
    // An empty file skips the read and reaches DecodeImage, which refuses size 0. A short read is
    // refused here.
    if (!bytes.empty() && file->Read(bytes.data(), static_cast<uint32_t>(bytes.size())) != bytes.size())
        return ReportImageRefusal(path, "the file cannot be read");
    return LoadFromMemory(bytes.data(), bytes.size(), path);
}

bool Image::LoadFromMemory(const uint8_t* bytes, size_t size, const std::string& name)
{
    Clear();
    // A refused decode is followed by Clear, so the image is never left partly filled.
    if (DecodeImage(bytes, size, name, *this))
        return true;
    Clear();
    return false;
}

bool Image::SavePNG(const std::string& path) const
{
    // Formats other than 565 go straight to WritePNG. A 565 image is first widened into a
    // temporary 8888 copy of level 0.
    if (format != kFormat565)
        return WritePNG(path, *this);
    Image wide;
    wide.Create(kFormat8888, width, height);
    ConvertPixelsTo(kFormat8888, wide.pixels.data(), wide.pitch);
    return WritePNG(path, wide);
}
} // namespace DPY

/*
 * Parses cursor and animated-cursor files from a memory buffer into CursorImage and
 * CursorAnimation values, checking each offset, length and count against the given bytes before
 * reading them. ReadCursor reads the directory header and takes only the first entry's picture. A
 * picture that starts with the PNG signature goes to the PNG decoder and any other to the bitmap
 * decoder, and then the hot spot is placed. ReadAnimatedCursor walks the RIFF chunks, collects the
 * step tables and hands each embedded frame back to ReadCursor, then checks frames, sequence and
 * rates against the announced counts. Every rejection goes through Refuse, which reports the
 * reason with the file's name.
 */
#include "input/CursorFile.h"

#include "core/SYS/Report.h"
#include "display/Image.h"
#include "display/PngCodec.h"

#include <cstring>

namespace IPT
{
namespace
{
constexpr uint16_t kCursorType = 2;
constexpr uint16_t kIconType = 1;
// The directory header is 6 bytes (reserved field, type, count) and each entry 16; ReadCursor
// reads an entry's hot spot at 4 and 6, its byte length at 8 and its offset at 12.
constexpr size_t kDirectoryHeader = 6;
constexpr size_t kDirectoryEntry = 16;
constexpr size_t kBitmapHeader = 40;
constexpr uint32_t kBiRgb = 0;
constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// The "anih" chunk must hold at least this many bytes; the frame count is read at 4, the step
// count at 8 and the default rate at 28.
constexpr size_t kAniHeader = 36;
// A bound on frames and steps far beyond any real animation.
constexpr uint32_t kMaxSteps = 4096;

uint16_t Read16(const uint8_t* p)
{
    // Little-endian: the first byte is the low one, so bytes 0x34 0x12 read as 0x1234.
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t Read32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

bool Refuse(const std::string& name, const char* why)
{
    // Returns SYS::Fail's result, so callers can return Refuse(...) directly.
    return SYS::Fail(SYS::Error, 0, "Cursor \"%s\": %s", name.c_str(), why);
}

// Rows of a bitmap are padded to four bytes.
size_t RowBytes(uint32_t width, uint32_t bits)
{
    // Rounds the row's bits up to whole 32-bit words: 5 one-bit pixels take 4 bytes, and 32 pixels
    // of 24 bits take 96.
    return ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
}

bool DecodePngPicture(const uint8_t* bytes, size_t size, const std::string& name, CursorImage& image)
{
    DPY::Image png;
    if (!DPY::DecodePng(bytes, size, name, png))
        return Refuse(name, "the PNG picture cannot be decoded");
    // Only pictures of 1 to kMaxCursorSize pixels each way are kept, the same limit the bitmap
    // path applies.
    if (png.width == 0 || png.height == 0 || png.width > kMaxCursorSize || png.height > kMaxCursorSize)
        return Refuse(name, "the picture is larger than 256x256");
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.pixels.resize(static_cast<size_t>(png.width) * png.height);
    for (uint32_t y = 0; y < png.height; ++y)
        for (uint32_t x = 0; x < png.width; ++x)
            image.pixels[static_cast<size_t>(y) * png.width + x] = png.GetPixel(x, y);
    return true;
}

// A device-independent bitmap of twice the picture's height: the colours, then
// the AND mask that makes pixels transparent.
bool DecodeBitmapPicture(const uint8_t* bytes, size_t size, const std::string& name, CursorImage& image)
{
    // Both the buffer and the declared header size must cover the 40 bytes whose fields are read
    // below; a longer header is allowed and skipped.
    if (size < kBitmapHeader || Read32(bytes) < kBitmapHeader)
        return Refuse(name, "the bitmap header is cut short");
    const uint32_t headerSize = Read32(bytes);
    const int32_t width = static_cast<int32_t>(Read32(bytes + 4));
    // This height counts the colour rows and the mask rows together.
    const int32_t doubledHeight = static_cast<int32_t>(Read32(bytes + 8));
    const uint16_t bits = Read16(bytes + 14);
    const uint32_t compression = Read32(bytes + 16);
    uint32_t colours = Read32(bytes + 32);
    // An odd or non-positive doubled height cannot split into colour and mask halves; a doubled
    // height of 64 gives a 32-row picture.
    if (width <= 0 || width > kMaxCursorSize || doubledHeight <= 0 || doubledHeight % 2 != 0 ||
        doubledHeight / 2 > kMaxCursorSize)
        return Refuse(name, "the picture size is not between 1 and 256");
    if (compression != kBiRgb || (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32))
        return Refuse(name, "the bitmap format is not supported");
    // A palette count of zero means the full palette for the depth: 16 entries at 4 bits, 256 at
    // 8.
    if (bits <= 8 && colours == 0)
        colours = 1u << bits;
    // Deeper pictures carry their colours in the pixels, so any palette count in the header is
    // ignored.
    if (bits > 8)
        colours = 0;
    // Bounds the palette to what an index of at most 8 bits can name.
    if (colours > 256)
        return Refuse(name, "the palette is too large");
    const uint32_t height = static_cast<uint32_t>(doubledHeight / 2);
    const size_t colourRow = RowBytes(static_cast<uint32_t>(width), bits);
    const size_t maskRow = RowBytes(static_cast<uint32_t>(width), 1);
    // Checked before the palette offset is formed from the header size.
    if (headerSize > size)
        return Refuse(name, "the bitmap header is larger than its picture");
    const size_t paletteEnd = headerSize + static_cast<size_t>(colours) * 4;
    // For a 32x32 picture of 4 bits with a 40-byte header, the palette ends at 40 + 64 = 104, the
    // colour rows at 104 + 16 * 32 = 616, and a mask of 4-byte rows at 616 + 128 = 744.
    const size_t colourEnd = paletteEnd + colourRow * height;
    // 32-bit pictures may leave the mask out: their alpha says it all.
    const bool hasMask = colourEnd + maskRow * height <= size;
    // Only 32-bit pictures may stop after their colour rows.
    if (colourEnd > size || (bits != 32 && !hasMask))
        return Refuse(name, "the pixels run past the picture's data");
    const uint8_t* palette = bytes + headerSize;
    image.width = width;
    image.height = static_cast<int>(height);
    image.pixels.assign(static_cast<size_t>(width) * height, 0);
    bool anyAlpha = false;
    for (uint32_t row = 0; row < height; ++row)
    {
        // Bitmaps store the bottom row first.
        const uint8_t* colour = bytes + paletteEnd + colourRow * (height - 1 - row);
        // The mask rows are bottom-up too; this pointer is only read while hasMask holds.
        const uint8_t* mask = bytes + colourEnd + maskRow * (height - 1 - row);
        for (int32_t x = 0; x < width; ++x)
        {
            uint32_t argb = 0;
            if (bits == 32)
            {
                // The four stored bytes read as one little-endian word give the pixel with alpha
                // in the top byte.
                argb = Read32(colour + 4 * x);
                // Remembers whether any pixel carries alpha, which decides the pass after this
                // loop.
                anyAlpha = anyAlpha || (argb >> 24) != 0;
            }
            else if (bits == 24)
                argb = 0xFF000000u | colour[3 * x] | (colour[3 * x + 1] << 8) | (colour[3 * x + 2] << 16);
            else
            {
                const uint32_t bitOffset = static_cast<uint32_t>(x) * bits;
                // Pixels are packed from the high bits down: at 4 bits, x = 2 is the high nibble
                // of byte 1 and x = 3 its low nibble.
                const uint32_t index = (colour[bitOffset / 8] >> (8 - bits - bitOffset % 8)) & ((1u << bits) - 1);
                // A palette shorter than the depth allows leaves indexes without an entry, such as
                // index 5 with 2 entries at 4 bits.
                if (index >= colours)
                    return Refuse(name, "a pixel names a colour past the palette");
                // The entry's fourth byte is dropped and replaced by full alpha.
                argb = 0xFF000000u | (Read32(palette + 4 * index) & 0xFFFFFFu);
            }
            // A set mask bit, read from the high bit down, marks a transparent pixel; without a
            // mask no pixel is.
            const bool transparent = hasMask && (mask[x / 8] >> (7 - x % 8)) & 1;
            // 32-bit pixels keep their stored alpha on this pass.
            if (transparent && bits != 32)
                argb = 0;
            image.pixels[static_cast<size_t>(row) * width + x] = argb;
        }
    }
    // A 32-bit picture without any alpha takes its transparency from the mask.
    if (bits == 32 && !anyAlpha)
        for (uint32_t row = 0; row < height; ++row)
        {
            const uint8_t* mask = bytes + colourEnd + maskRow * (height - 1 - row);
            for (int32_t x = 0; x < width; ++x)
            {
                uint32_t& pixel = image.pixels[static_cast<size_t>(row) * width + x];
                // Without a mask every pixel of this pass becomes opaque.
                const bool transparent = hasMask && (mask[x / 8] >> (7 - x % 8)) & 1;
                pixel = transparent ? 0 : pixel | 0xFF000000u;
            }
        }
    return true;
}
} // namespace

bool ReadCursor(const uint8_t* bytes, size_t size, const std::string& name, CursorImage& image)
{
    // The image is reset first, so nothing from an earlier read survives in it.
    image = CursorImage();
    // The header and one directory entry take 22 bytes.
    if (!bytes || size < kDirectoryHeader + kDirectoryEntry)
        return Refuse(name, "the file is too short");
    const uint16_t type = Read16(bytes + 2);
    const uint16_t count = Read16(bytes + 4);
    // The first field must be zero and the type must name a cursor or an icon file.
    if (Read16(bytes) != 0 || (type != kCursorType && type != kIconType))
        return Refuse(name, "not a cursor file");
    // Every announced entry must fit: 3 entries need 6 + 48 = 54 bytes.
    if (count == 0 || kDirectoryHeader + static_cast<size_t>(count) * kDirectoryEntry > size)
        return Refuse(name, "the picture directory runs past the file");
    // Only the first entry is read; the others are checked to fit but otherwise ignored.
    const uint8_t* entry = bytes + kDirectoryHeader;
    const uint32_t length = Read32(entry + 8);
    const uint32_t offset = Read32(entry + 12);
    // The offset is checked first so size - offset cannot wrap; an empty picture is refused.
    if (offset > size || length > size - offset || length == 0)
        return Refuse(name, "the picture runs past the file");
    const uint8_t* picture = bytes + offset;
    // The signature is compared only when the picture is at least as long as it.
    const bool png = length >= sizeof(kPngSignature) && std::memcmp(picture, kPngSignature, sizeof(kPngSignature)) == 0;
    if (!(png ? DecodePngPicture(picture, length, name, image) : DecodeBitmapPicture(picture, length, name, image)))
        return false;
    // Icons have no hot spot: their centre is the natural one.
    image.hotX = type == kCursorType ? Read16(entry + 4) : image.width / 2;
    image.hotY = type == kCursorType ? Read16(entry + 6) : image.height / 2;
    // The hot spot comes from unsigned 16-bit fields or from halves of the size, so only the upper
    // bound needs a check.
    if (image.hotX >= image.width || image.hotY >= image.height)
        return Refuse(name, "the hot spot lies outside the picture");
    return true;
}

bool ReadAnimatedCursor(const uint8_t* bytes, size_t size, const std::string& name, CursorAnimation& animation)
{
    animation = CursorAnimation();
    // These 12 bytes hold the RIFF tag, its size and the form type.
    if (!bytes || size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "ACON", 4) != 0)
        return Refuse(name, "not a RIFF \"ACON\" file");
    // The RIFF size counts from byte 8; a size past the buffer is clamped, so a declared 1000 in a
    // 900-byte buffer reads up to byte 900.
    const size_t end = std::min(size, static_cast<size_t>(Read32(bytes + 4)) + 8);
    uint32_t frameCount = 0, stepCount = 0, defaultRate = 0;
    bool header = false;
    // Each pass needs a whole 8-byte chunk header: tag, then length.
    for (size_t at = 12; at + 8 <= end;)
    {
        const uint8_t* chunk = bytes + at;
        const uint32_t length = Read32(chunk + 4);
        // at + 8 <= end holds here, so the subtraction cannot wrap.
        if (length > end - at - 8)
            return Refuse(name, "a chunk runs past the file");
        const uint8_t* data = chunk + 8;
        if (std::memcmp(chunk, "anih", 4) == 0)
        {
            if (length < kAniHeader)
                return Refuse(name, "the \"anih\" header is cut short");
            frameCount = Read32(data + 4);
            stepCount = Read32(data + 8);
            defaultRate = Read32(data + 28);
            // Zero counts and counts above kMaxSteps are refused before any table is sized by
            // them.
            if (frameCount == 0 || stepCount == 0 || frameCount > kMaxSteps || stepCount > kMaxSteps)
                return Refuse(name, "the frame or step count is out of range");
            header = true;
        }
        else if (std::memcmp(chunk, "rate", 4) == 0 || std::memcmp(chunk, "seq ", 4) == 0)
        {
            // A step table needs the header's step count, so one that comes before "anih" is
            // refused; entries past the step count are ignored.
            if (!header || length < static_cast<size_t>(stepCount) * 4)
                return Refuse(name, "a step table is shorter than the step count");
            // The two tags differ in their first byte.
            std::vector<uint32_t>& table = chunk[0] == 'r' ? animation.rates : animation.sequence;
            // A repeated table replaces the earlier one.
            table.clear();
            for (uint32_t step = 0; step < stepCount; ++step)
                table.push_back(Read32(data + 4 * step));
        }
        else if (std::memcmp(chunk, "LIST", 4) == 0 && length >= 4 && std::memcmp(data, "fram", 4) == 0)
        {
            // After its 4-byte list type, the list holds sub-chunks with the same 8-byte headers.
            for (size_t inner = 4; inner + 8 <= length;)
            {
                const uint32_t iconLength = Read32(data + inner + 4);
                if (iconLength > length - inner - 8)
                    return Refuse(name, "a frame runs past its list");
                if (std::memcmp(data + inner, "icon", 4) == 0)
                {
                    // Bounds the frames even before the header's count is known.
                    if (animation.frames.size() >= kMaxSteps)
                        return Refuse(name, "too many frames");
                    CursorImage frame;
                    // Each "icon" holds a whole cursor file; its failure has already gone through
                    // Refuse.
                    if (!ReadCursor(data + inner + 8, iconLength, name, frame))
                        return false;
                    animation.frames.push_back(std::move(frame));
                }
                // An odd-length chunk is followed by one pad byte: a 101-byte frame advances 8 +
                // 101 + 1 = 110.
                inner += 8 + iconLength + (iconLength & 1);
            }
        }
        // Chunks of any other kind are skipped by the same rule.
        at += 8 + static_cast<size_t>(length) + (length & 1);
    }
    if (!header)
        return Refuse(name, "the \"anih\" header is missing");
    // The list must hold exactly the number of frames the header announced.
    if (animation.frames.size() != frameCount)
        return Refuse(name, "the frame list does not hold the announced frames");
    // Without a sequence the frames show in order, one per step.
    if (animation.sequence.empty())
    {
        if (stepCount != frameCount)
            return Refuse(name, "steps without a sequence must match the frames");
        // With 3 frames this gives the sequence 0, 1, 2.
        for (uint32_t step = 0; step < stepCount; ++step)
            animation.sequence.push_back(step);
    }
    // A sequence read from "seq " may name any number, so each entry is checked.
    for (uint32_t frame : animation.sequence)
        if (frame >= frameCount)
            return Refuse(name, "the sequence names a frame that does not exist");
    // Missing rates take the header's default for every step.
    if (animation.rates.empty())
        animation.rates.assign(stepCount, defaultRate);
    return true;
}
} // namespace IPT

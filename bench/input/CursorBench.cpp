// Decoding a 32x32 cursor of the sample game's kind (32-bit bitmap with its AND
// mask): our reader against DevIL's cursor loader, to RGBA pixels both.
#include "input/CursorFile.h"
#include "support/LittleEndian.h"

#include <IL/il.h>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;
using ZephTest::Put16;
using ZephTest::Put32;

// The file is built on the first call and kept in a function-local static, so both benchmarks
// decode the very same bytes.
const Bytes& CursorFile()
{
    static const Bytes file = []
    {
        constexpr uint32_t kSize = 32;
        Bytes bitmap;
        // Bitmap header: size 40, width 32, and height 64, because the height counts the colour
        // rows plus the AND-mask rows. Then 1 plane, 32 bits per pixel, and six zero fields.
        Put32(bitmap, 40);
        Put32(bitmap, kSize);
        Put32(bitmap, kSize * 2);
        Put16(bitmap, 1);
        Put16(bitmap, 32);
        for (int i = 0; i < 6; ++i)
            Put32(bitmap, 0);
        // Pixels with x + y < 32 are opaque, with x*8 and y*8 in two colour bytes; x=3, y=4 gives
        // 0xFF180020. The rest are zero.
        for (uint32_t y = 0; y < kSize; ++y)
            for (uint32_t x = 0; x < kSize; ++x)
                Put32(bitmap, x + y < kSize ? 0xFF000000u | (x * 8) << 16 | (y * 8) : 0u);
        // There is one 32-bit mask word per row. y=0 shifts by 0 (all ones), y=1 by 31 (just 1),
        // and y=31 by 1 (0x7FFFFFFF). The % 32 keeps y=0 from shifting by 32.
        for (uint32_t y = 0; y < kSize; ++y)
            Put32(bitmap, 0xFFFFFFFFu >> (kSize - y) % 32);
        Bytes out;
        // Directory header: reserved 0, type 2, one entry. The entry follows: 32x32, no palette,
        // reserved, hotspot (0, 0), the bitmap's byte size, and offset 22 (6 header bytes + 16
        // entry bytes).
        Put16(out, 0);
        Put16(out, 2);
        Put16(out, 1);
        out.insert(out.end(), {kSize, kSize, 0, 0});
        Put16(out, 0);
        Put16(out, 0);
        Put32(out, static_cast<uint32_t>(bitmap.size()));
        Put32(out, 22);
        out.insert(out.end(), bitmap.begin(), bitmap.end());
        return out;
    }();
    return file;
}

void DecodeCursor32_ours(benchmark::State& state)
{
    const Bytes& file = CursorFile();
    for (auto _ : state)
    {
        IPT::CursorImage image;
        const bool read = IPT::ReadCursor(file.data(), file.size(), "bench", image);
        benchmark::DoNotOptimize(read);
        benchmark::DoNotOptimize(image.pixels.data());
    }
}
BENCHMARK(DecodeCursor32_ours)->Name("DecodeCursor32/ours");

void DecodeCursor32_reference(benchmark::State& state)
{
    const Bytes& file = CursorFile();
    // One image name is generated and bound once, and every timed load reuses it.
    ilInit();
    const ILuint name = ilGenImage();
    ilBindImage(name);
    for (auto _ : state)
    {
        const ILboolean read =
            ilLoadL(IL_ICO, file.data(), static_cast<ILuint>(file.size())) && ilConvertImage(IL_BGRA, IL_UNSIGNED_BYTE);
        benchmark::DoNotOptimize(read);
        benchmark::DoNotOptimize(ilGetData());
    }
    // The load is checked once more after timing, so a cursor DevIL rejects is reported instead of
    // its failed loads being timed as if they worked.
    if (!ilLoadL(IL_ICO, file.data(), static_cast<ILuint>(file.size())))
        state.SkipWithError("DevIL refused the cursor");
    ilDeleteImage(name);
}
BENCHMARK(DecodeCursor32_reference)->Name("DecodeCursor32/reference");
} // namespace

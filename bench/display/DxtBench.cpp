// Decoding a 1024x1024 DXT1, DXT3 and DXT5 texture to 32-bit pixels: ours into a new 8888
// image, libsquish into a buffer kept across runs. The blocks are libsquish's own compression of
// one picture; before timing, both decodings must give the same pixels.
#include "display/DxtDecoder.h"
#include "display/Image.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <squish.h>
#include <vector>

namespace
{
constexpr int kSide = 1024;

const DPY::PixelFormat kFormats[3] = {DPY::kFormatDXT1, DPY::kFormatDXT3, DPY::kFormatDXT5};
const int kSquishFlags[3] = {squish::kDxt1, squish::kDxt3, squish::kDxt5};

// Smooth gradients with a ripple of alpha and some hashed detail, as RGBA bytes.
std::vector<uint8_t> Picture()
{
    std::vector<uint8_t> rgba(size_t(kSide) * kSide * 4);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
        {
            uint8_t* p = &rgba[(size_t(y) * kSide + x) * 4];
            const uint32_t hash = (uint32_t(x) * 73856093u) ^ (uint32_t(y) * 19349663u);
            p[0] = uint8_t(x / 4 + (hash & 15));
            p[1] = uint8_t(y / 4);
            p[2] = uint8_t((x + y) / 8 + (hash >> 8 & 7));
            p[3] = uint8_t(128 + (x % 64) * 2);
        }
    return rgba;
}

// The picture compressed in the format of the argument, as an image of blocks.
DPY::Image Compressed(int which)
{
    const std::vector<uint8_t> rgba = Picture();
    const int flags = kSquishFlags[which] | squish::kColourRangeFit;
    std::vector<uint8_t> blocks(size_t(squish::GetStorageRequirements(kSide, kSide, flags)));
    squish::CompressImage(rgba.data(), kSide, kSide, blocks.data(), flags);
    DPY::Image image;
    image.format = kFormats[which];
    image.width = kSide;
    image.height = kSide;
    image.pixels.assign(blocks.begin(), blocks.end());
    return image;
}

// Ours holds B, G, R, A; libsquish R, G, B, A.
bool SamePixels(const DPY::Image& ours, const std::vector<uint8_t>& rgba)
{
    if (ours.format != DPY::kFormat8888 || ours.width != uint32_t(kSide) || ours.height != uint32_t(kSide))
        return false;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
        {
            const uint8_t* a = &ours.pixels[size_t(y) * ours.pitch + size_t(x) * 4];
            const uint8_t* b = &rgba[(size_t(y) * kSide + x) * 4];
            if (a[0] != b[2] || a[1] != b[1] || a[2] != b[0] || a[3] != b[3])
                return false;
        }
    return true;
}

void Dxt_ours(benchmark::State& state)
{
    const int which = int(state.range(0));
    const DPY::Image source = Compressed(which);
    {
        DPY::Image decoded;
        std::vector<uint8_t> reference(size_t(kSide) * kSide * 4);
        squish::DecompressImage(reference.data(), kSide, kSide, source.pixels.data(), kSquishFlags[which]);
        if (!DPY::DecompressDxt(source, decoded) || !SamePixels(decoded, reference))
            state.SkipWithError("our pixels differ from libsquish's");
    }
    for (auto _ : state)
    {
        DPY::Image decoded;
        DPY::DecompressDxt(source, decoded);
        benchmark::DoNotOptimize(decoded.pixels.data());
    }
}

void Dxt_reference(benchmark::State& state)
{
    const int which = int(state.range(0));
    const DPY::Image source = Compressed(which);
    std::vector<uint8_t> rgba(size_t(kSide) * kSide * 4);
    for (auto _ : state)
    {
        squish::DecompressImage(rgba.data(), kSide, kSide, source.pixels.data(), kSquishFlags[which]);
        benchmark::DoNotOptimize(rgba.data());
    }
}
} // namespace

// Argument 0, 1, 2: DXT1, DXT3, DXT5.
BENCHMARK(Dxt_ours)->Name("DxtDecode1024/ours")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(Dxt_reference)->Name("DxtDecode1024/reference")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

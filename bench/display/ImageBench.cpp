/*
 * Compares DPY::Image with stb on two jobs: decoding a 512x512 RGBA PNG that libpng encodes in
 * memory before timing, and reducing a 256x256 picture to 64x64 with a box filter. Both sides of
 * each pair get the same input bytes, and both decoders make and free their result on every pass.
 */
#include "display/Image.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <png.h>
#include <stb_image.h>
#include <stb_image_resize.h>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

// A texture-like RGBA picture: smooth gradients with a little noise, so that the
// PNG compresses as real textures do.
Bytes TexturePixels(uint32_t size)
{
    Bytes rgba(size * size * 4);
    // A fixed seed makes every call return the same bytes. Each step is a linear congruential
    // update; noise >> 29 adds 0 to 7 to red and noise >> 30 adds 0 to 3 to green.
    uint32_t noise = 12345;
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x)
        {
            noise = noise * 1664525u + 1013904223u;
            uint8_t* pixel = &rgba[(y * size + x) * 4];
            pixel[0] = static_cast<uint8_t>(x + (noise >> 29));
            pixel[1] = static_cast<uint8_t>(y + (noise >> 30));
            pixel[2] = static_cast<uint8_t>((x ^ y) & 0xF0);
            // Red and green wrap every 256 pixels through the byte cast, while alpha at size 512
            // reaches at most 128 + 1022 / 8 = 255 without wrapping.
            pixel[3] = static_cast<uint8_t>(128 + (x + y) / 8);
        }
    return rgba;
}

const Bytes& TexturePng()
{
    static const Bytes encoded = [] {
        constexpr uint32_t kSize = 512;
        const Bytes rgba = TexturePixels(kSize);
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = kSize;
        image.height = kSize;
        image.format = PNG_FORMAT_RGBA;
        png_alloc_size_t size = 0;
        // With a null buffer libpng only reports the needed size; the second call writes into a
        // buffer of that size, and the resize keeps just what it reports written.
        png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr);
        Bytes bytes(size);
        png_image_write_to_memory(&image, bytes.data(), &size, 0, rgba.data(), 0, nullptr);
        bytes.resize(size);
        return bytes;
    }();
    return encoded;
}

void DecodePng512_ours(benchmark::State& state)
{
    const Bytes& png = TexturePng();
    for (auto _ : state)
    {
        DPY::Image image;
        image.LoadFromMemory(png.data(), png.size(), "bench");
        benchmark::DoNotOptimize(image.pixels.data());
    }
}
BENCHMARK(DecodePng512_ours)->Name("DecodePng512/ours")->Unit(benchmark::kMillisecond);

void DecodePng512_reference(benchmark::State& state)
{
    const Bytes& png = TexturePng();
    for (auto _ : state)
    {
        int width = 0, height = 0, channels = 0;
        // The final 4 forces four channels whatever the file holds.
        stbi_uc* pixels = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &width, &height, &channels, 4);
        benchmark::DoNotOptimize(pixels);
        stbi_image_free(pixels);
    }
}
BENCHMARK(DecodePng512_reference)->Name("DecodePng512/reference")->Unit(benchmark::kMillisecond);

// The mip reduction of a 256x256 8888 texture to 64x64: 4x4 boxes, colours weighted by alpha.
void BoxFilter256To64_ours(benchmark::State& state)
{
    DPY::Image image;
    image.Create(DPY::kFormat8888, 256, 256);
    const Bytes rgba = TexturePixels(256);
    std::copy(rgba.begin(), rgba.end(), image.pixels.begin());
    for (auto _ : state)
        benchmark::DoNotOptimize(image.Resize(64, 64));
}
BENCHMARK(BoxFilter256To64_ours)->Name("BoxFilter256To64/ours")->Unit(benchmark::kMicrosecond);

void BoxFilter256To64_reference(benchmark::State& state)
{
    const Bytes rgba = TexturePixels(256);
    for (auto _ : state)
    {
        Bytes result(64 * 64 * 4);
        // Row strides of 0 mean packed rows. Naming channel 3 as alpha with flags 0 makes stb
        // weight colours by alpha, and the box filter with clamped edges averages each 4x4 block.
        stbir_resize_uint8_generic(rgba.data(), 256, 256, 0, result.data(), 64, 64, 0, 4, 3, 0, STBIR_EDGE_CLAMP,
                                   STBIR_FILTER_BOX, STBIR_COLORSPACE_LINEAR, nullptr);
        benchmark::DoNotOptimize(result.data());
    }
}
BENCHMARK(BoxFilter256To64_reference)->Name("BoxFilter256To64/reference")->Unit(benchmark::kMicrosecond);
} // namespace

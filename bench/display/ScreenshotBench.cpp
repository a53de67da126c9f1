// A 1024x768 screenshot to a PNG file: through the display (the render target read
// back into system memory, its rows made opaque RGBA and encoded by libpng, the file
// replaced through the file system) and through glReadPixels with libpng's own writer
// at its defaults in a context of its own. Both read a framebuffer cleared to the same
// two colours and replace the file whole (written beside, synced, renamed over); the
// two files must decode to the same pixels.
#include "core/SYS/DiskFileSystem.h"
#include "display/Api.h"
#include "display/RenderTarget.h"
#include "display/Screen.h"
#include "display/Startup.h"
#include "display/Surface.h"
#include "support/GLReference.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <epoxy/gl.h>
#include <filesystem>
#include <png.h>
#include <unistd.h>
#include <vector>

namespace
{
constexpr int kWidth = 1024;
constexpr int kHeight = 768;
// The left half and the rest, as bytes red, green, blue.
constexpr unsigned char kLeft[3] = {0xC0, 0x60, 0x30};
constexpr unsigned char kRight[3] = {0x30, 0x60, 0xC0};

std::string ShotPath(const char* name)
{
    return (std::filesystem::temp_directory_path() / name).string();
}

uint32_t Argb(const unsigned char rgb[3])
{
    return 0xFF000000u | uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2];
}

// The file's pixels as RGBA bytes, empty when it cannot be read.
std::vector<unsigned char> DecodedPixels(const std::string& path)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    std::vector<unsigned char> pixels;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return pixels;
    image.format = PNG_FORMAT_RGBA;
    pixels.resize(PNG_IMAGE_SIZE(image));
    if (image.width != kWidth || image.height != kHeight ||
        !png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
        pixels.clear();
    png_image_free(&image);
    return pixels;
}

// Both sides' files decode to the two halves, opaque.
bool ShowsTheClearedHalves(const std::string& path)
{
    const std::vector<unsigned char> pixels = DecodedPixels(path);
    if (pixels.empty())
        return false;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            const unsigned char* pixel = &pixels[(size_t(y) * kWidth + x) * 4];
            const unsigned char* expected = x < kWidth / 2 ? kLeft : kRight;
            if (pixel[0] != expected[0] || pixel[1] != expected[1] || pixel[2] != expected[2] || pixel[3] != 0xFF)
                return false;
        }
    return true;
}

void OurScreenshot(benchmark::State& state)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    SYS::InitializeFileSystem();
    DPY::Screen = DPY_Screen();
    DPY::Screen.width = kWidth;
    DPY::Screen.height = kHeight;
    if (!DPY_Api::InitDirect3D() || !DPY::InitializeDisplay())
    {
        state.SkipWithError("no GL display");
        return;
    }
    {
        DPY_RenderTarget target(7, nullptr, kWidth, kHeight);
        target.clearColor = Argb(kRight);
        target.Clear(7);
        const GPU::Rect left{0, 0, kWidth / 2, kHeight};
        DPY_Api::InstancePointer()->Device()->Clear(1, &left, GPU::CLEAR_TARGET, Argb(kLeft), 1.0f, 0);
        const std::string path = ShotPath("zeph-bench-ours.png");
        if (!target.ColorSurface()->Api()->SaveToFile(path) || !ShowsTheClearedHalves(path))
            state.SkipWithError("our screenshot does not show the cleared halves");
        for (auto _ : state)
            if (!target.ColorSurface()->Api()->SaveToFile(path))
                state.SkipWithError("screenshot failed");
        std::filesystem::remove(path);
    }
    DPY::ShutdownDisplay();
}

// glReadPixels' rows run bottom up: libpng takes them through row pointers, last first.
// Like ours, the file is replaced whole: written beside, flushed to the disk, renamed over.
bool WriteWithLibpng(const std::string& path, const std::vector<unsigned char>& pixels, std::vector<png_bytep>& rows)
{
    const std::string temporary = path + ".new";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    volatile bool written = false;
    if (info && !setjmp(png_jmpbuf(png)))
    {
        png_init_io(png, file);
        png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        for (int y = 0; y < kHeight; ++y)
            rows[size_t(y)] = const_cast<png_bytep>(&pixels[size_t(kHeight - 1 - y) * kWidth * 4]);
        png_set_rows(png, info, rows.data());
        png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
        written = true;
    }
    png_destroy_write_struct(&png, info ? &info : nullptr);
    const bool synced = written && std::fflush(file) == 0 && ::fsync(fileno(file)) == 0;
    return std::fclose(file) == 0 && synced && std::rename(temporary.c_str(), path.c_str()) == 0;
}

void ReferenceScreenshot(benchmark::State& state)
{
    SDL_Window* window = BenchGL::CreateReferenceWindow("screenshot bench", kWidth, kHeight);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context)
    {
        state.SkipWithError("no GL context");
        return;
    }
    glClearColor(kRight[0] / 255.0f, kRight[1] / 255.0f, kRight[2] / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, kWidth / 2, kHeight);
    glClearColor(kLeft[0] / 255.0f, kLeft[1] / 255.0f, kLeft[2] / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    std::vector<unsigned char> pixels(size_t(kWidth) * kHeight * 4);
    std::vector<png_bytep> rows(kHeight);
    const std::string path = ShotPath("zeph-bench-reference.png");
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    if (!WriteWithLibpng(path, pixels, rows) || !ShowsTheClearedHalves(path))
        state.SkipWithError("the reference's screenshot does not show the cleared halves");
    for (auto _ : state)
    {
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        if (!WriteWithLibpng(path, pixels, rows))
            state.SkipWithError("libpng's writer failed");
    }
    std::filesystem::remove(path);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
}
} // namespace

BENCHMARK(OurScreenshot)->Name("Screenshot1024x768/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(ReferenceScreenshot)->Name("Screenshot1024x768/reference")->Unit(benchmark::kMillisecond);

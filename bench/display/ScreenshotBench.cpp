// A 1024x768 screenshot to a PNG file: through the display (stretch into a
// render-target texture, read back into system memory, PNG through libpng and the
// file system) and through glReadPixels with stbi_write_png in a context of its
// own. Both read a framebuffer cleared to the same two colours and write the file.
#include "core/SYS/DiskFileSystem.h"
#include "display/Api.h"
#include "display/RenderTarget.h"
#include "display/Screen.h"
#include "display/Startup.h"
#include "display/Surface.h"
#include "support/GLReference.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <filesystem>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace
{
constexpr int kWidth = 1024;
constexpr int kHeight = 768;

std::string ShotPath(const char* name)
{
    return (std::filesystem::temp_directory_path() / name).string();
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
        target.clearColor = 0xFF3060C0;
        target.Clear(7);
        const GPU::Rect left{0, 0, kWidth / 2, kHeight};
        DPY_Api::InstancePointer()->Device()->Clear(1, &left, GPU::CLEAR_TARGET, 0xFFC06030, 1.0f, 0);
        const std::string path = ShotPath("zeph-bench-ours.png");
        for (auto _ : state)
            if (!target.ColorSurface()->Api()->SaveToFile(path))
                state.SkipWithError("screenshot failed");
        std::filesystem::remove(path);
    }
    DPY::ShutdownDisplay();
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
    glClearColor(0.75f, 0.375f, 0.1875f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, kWidth / 2, kHeight);
    glClearColor(0.1875f, 0.375f, 0.75f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    std::vector<unsigned char> pixels(size_t(kWidth) * kHeight * 4);
    const std::string path = ShotPath("zeph-bench-reference.png");
    for (auto _ : state)
    {
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        stbi_flip_vertically_on_write(1);
        if (!stbi_write_png(path.c_str(), kWidth, kHeight, 4, pixels.data(), kWidth * 4))
            state.SkipWithError("stbi_write_png failed");
    }
    std::filesystem::remove(path);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
}
} // namespace

BENCHMARK(OurScreenshot)->Name("Screenshot1024x768/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(ReferenceScreenshot)->Name("Screenshot1024x768/reference")->Unit(benchmark::kMillisecond);

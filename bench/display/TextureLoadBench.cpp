// A texture from a file: a translucent 1000x700 PNG decoded, resized to the power of
// two 1024x1024 and uploaded to GL, as a level is loaded. Ours goes through a 2D
// texture (libpng, the image's bilinear resize, the device's texture and its upload
// at the first draw); the reference through stb_image, stb_image_resize and
// glTexImage2D in a context of its own. Both wait for GL to finish.
#include "core/SYS/DiskFileSystem.h"
#include "display/Api.h"
#include "display/Image.h"
#include "display/Screen.h"
#include "display/Startup.h"
#include "display/Texture.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <filesystem>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb/stb_image_resize.h>

namespace
{
constexpr uint32_t kWidth = 1000;
constexpr uint32_t kHeight = 700;
constexpr uint32_t kTextureSize = 1024;
// Inside the data folder (the working directory), where texture files may be read from.
const char* const kFile = "zeph-bench-texture.png";

// Colour gradients with alpha below 255, so that our side keeps 8888 like the reference.
// Written through the engine's file system, which either side may be the first to need:
// repetitions run in any order.
void WriteSourceFile()
{
    SYS::InitializeFileSystem();
    DPY::Image image;
    image.Create(DPY::kFormat8888, kWidth, kHeight);
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x)
            image.SetPixel(x, y, 0x80000000u | (x & 0xFF) << 16 | (y & 0xFF) << 8 | ((x + y) & 0xFF));
    image.SavePNG(kFile);
}

void OurTextureLoad(benchmark::State& state)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    WriteSourceFile();
    DPY::Screen = DPY_Screen();
    if (!DPY_Api::InitDirect3D() || !DPY::InitializeDisplay())
    {
        state.SkipWithError("no GL display");
        return;
    }
    GPU::Device* device = DPY_Api::InstancePointer()->Device();
    const float triangle[9] = {};
    device->SetFVF(GPU::FVF_XYZ);
    for (auto _ : state)
    {
        DPY::TextureDX9 texture;
        if (!texture.LoadFromFile(kFile) || texture.Width() != kTextureSize)
            state.SkipWithError("texture load failed");
        // The back end uploads a texture when a draw first samples it.
        texture.Bind(0);
        device->DrawPrimitiveUP(GPU::PT_TRIANGLELIST, 1, triangle, sizeof(float) * 3);
        glFinish();
        device->SetTexture(0, nullptr);
    }
    DPY::ShutdownDisplay();
    std::filesystem::remove(kFile);
}

void ReferenceTextureLoad(benchmark::State& state)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    WriteSourceFile();
    SDL_InitSubSystem(SDL_INIT_VIDEO);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_Window* window = SDL_CreateWindow("texture bench", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context)
    {
        state.SkipWithError("no GL context");
        return;
    }
    std::vector<unsigned char> resized(size_t(kTextureSize) * kTextureSize * 4);
    for (auto _ : state)
    {
        int width = 0, height = 0, channels = 0;
        unsigned char* pixels = stbi_load(kFile, &width, &height, &channels, 4);
        if (!pixels)
        {
            state.SkipWithError("stbi_load failed");
            break;
        }
        stbir_resize_uint8(pixels, width, height, 0, resized.data(), kTextureSize, kTextureSize, 0, 4);
        stbi_image_free(pixels);
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kTextureSize, kTextureSize, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     resized.data());
        glFinish();
        glDeleteTextures(1, &texture);
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    std::filesystem::remove(kFile);
}
} // namespace

BENCHMARK(OurTextureLoad)->Name("TextureLoad1000x700/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(ReferenceTextureLoad)->Name("TextureLoad1000x700/reference")->Unit(benchmark::kMillisecond);

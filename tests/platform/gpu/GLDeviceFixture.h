/*
 * Gives each test a fresh GL-backed device of kSize by kSize pixels on a hidden SDL window, plus
 * helpers to draw pre-transformed quads, fill textures and copy render targets into memory for a
 * pixel-by-pixel comparison. A test draws with DrawScreenQuad or its own vertices, reads with
 * ReadBackBuffer or ReadTarget, and checks with ExpectImage against a reference function of (x,
 * y). Channel, Difference and Argb supply the per-channel arithmetic the references use. SetUp
 * turns lighting off and culling to none, so a test that resets the device must set these states
 * again itself.
 */
#pragma once

#include "platform/gpu/Object.h"
#include "support/OffscreenVideo.h"

#include <SDL.h>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// A 32x32 GL device on a hidden offscreen window, with read-back of its back buffer.
class GLDeviceTest : public ::testing::Test
{
protected:
    // Serves as the back buffer's width and height and as the extent ExpectImage walks, so any
    // pixel vector passed there must hold at least kSize * kSize entries.
    static constexpr uint32_t kSize = 32;

    // The field order must match kScreenFvf: transformed position with reciprocal w, diffuse,
    // specular, then one 2D texture coordinate set.
    struct ScreenVertex
    {
        float x, y, z, rhw;
        uint32_t diffuse;
        uint32_t specular;
        float u, v;
    };
    // One texture coordinate set, stored in the FVF's texture-count field.
    static constexpr uint32_t kScreenFvf =
        GPU::FVF_XYZRHW | GPU::FVF_DIFFUSE | GPU::FVF_SPECULAR | (1u << GPU::FVF_TEXCOUNT_SHIFT);

    // Offscreen video is chosen before the video subsystem starts, and the window exists before
    // the device that presents to it. A failed ASSERT ends SetUp early with the later members
    // still null, which TearDown allows for.
    void SetUp() override
    {
        UseOffscreenVideo();
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window = SDL_CreateWindow("gpu test", 0, 0, kSize, kSize, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        object = new GPU::Object(std::make_shared<GPU::Machine>(GPU::Machine::Standard()), GPU::Backend::GL);
        GPU::PresentParameters parameters;
        parameters.BackBufferWidth = parameters.BackBufferHeight = kSize;
        parameters.BackBufferFormat = GPU::FMT_X8R8G8B8;
        parameters.DeviceWindow = window;
        parameters.PresentationInterval = GPU::PRESENT_INTERVAL_IMMEDIATE;
        // The window is given both as the focus window and in the parameters; the device pointer
        // is written only through the out-parameter.
        ASSERT_EQ(object->CreateDevice(0, GPU::DEVTYPE_HAL, window, GPU::CREATE_HARDWARE_VERTEXPROCESSING,
                                       &parameters, &device),
                  GPU::S_OK);
        // With lighting off, vertices without normals keep their own diffuse colour; with culling
        // off, a triangle's winding does not decide whether it is drawn.
        device->SetRenderState(GPU::RS_LIGHTING, 0);
        device->SetRenderState(GPU::RS_CULLMODE, GPU::CULL_NONE);
    }

    // Releases in the reverse order of creation. Each member is checked because SetUp may stop
    // early and a test may release the device itself and null the pointer.
    void TearDown() override
    {
        if (device)
            device->Release();
        if (object)
            object->Release();
        if (window)
            SDL_DestroyWindow(window);
    }

    // The back buffer's pixels as 0xAARRGGBB, top row first.
    std::vector<uint32_t> ReadBackBuffer()
    {
        GPU::Surface* backBuffer = nullptr;
        // The reference handed out by GetBackBuffer is released once the pixels have been copied.
        device->GetBackBuffer(0, 0, &backBuffer);
        std::vector<uint32_t> pixels = ReadTarget(backBuffer);
        backBuffer->Release();
        return pixels;
    }

    // A render target is not locked directly: GetRenderTargetData copies it into a system-memory
    // A8R8G8B8 texture of the same size, which is then locked read-only. The copy and its level
    // are released before returning, so repeated read-backs do not accumulate resources.
    std::vector<uint32_t> ReadTarget(GPU::Surface* target)
    {
        const GPU::SurfaceDesc desc = target->GetDesc();
        GPU::Texture* copy = nullptr;
        EXPECT_EQ(device->CreateTexture(desc.Width, desc.Height, 1, 0, GPU::FMT_A8R8G8B8, GPU::POOL_SYSTEMMEM, &copy),
                  GPU::S_OK);
        GPU::Surface* level = nullptr;
        copy->GetSurfaceLevel(0, &level);
        EXPECT_EQ(device->GetRenderTargetData(target, level), GPU::S_OK);
        GPU::LockedRect locked;
        EXPECT_EQ(level->LockRect(&locked, nullptr, GPU::LOCK_READONLY), GPU::S_OK);
        std::vector<uint32_t> pixels(desc.Width * desc.Height);
        // Each row starts at row * Pitch in the locked bits, and Pitch can exceed Width * 4, so
        // rows are copied one by one into a tightly packed vector.
        for (uint32_t row = 0; row < desc.Height; ++row)
            std::memcpy(&pixels[row * desc.Width], static_cast<uint8_t*>(locked.Bits) + row * locked.Pitch,
                        desc.Width * 4);
        level->UnlockRect();
        level->Release();
        copy->Release();
        return pixels;
    }

    // A quad over the pixels [x0, x1) x [y0, y1), texture coordinates 0..1 across it.
    void DrawScreenQuad(float x0, float y0, float x1, float y1, uint32_t diffuse, uint32_t specular = 0xFF000000,
                        float z = 0.5f)
    {
        // Direct3D places pixel centres on integer coordinates, so shifting every corner by -0.5
        // puts the quad's edges on pixel boundaries. For example, x0 = 3 becomes 2.5, which lies
        // between pixels 2 and 3, so column 3 is the first one covered. The strip order is top
        // left, top right, bottom left, bottom right.
        const ScreenVertex quad[4] = {
            {x0 - 0.5f, y0 - 0.5f, z, 1.0f, diffuse, specular, 0.0f, 0.0f},
            {x1 - 0.5f, y0 - 0.5f, z, 1.0f, diffuse, specular, 1.0f, 0.0f},
            {x0 - 0.5f, y1 - 0.5f, z, 1.0f, diffuse, specular, 0.0f, 1.0f},
            {x1 - 0.5f, y1 - 0.5f, z, 1.0f, diffuse, specular, 1.0f, 1.0f},
        };
        device->SetFVF(kScreenFvf);
        // Because this helper returns void, a failing ASSERT only leaves the helper; the calling
        // test goes on.
        ASSERT_EQ(device->DrawPrimitiveUP(GPU::PT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex)), GPU::S_OK);
    }

    // A managed 32-bit texture filled from a function of the texel.
    template <class Fill> GPU::Texture* MakeTexture(uint32_t width, uint32_t height, Fill fill)
    {
        GPU::Texture* texture = nullptr;
        EXPECT_EQ(device->CreateTexture(width, height, 1, 0, GPU::FMT_A8R8G8B8, GPU::POOL_MANAGED, &texture),
                  GPU::S_OK);
        GPU::LockedRect locked;
        // The lock result is not checked. Each row is reached through Pitch and then indexed by x
        // as 32-bit texels.
        texture->LockRect(0, &locked, nullptr, 0);
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x)
                reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.Bits) + y * locked.Pitch)[x] = fill(x, y);
        texture->UnlockRect(0);
        return texture;
    }

    // A shift of 24 selects alpha, 16 red, 8 green and 0 blue.
    static int Channel(uint32_t argb, int shift) { return int((argb >> shift) & 0xFF); }

    // Largest difference of one channel between two colours.
    static int Difference(uint32_t a, uint32_t b)
    {
        int worst = 0;
        // All four channels are compared, alpha included; ExpectImage makes alpha equal on both
        // sides when it should be ignored.
        for (int shift = 0; shift < 32; shift += 8)
            worst = std::max(worst, std::abs(Channel(a, shift) - Channel(b, shift)));
        return worst;
    }

    // Compares every pixel with the reference, ignoring alpha unless asked; reports the first miss.
    template <class Reference>
    void ExpectImage(const std::vector<uint32_t>& pixels, Reference reference, int tolerance, const char* what,
                     bool withAlpha = false)
    {
        for (uint32_t y = 0; y < kSize; ++y)
            for (uint32_t x = 0; x < kSize; ++x)
            {
                uint32_t got = pixels[y * kSize + x], expected = reference(x, y);
                // Forcing alpha to 0xFF on both colours makes the alpha difference zero, so only
                // red, green and blue count.
                if (!withAlpha)
                    got |= 0xFF000000u, expected |= 0xFF000000u;
                if (Difference(got, expected) > tolerance)
                {
                    ADD_FAILURE() << what << ": pixel (" << x << ", " << y << ") is " << std::hex << got
                                  << ", expected " << expected;
                    // Stops at the first pixel outside tolerance, so each call adds at most one
                    // failure.
                    return;
                }
            }
    }

    static uint32_t Argb(int a, int r, int g, int b)
    {
        // Clamping lets references pass out-of-range sums without spilling into the next channel:
        // Argb(255, 300, -5, 0) gives 0xFFFF0000.
        const auto clamp = [](int v) { return uint32_t(std::min(255, std::max(0, v))); };
        return clamp(a) << 24 | clamp(r) << 16 | clamp(g) << 8 | clamp(b);
    }

    // These stay null until SetUp creates them; TearDown releases only the ones that are not null.
    SDL_Window* window = nullptr;
    GPU::Object* object = nullptr;
    GPU::Device* device = nullptr;
};

/*
 * Drives the display by hand, without the shared fixture, from an offscreen window to Present. It
 * starts the API on that window and fills a managed vertex buffer through Lock and Unlock. It then
 * draws a diffuse-coloured strip over the left half, copies the back buffer into a system-memory
 * texture and checks pixels on both sides of the quad's right edge. Teardown runs in reverse
 * order: device objects are released, then the driver, then every API instance, then the window.
 */
#include "core/SYS/Window.h"
#include "display/Api.h"
#include "display/Driver.h"
#include "display/Screen.h"
#include "display/VertexBufferApi.h"
#include "support/OffscreenVideo.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>

using namespace GPU;

// The display over the real GL device on an offscreen window: creation through the
// enumeration, a buffer moved to hardware, a draw through the cached states, Present.
TEST(GLDisplay, DrawsThroughTheWholeChain)
{
    UseOffscreenVideo();
    GPU::UseNullMachine(nullptr);
    DPY::Screen = DPY_Screen();
    DPY::Screen.width = 64;
    DPY::Screen.height = 48;
    auto window = std::make_unique<SYS_Window>(64, 48, "display gl test", 0);
    ASSERT_NE(window->handle, nullptr);
    DPY_Api& api = DPY_Api::Instance();
    ASSERT_TRUE(api.InitDirect3D());
    ASSERT_TRUE(api.Create(window.get()));
    EXPECT_EQ(api.DeviceDescription().rfind("HAL (mixed vp): OpenGL 3.3 core", 0), 0u) << api.DeviceDescription();
    EXPECT_EQ(api.BackBufferDesc().Width, 64u);
    DPY::Driver& driver = DPY::Driver::Instance();
    driver.SetLighting(false);
    driver.SetZEnable(false);

    // The field order matches FVF_XYZRHW | FVF_DIFFUSE: a pre-transformed position with rhw, then
    // a packed colour. The quad below spans x from -0.5 to 31.5 and y from -0.5 to 47.5, so it
    // covers exactly columns 0 to 31 of all 48 rows.
    struct Vertex
    {
        float x, y, z, rhw;
        uint32_t diffuse;
    };
    // Counter-clockwise on screen: the cache's default culls clockwise triangles.
    const Vertex quad[4] = {{-0.5f, -0.5f, 0.5f, 1, 0xFF2080C0},
                            {-0.5f, 47.5f, 0.5f, 1, 0xFF2080C0},
                            {31.5f, -0.5f, 0.5f, 1, 0xFF2080C0},
                            {31.5f, 47.5f, 0.5f, 1, 0xFF2080C0}};
    const uint32_t fvf = FVF_XYZRHW | FVF_DIFFUSE;
    auto* buffer = new DPY_VertexBufferApi;
    ASSERT_TRUE(buffer->Create(DPY_VertexBufferApi::CapabilityWord(DPY_VertexBufferApi::kWriteOnly, sizeof(Vertex)),
                               4, fvf));
    EXPECT_EQ(buffer->Pool(), POOL_MANAGED);
    void* bytes = buffer->Lock(0, 0, 0);
    ASSERT_NE(bytes, nullptr);
    std::memcpy(bytes, quad, sizeof quad);
    buffer->Unlock();

    GPU::Device* device = api.Device();
    device->Clear(0, nullptr, CLEAR_TARGET, 0xFF000000, 1.0f, 0);
    // SELECTARG2 with the diffuse colour as argument 2 makes stage 0 output the vertex colour
    // alone, so no texture is bound for this draw.
    device->SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG2);
    device->SetTextureStageState(0, TSS_COLORARG2, TA_DIFFUSE);
    device->SetFVF(fvf);
    device->SetStreamSource(0, buffer->Buffer(), 0, sizeof(Vertex));
    ASSERT_EQ(device->DrawPrimitive(PT_TRIANGLESTRIP, 0, 2), S_OK);
    device->SetStreamSource(0, nullptr, 0, 0);

    Texture* copy = nullptr;
    ASSERT_EQ(device->CreateTexture(64, 48, 1, 0, FMT_A8R8G8B8, POOL_SYSTEMMEM, &copy), S_OK);
    Surface* level = nullptr;
    Surface* backBuffer = nullptr;
    copy->GetSurfaceLevel(0, &level);
    device->GetBackBuffer(0, 0, &backBuffer);
    // The back buffer is copied into the system-memory level, whose bytes are then 64 x 48 packed
    // 32-bit pixels in rows, so pixel (x, y) is at index y * 64 + x.
    ASSERT_EQ(device->GetRenderTargetData(backBuffer, level), S_OK);
    const auto* pixels = reinterpret_cast<const uint32_t*>(level->Bytes().data());
    EXPECT_EQ(pixels[0], 0xFF2080C0u) << "left half drawn";
    // Index 47 * 64 + 31 is the last drawn column of the bottom row. The next index, column 32,
    // lies just past the quad's right edge at 31.5 and must still hold the clear colour.
    EXPECT_EQ(pixels[47 * 64 + 31], 0xFF2080C0u);
    EXPECT_EQ(pixels[47 * 64 + 32], 0xFF000000u) << "right half cleared";
    EXPECT_EQ(device->Present(), S_OK);
    backBuffer->Release();
    level->Release();
    copy->Release();
    delete buffer;

    DPY::Driver::Release();
    // Release is repeated until InstancePointer returns null, so no API instance outlives this
    // test.
    while (DPY_Api::InstancePointer())
        DPY_Api::Release();
    window.reset();
}

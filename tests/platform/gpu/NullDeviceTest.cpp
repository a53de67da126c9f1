/*
 * Checks the rules a null-backend device enforces: texture level chains and pitches, size limits,
 * locks by pool and usage, reset, resources released after their device, and the call log. The
 * fixture builds one object and a 64 by 32 device per test. Tests that release the device
 * themselves set the pointer to null so TearDown skips it. Free-standing tests check vertex
 * layouts built from format bits and the device caps of a described machine.
 */
#include "platform/gpu/Formats.h"
#include "platform/gpu/Object.h"

#include <gtest/gtest.h>

using namespace GPU;

class NullDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        object = new Object(std::make_shared<Machine>(Machine::Standard()), Backend::Null);
        PresentParameters parameters;
        parameters.BackBufferWidth = 64;
        parameters.BackBufferHeight = 32;
        ASSERT_EQ(object->CreateDevice(0, DEVTYPE_HAL, nullptr, CREATE_MIXED_VERTEXPROCESSING, &parameters, &device),
                  S_OK);
    }
    void TearDown() override
    {
        if (device)
            device->Release();
        object->Release();
    }

    Object* object = nullptr;
    Device* device = nullptr;
};

TEST_F(NullDeviceTest, TextureLevelsHalveDownToOne)
{
    struct Case
    {
        uint32_t width, height, asked, levels, lastWidth, lastHeight;
        Format format;
        uint32_t pitch;
    };
    // 256x64 with 0 asked halves down to 1x1 in nine levels, with the height held at 1 after six
    // halvings. Asking for 3 stops at 64x16. For 5x3 with 20 asked, the chain 5, 2, 1 ends at
    // three levels. Pitch is width times bytes per pixel with no padding: 256*4=1024, 256*2=512,
    // 5*3=15. DXT1 counts 4-wide blocks of 8 bytes instead, so 16/4*8=32.
    const Case cases[] = {
        {256, 64, 0, 9, 1, 1, FMT_A8R8G8B8, 1024},
        {256, 64, 3, 3, 64, 16, FMT_R5G6B5, 512},
        {1, 1, 0, 1, 1, 1, FMT_L8, 1},
        {16, 8, 0, 5, 1, 1, FMT_DXT1, 32},
        {5, 3, 20, 3, 1, 1, FMT_R8G8B8, 15},
    };
    for (const Case& c : cases)
    {
        Texture* texture = nullptr;
        ASSERT_EQ(device->CreateTexture(c.width, c.height, c.asked, 0, c.format, POOL_MANAGED, &texture), S_OK);
        EXPECT_EQ(texture->GetLevelCount(), c.levels) << c.width << "x" << c.height;
        SurfaceDesc last;
        texture->GetLevelDesc(c.levels - 1, &last);
        EXPECT_EQ(last.Width, c.lastWidth);
        EXPECT_EQ(last.Height, c.lastHeight);
        LockedRect locked;
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), S_OK);
        EXPECT_EQ(uint32_t(locked.Pitch), c.pitch) << "format " << c.format;
        texture->UnlockRect(0);
        texture->Release();
    }
}

TEST_F(NullDeviceTest, TexturesLargerThanTheDeviceAllowsAreRefused)
{
    Caps caps;
    ASSERT_EQ(device->GetDeviceCaps(&caps), S_OK);
    // The widths are one past the cap and two values near the top of 32 bits. Each is tried as the
    // width of a default-pool render target and as the height of a managed texture. A refusal must
    // leave the out pointer null.
    for (const uint32_t width : {caps.MaxTextureWidth + 1, 0x80000000u, 0xFFFFFFFFu})
    {
        Texture* texture = nullptr;
        EXPECT_EQ(device->CreateTexture(width, 4, 0, USAGE_RENDERTARGET, FMT_A8R8G8B8, POOL_DEFAULT, &texture),
                  ERR_INVALIDCALL)
            << width;
        EXPECT_EQ(device->CreateTexture(4, width, 0, 0, FMT_A8R8G8B8, POOL_MANAGED, &texture), ERR_INVALIDCALL)
            << width;
        EXPECT_EQ(texture, nullptr);
    }
}

TEST_F(NullDeviceTest, LocksFollowPoolAndUsage)
{
    Texture* target = nullptr;
    Texture* managed = nullptr;
    ASSERT_EQ(device->CreateTexture(8, 8, 1, USAGE_RENDERTARGET, FMT_A8R8G8B8, POOL_DEFAULT, &target), S_OK);
    ASSERT_EQ(device->CreateTexture(8, 8, 1, 0, FMT_A8R8G8B8, POOL_MANAGED, &managed), S_OK);
    LockedRect locked;
    // A second lock without an unlock fails, and so does an unlock with no lock held.
    EXPECT_EQ(target->LockRect(0, &locked, nullptr, 0), ERR_INVALIDCALL) << "render targets live on the device";
    EXPECT_EQ(managed->LockRect(0, &locked, nullptr, 0), S_OK);
    EXPECT_EQ(managed->LockRect(0, &locked, nullptr, 0), ERR_INVALIDCALL) << "already locked";
    EXPECT_EQ(managed->UnlockRect(0), S_OK);
    EXPECT_EQ(managed->UnlockRect(0), ERR_INVALIDCALL);
    // Render-target usage is refused in the managed pool when the texture is created.
    Texture* managedTarget = nullptr;
    EXPECT_EQ(device->CreateTexture(8, 8, 1, USAGE_RENDERTARGET, FMT_A8R8G8B8, POOL_MANAGED, &managedTarget),
              ERR_INVALIDCALL);
    target->Release();
    managed->Release();

    VertexBuffer* buffer = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(64, 0, FVF_XYZ, POOL_MANAGED, &buffer), S_OK);
    void* data = nullptr;
    // Offset 60 plus 8 bytes runs past the 64-byte buffer. Offset 32 with size 0 covers bytes 32
    // to 63.
    EXPECT_EQ(buffer->Lock(60, 8, &data, 0), ERR_INVALIDCALL) << "beyond the end";
    EXPECT_EQ(buffer->Lock(32, 0, &data, LOCK_DISCARD), S_OK) << "size 0 locks to the end";
    EXPECT_EQ(buffer->LastLockFlags(), uint32_t(LOCK_DISCARD));
    buffer->Unlock();
    buffer->Release();
}

TEST_F(NullDeviceTest, ResetWaitsForTheDefaultPoolAndRestoresDefaults)
{
    VertexBuffer* dynamic = nullptr;
    VertexBuffer* managed = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(64, USAGE_DYNAMIC, FVF_XYZ, POOL_DEFAULT, &dynamic), S_OK);
    ASSERT_EQ(device->CreateVertexBuffer(64, 0, FVF_XYZ, POOL_MANAGED, &managed), S_OK);
    device->SetRenderState(RS_LIGHTING, 0);
    PresentParameters parameters = device->Parameters();
    parameters.BackBufferWidth = 128;
    // Reset fails while a default-pool resource such as the dynamic buffer is alive. Once it
    // succeeds, render states return to their defaults, so lighting reads 1 again, and the back
    // buffer takes the new width.
    EXPECT_EQ(device->Reset(parameters), ERR_INVALIDCALL) << "a default-pool buffer is alive";
    dynamic->Release();
    ASSERT_EQ(device->Reset(parameters), S_OK) << "managed storage does not hold the reset";
    uint32_t lighting = 0;
    device->GetRenderState(RS_LIGHTING, &lighting);
    EXPECT_EQ(lighting, 1u);
    Surface* backBuffer = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, 0, &backBuffer), S_OK);
    EXPECT_EQ(backBuffer->GetDesc().Width, 128u);
    backBuffer->Release();
    managed->Release();
}

TEST_F(NullDeviceTest, ResourcesOutliveTheirDevice)
{
    Texture* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, FMT_A8R8G8B8, POOL_MANAGED, &texture), S_OK);
    texture->SetHandle(7);
    // The device goes first and is set to null so TearDown skips it. The texture still drops to
    // zero references afterwards.
    device->Release();
    device = nullptr;
    EXPECT_EQ(texture->Release(), 0u) << "the handle is forgotten, nothing is called";
}

TEST_F(NullDeviceTest, EveryCallIsRecorded)
{
    object->Log().clear();
    device->SetRenderState(RS_ZENABLE, 1);
    device->SetTextureStageState(1, TSS_COLOROP, TOP_ADD);
    device->Clear(0, nullptr, CLEAR_TARGET, 0xFF00FF00, 1.0f, 0);
    device->Present();
    // Clear's entry keeps the count, flags, color and stencil, but not the rect pointer or the
    // float depth. The log is cleared first so entries from setup are not compared.
    const CallLog expected = {
        {"SetRenderState", {RS_ZENABLE, 1}},
        {"SetTextureStageState", {1, TSS_COLOROP, TOP_ADD}},
        {"Clear", {0, CLEAR_TARGET, 0xFF00FF00, 0}},
        {"Present", {}},
    };
    EXPECT_EQ(object->Log(), expected);
}

TEST(VertexLayout, OffsetsFollowTheFormatBits)
{
    // Position takes 12 bytes and three float weights add 12, so the normal starts at 24. Diffuse
    // follows at 36. A default 2-float first coordinate puts coordinate 1 at 48, and its 3 floats
    // end the vertex at 60.
    const VertexLayout blended = DescribeVertex(FVF_XYZB3 | FVF_LASTBETA_UBYTE4 | FVF_NORMAL | FVF_DIFFUSE |
                                                (2u << FVF_TEXCOUNT_SHIFT) | FvfTexCoordSize(FVF_TEXTUREFORMAT3, 1));
    EXPECT_EQ(blended.weights, 3u);
    EXPECT_TRUE(blended.packedIndices);
    EXPECT_EQ(blended.normalOffset, 24);
    EXPECT_EQ(blended.diffuseOffset, 36);
    EXPECT_EQ(blended.texCoordOffset[1], 48u);
    EXPECT_EQ(blended.texCoordFloats[1], 3u);
    EXPECT_EQ(blended.stride, 60u);
    // XYZRHW takes 16 bytes and diffuse 4, so specular starts at 20. One 2-float coordinate ends
    // the vertex at 32.
    const VertexLayout screen = DescribeVertex(FVF_XYZRHW | FVF_DIFFUSE | FVF_SPECULAR | (1u << FVF_TEXCOUNT_SHIFT));
    EXPECT_TRUE(screen.transformed);
    EXPECT_EQ(screen.specularOffset, 20);
    EXPECT_EQ(screen.stride, 32u);
}

TEST(Machine, StandInModesWhenSdlListsNone)
{
    // Describe is used here rather than Standard. Every mode on the first adapter must be at least
    // 640 by 480, and caps exist only for HAL.
    const Machine machine = Machine::Describe();
    ASSERT_FALSE(machine.adapters.empty());
    EXPECT_FALSE(machine.adapters[0].modes.empty());
    for (const DisplayMode& mode : machine.adapters[0].modes)
    {
        EXPECT_GE(mode.Width, 640u);
        EXPECT_GE(mode.Height, 480u);
    }
    EXPECT_FALSE(machine.devices.count(DEVTYPE_SW)) << "software and reference devices report no caps";
    EXPECT_FALSE(machine.devices.count(DEVTYPE_REF));
    const Caps& hal = machine.devices.at(DEVTYPE_HAL);
    EXPECT_EQ(hal.VertexShaderVersion, VertexShaderVersion(2, 0));
    EXPECT_EQ(hal.MaxTextureBlendStages, 8u);
    EXPECT_TRUE(hal.DevCaps2 & DEVCAPS2_STREAMOFFSET);
}

/*
 * Tests DPY_SurfaceApi storage on the null display: the kind, format, pool and usage each surface
 * type and format code gets, how a viewport is clipped, that surfaces come back after a device
 * reset, and read locks. A last test checks the free functions that map format codes to device
 * formats and depth formats to bit counts. The fixture creates the display before each test, since
 * surfaces are made on its device.
 */
#include "NullDisplayFixture.h"

#include "display/SurfaceApi.h"

using namespace GPU;

class SurfaceApiTest : public NullDisplayTest
{
protected:
    void SetUp() override
    {
        NullDisplayTest::SetUp();
        CreateDisplay();
    }
};

// Create takes the format code, width, height and type; code 0 gives A8R8G8B8 for a texture target
// and FMT_D32 for depth, while copy destinations are A8R8G8B8 in system memory even for the float
// code 8.
TEST_F(SurfaceApiTest, StorageByTypeAndFormat)
{
    struct Case
    {
        const char* what;
        int32_t type, code;
        DPY_SurfaceApi::Kind kind;
        Format format;
        Pool pool;
        uint32_t usage;
    };
    const Case cases[] = {
        {"copy destination 565", DPY_SurfaceApi::kFbCopyDest, 2, DPY_SurfaceApi::kCopyTexture, FMT_R5G6B5,
         POOL_SYSTEMMEM, 0},
        {"copy destination RGBA32", DPY_SurfaceApi::kFbCopyDest, 7, DPY_SurfaceApi::kCopyTexture, FMT_A8R8G8B8,
         POOL_SYSTEMMEM, 0},
        {"copy destination float", DPY_SurfaceApi::kFbCopyDest, 8, DPY_SurfaceApi::kCopyTexture, FMT_A8R8G8B8,
         POOL_SYSTEMMEM, 0},
        {"target of the default format", DPY_SurfaceApi::kTextureTarget, 0, DPY_SurfaceApi::kTexture, FMT_A8R8G8B8,
         POOL_DEFAULT, USAGE_RENDERTARGET},
        {"float target", DPY_SurfaceApi::kTextureTarget, 8, DPY_SurfaceApi::kTexture, FMT_R32F, POOL_DEFAULT,
         USAGE_RENDERTARGET},
        {"depth of the display's format", DPY_SurfaceApi::kDepth, 0, DPY_SurfaceApi::kDepthStencil, FMT_D32,
         POOL_DEFAULT, USAGE_DEPTHSTENCIL},
        {"depth16", DPY_SurfaceApi::kFbDepth, 11, DPY_SurfaceApi::kDepthStencil, FMT_D16, POOL_DEFAULT,
         USAGE_DEPTHSTENCIL},
    };
    for (const Case& c : cases)
    {
        DPY_SurfaceApi storage;
        ASSERT_TRUE(storage.Create(c.code, 64, 32, c.type)) << c.what;
        EXPECT_EQ(storage.GetKind(), c.kind) << c.what;
        EXPECT_EQ(storage.Description().Format, c.format) << c.what;
        EXPECT_EQ(storage.Description().Pool, c.pool) << c.what;
        EXPECT_EQ(storage.Description().Usage, c.usage) << c.what;
        EXPECT_EQ(storage.FullWidth(), 64u) << c.what;
        EXPECT_EQ(storage.LevelCount(), 1u) << c.what;
        EXPECT_EQ(storage.Viewport().height, 32u) << c.what;
    }
    DPY_SurfaceApi backBuffer;
    // A back buffer with size 0 takes the display's width, 640 here.
    ASSERT_TRUE(backBuffer.Create(0, 0, 0, DPY_SurfaceApi::kFbColor));
    EXPECT_EQ(backBuffer.FullWidth(), 640u);
    DPY_SurfaceApi none;
    // Types outside the known ones, such as 3 or 42, make no surface.
    EXPECT_FALSE(none.Create(0, 8, 8, 3)) << "type 3 makes nothing";
    EXPECT_FALSE(none.Create(0, 8, 8, 42));
}

// A rect from 10,10 to 5010,5010 on a 640 by 480 surface keeps its origin and is cut to 630 by
// 470; a null rect fails and resets the viewport to the full surface.
TEST_F(SurfaceApiTest, ViewportIsClippedToTheSurface)
{
    DPY_SurfaceApi storage;
    ASSERT_TRUE(storage.Create(0, 640, 480, DPY_SurfaceApi::kTextureTarget));
    const Rect large{10, 10, 5010, 5010};
    EXPECT_TRUE(storage.SetViewport(&large));
    EXPECT_EQ(storage.Viewport().x, 10u);
    EXPECT_EQ(storage.Viewport().width, 630u);
    EXPECT_EQ(storage.Viewport().height, 470u);
    EXPECT_FALSE(storage.SetViewport(nullptr));
    EXPECT_EQ(storage.Viewport().width, 640u);
}

// After ResetDevice each surface exists again with the same size, usage, format and pool, the
// system-memory copy included.
TEST_F(SurfaceApiTest, DeviceLossRemakesDefaultStorageOnly)
{
    DPY_SurfaceApi target, depth, copy;
    ASSERT_TRUE(target.Create(0, 128, 64, DPY_SurfaceApi::kTextureTarget));
    ASSERT_TRUE(depth.Create(0, 128, 64, DPY_SurfaceApi::kDepth));
    ASSERT_TRUE(copy.Create(7, 128, 64, DPY_SurfaceApi::kFbCopyDest));
    ASSERT_TRUE(DPY_Api::InstancePointer()->ResetDevice()) << "every default-pool surface was released first";
    for (DPY_SurfaceApi* storage : {&target, &depth, &copy})
    {
        ASSERT_NE(storage->Surface(), nullptr);
        EXPECT_EQ(storage->FullWidth(), 128u);
        EXPECT_EQ(storage->FullHeight(), 64u);
    }
    EXPECT_EQ(target.Description().Usage, uint32_t(USAGE_RENDERTARGET));
    EXPECT_EQ(depth.Description().Format, FMT_D32);
    EXPECT_EQ(copy.Description().Pool, POOL_SYSTEMMEM);
}

TEST_F(SurfaceApiTest, ReadLockOfACopy)
{
    DPY_SurfaceApi copy;
    ASSERT_TRUE(copy.Create(7, 4, 4, DPY_SurfaceApi::kFbCopyDest));
    // The lock is left held, so the test unlocks the surface directly.
    EXPECT_NE(copy.LockForRead(), nullptr);
    copy.Surface()->UnlockRect();
    DPY_SurfaceApi target;
    ASSERT_TRUE(target.Create(0, 4, 4, DPY_SurfaceApi::kTextureTarget));
    // A texture target gives no read lock.
    EXPECT_EQ(target.LockForRead(), nullptr) << "render targets cannot be locked";
}

// Code 17 maps to A8R8G8B8 like code 1, and DepthFormatBits reports 0 for D24FS8 while its
// lockable and D24X4S4 neighbours give 16 and 24.
TEST(SurfaceFormats, CodesMapToDeviceFormatsAndDepthBits)
{
    const std::pair<int32_t, Format> codes[] = {{1, FMT_A8R8G8B8}, {2, FMT_R5G6B5}, {3, FMT_A4R4G4B4},
                                                {6, FMT_R8G8B8},   {8, FMT_R32F},   {9, FMT_G32R32F},
                                                {11, FMT_D16},     {13, FMT_D32},   {16, FMT_D24S8},
                                                {17, FMT_A8R8G8B8}};
    for (const auto& code : codes)
        EXPECT_EQ(DPY::SurfaceFormatToD3D(code.first), code.second) << "code " << code.first;
    EXPECT_EQ(DPY::DepthFormatBits(FMT_D16_LOCKABLE), 16u);
    EXPECT_EQ(DPY::DepthFormatBits(FMT_D24X4S4), 24u);
    EXPECT_EQ(DPY::DepthFormatBits(FMT_D24FS8), 0u);
}

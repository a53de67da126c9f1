/*
 * Tests the fixture's main render target on the GL device from a known two-colour frame. SetUp
 * starts the display at 64x48, clears the whole target red through the target, and then clears
 * only the left half blue through the device. The tests run an empty Begin/End with Present and
 * save the target, or a viewport of it, to PNG for reading back. Others stretch single pixels into
 * one-pixel surfaces, or upload a texture found by name and draw it over the back buffer.
 */
#include "GLDisplayFixture.h"
#include "core/FileTestSupport.h"
#include "display/Api.h"
#include "display/Driver.h"
#include "display/Image.h"
#include "display/RenderTarget.h"
#include "display/Screen.h"
#include "display/ShaderConstants.h"
#include "display/Startup.h"
#include "display/Surface.h"
#include "display/TextureHandler.h"
#include "support/OffscreenVideo.h"

#include <gtest/gtest.h>

using namespace GPU;

namespace
{
// The main render target: left half blue, right half red.
class GLFrameTest : public GLDisplayFixture
{
protected:
    void SetUp() override
    {
        ZephTest::FileTest::SetUp();
        StartDisplay(64, 48);
        // An ASSERT inside StartDisplay returns only from that helper. HasFatalFailure stops SetUp
        // here as well, before it touches a target that may not exist.
        ASSERT_FALSE(HasFatalFailure());
        target->clearColor = 0xFFFF0000;
        target->Clear(7);
        const GPU::Rect left{0, 0, 32, 48};
        // The rect {0, 0, 32, 48} covers columns 0 to 31. The blue points at x 31 and the red ones
        // at x 32 in the read-back tests depend on this.
        device().Clear(1, &left, CLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
    }
};

TEST_F(GLFrameTest, FrameIsClearedBeganEndedAndPresented)
{
    ASSERT_TRUE(target->Begin());
    target->End();
    EXPECT_EQ(device().Present(), S_OK);
}

TEST_F(GLFrameTest, SavedFrameReadsBackAsDrawn)
{
    ASSERT_TRUE(target->ColorSurface()->Api()->SaveToFile(Path("frame.png")));
    DPY::Image image;
    ASSERT_TRUE(image.LoadFromFile(Path("frame.png")));
    ASSERT_EQ(image.width, 64u) << "the window's size";
    ASSERT_EQ(image.height, 48u);
    // The points are the corners of each half. (31, 47) and (32, 0) sit on either side of the
    // column-32 boundary.
    const struct
    {
        uint32_t x, y, argb;
    } points[] = {{0, 0, 0xFF0000FF}, {31, 47, 0xFF0000FF}, {32, 0, 0xFFFF0000}, {63, 47, 0xFFFF0000}};
    for (const auto& p : points)
        EXPECT_EQ(image.GetPixel(p.x, p.y), p.argb) << p.x << ", " << p.y;
}

// A view of part of the target is stretched into a target of its own before the read-back;
// the whole target is read as it stands. Both are written opaque, whatever alpha was cleared.
TEST_F(GLFrameTest, SavedViewAndTransparentFrameReadBackOpaque)
{
    DPY_SurfaceApi& surface = *target->ColorSurface()->Api();
    // The view {24, 8, 40, 16} is 16 wide and 8 high and straddles x 32. In the saved 16x8 image,
    // columns 0 to 7 are blue and columns 8 to 15 are red, as the first four points expect.
    const GPU::Rect view{24, 8, 40, 16};
    surface.SetViewport(&view);
    ASSERT_TRUE(surface.SaveToFile(Path("view.png")));
    surface.SetViewport(nullptr);
    const GPU::Rect right{32, 0, 64, 48};
    // This clear carries alpha 0. Its green at (32, 47) is expected back with alpha 0xFF, while
    // the left half keeps the blue from SetUp.
    device().Clear(1, &right, CLEAR_TARGET, 0x0000FF00, 1.0f, 0);
    ASSERT_TRUE(surface.SaveToFile(Path("clear.png")));

    const struct
    {
        const char* file;
        uint32_t width, height, x, y, argb;
    } points[] = {{"view.png", 16, 8, 0, 0, 0xFF0000FF},    {"view.png", 16, 8, 7, 7, 0xFF0000FF},
                  {"view.png", 16, 8, 8, 0, 0xFFFF0000},    {"view.png", 16, 8, 15, 7, 0xFFFF0000},
                  {"clear.png", 64, 48, 31, 0, 0xFF0000FF}, {"clear.png", 64, 48, 32, 47, 0xFF00FF00}};
    for (const auto& p : points)
    {
        DPY::Image image;
        ASSERT_TRUE(image.LoadFromFile(Path(p.file))) << p.file;
        ASSERT_EQ(image.width, p.width) << p.file;
        ASSERT_EQ(image.height, p.height) << p.file;
        EXPECT_EQ(image.GetPixel(p.x, p.y), p.argb) << p.file << " at " << p.x << ", " << p.y;
    }
}

TEST_F(GLFrameTest, OnePixelCopyGivesThePixelUnderAPoint)
{
    DPY_SurfaceApi pixel, readBack;
    // The first surface is the stretch destination. GetRenderTargetData then copies it into the
    // second one, the surface that ReadToImage turns into an image.
    ASSERT_TRUE(pixel.Create(0, 1, 1, DPY_SurfaceApi::kTextureTarget));
    ASSERT_TRUE(readBack.Create(0, 1, 1, DPY_SurfaceApi::kFbCopyDest));
    const struct
    {
        int32_t x, y;
        uint32_t rgb;
    } points[] = {{10, 20, 0x0000FF}, {40, 5, 0xFF0000}};
    for (const auto& p : points)
    {
        // (10, 20) lies in the blue half and (40, 5) in the red one, so each check shows that the
        // stretch reads from the point given.
        const GUI::Rect under{p.x, p.y, 1, 1};
        ASSERT_TRUE(pixel.StretchTo(&under, *target->ColorSurface()->Api()));
        ASSERT_EQ(device().GetRenderTargetData(pixel.Surface(), readBack.Surface()), S_OK);
        const std::unique_ptr<DPY::Image> image = readBack.ReadToImage();
        ASSERT_NE(image, nullptr);
        // Masking with 0xFFFFFF compares only RGB, so whatever alpha the copy keeps does not
        // matter.
        EXPECT_EQ(image->GetPixel(0, 0) & 0xFFFFFF, p.rgb) << p.x << ", " << p.y;
    }
}
TEST_F(GLFrameTest, UploadedTextureIsSampledWhereDrawn)
{
    // Texture names resolve inside the data folder: the test's folder is it.
    const boost::filesystem::path previous = boost::filesystem::current_path();
    // The working directory is process-wide. Back's destructor restores it however the test
    // leaves, including a failed ASSERT.
    boost::filesystem::current_path(folder_);
    struct Back
    {
        boost::filesystem::path folder;
        ~Back() { boost::filesystem::current_path(folder); }
    } back{previous};
    // StartDisplay does not create the display handlers, so the driver and texture handler are
    // made here before the texture lookup.
    DPY::Driver::Instance();
    DPY::TextureHandler::Instance();

    // A texture file found by name, resized to a power of two, uploaded and drawn over the whole back buffer.
    // 6x4, left half green and right half yellow: resized to 8x4 before the upload.
    boost::filesystem::create_directories(folder_ / "textures");
    DPY::Image image;
    image.Create(DPY::kFormat8888, 6, 4);
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 6; ++x)
            image.SetPixel(x, y, x < 3 ? 0xFF00FF00 : 0xFFFFFF00);
    ASSERT_TRUE(image.SavePNG("textures/halves.png"));
    DPY::TextureHandler::InstancePointer()->AddDirectory("textures");

    DPY::AbstractTexture* texture = DPY::TextureHandler::InstancePointer()->Get("halves");
    ASSERT_NE(texture, nullptr);
    // The width 6 rounds up to 8, the next power of two. The height 4 already is one, so it stays.
    EXPECT_EQ(texture->Width(), 8u);
    EXPECT_EQ(texture->Height(), 4u);

    DPY::Driver& driver = *DPY::Driver::InstancePointer();
    driver.SetLighting(false);
    driver.SetZEnable(false);
    struct Vertex
    {
        float x, y, z, rhw, u, v;
    };
    // Counter-clockwise on screen: the cache's default culls clockwise triangles.
    const Vertex quad[4] = {{-0.5f, -0.5f, 0.5f, 1, 0, 0},
                            {-0.5f, 47.5f, 0.5f, 1, 0, 1},
                            {63.5f, -0.5f, 0.5f, 1, 1, 0},
                            {63.5f, 47.5f, 0.5f, 1, 1, 1}};
    Device& device = GLFrameTest::device();
    device.Clear(0, nullptr, CLEAR_TARGET, 0xFF000000, 1.0f, 0);
    // The texture is bound through the display layer, and stage 1 is set empty. The colour op then
    // selects only stage 0's texture.
    DPY::SetStageTexture(texture, 0);
    device.SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG1);
    device.SetTextureStageState(0, TSS_COLORARG1, TA_TEXTURE);
    DPY::SetStageTexture(nullptr, 1);
    // One texture coordinate set is shifted into the FVF's texture count, which matches the u, v
    // pair in Vertex.
    device.SetFVF(FVF_XYZRHW | 1 << FVF_TEXCOUNT_SHIFT);
    ASSERT_EQ(device.DrawPrimitiveUP(PT_TRIANGLESTRIP, 2, quad, sizeof(Vertex)), S_OK);

    Texture* copy = nullptr;
    ASSERT_EQ(device.CreateTexture(64, 48, 1, 0, FMT_A8R8G8B8, POOL_SYSTEMMEM, &copy), S_OK);
    Surface* level = nullptr;
    Surface* backBuffer = nullptr;
    copy->GetSurfaceLevel(0, &level);
    device.GetBackBuffer(0, 0, &backBuffer);
    ASSERT_EQ(device.GetRenderTargetData(backBuffer, level), S_OK);
    const auto* pixels = reinterpret_cast<const uint32_t*>(level->Bytes().data());
    // Points away from the middle and the edges, where the bilinear sampler (wrapping) mixes the halves.
    const struct
    {
        uint32_t x, y, argb;
    } points[] = {{4, 2, 0xFF00FF00}, {10, 40, 0xFF00FF00}, {56, 2, 0xFFFFFF00}, {50, 45, 0xFFFFFF00}};
    for (const auto& p : points)
        EXPECT_EQ(pixels[p.y * 64 + p.x], p.argb) << p.x << ", " << p.y;
    backBuffer->Release();
    level->Release();
    copy->Release();
    EXPECT_EQ(device.Present(), S_OK);
}
} // namespace

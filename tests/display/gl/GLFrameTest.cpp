#include "core/FileTestSupport.h"
#include "display/Api.h"
#include "display/Image.h"
#include "display/RenderTarget.h"
#include "display/Screen.h"
#include "display/ShaderConstants.h"
#include "display/Startup.h"
#include "display/Surface.h"
#include "support/OffscreenVideo.h"

#include <gtest/gtest.h>

using namespace GPU;

namespace
{
// The display started as the application starts it, on the real GL device, with a
// main render target over its back buffer: left half blue, right half red.
class GLFrameTest : public ZephTest::FileTest
{
protected:
    void SetUp() override
    {
        ZephTest::FileTest::SetUp();
        UseOffscreenVideo();
        GPU::UseNullMachine(nullptr);
        DPY::Screen = DPY_Screen();
        DPY::Screen.width = 64;
        DPY::Screen.height = 48;
        ASSERT_TRUE(DPY_Api::InitDirect3D());
        ASSERT_TRUE(DPY::InitializeDisplay());
        DPY_ShaderGlobalConstantStorage::Instance();
        target = std::make_unique<DPY_RenderTarget>(7, nullptr, 64, 48);
        target->clearColor = 0xFFFF0000;
        target->Clear(7);
        const GPU::Rect left{0, 0, 32, 48};
        device().Clear(1, &left, CLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
    }

    void TearDown() override
    {
        target.reset();
        DPY::ShutdownDisplay();
        DPY::ClearModeList(DPY::Screen);
        ZephTest::FileTest::TearDown();
    }

    static GPU::Device& device() { return *DPY_Api::InstancePointer()->Device(); }

    std::unique_ptr<DPY_RenderTarget> target;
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
    const struct
    {
        uint32_t x, y, argb;
    } points[] = {{0, 0, 0xFF0000FF}, {31, 47, 0xFF0000FF}, {32, 0, 0xFFFF0000}, {63, 47, 0xFFFF0000}};
    for (const auto& p : points)
        EXPECT_EQ(image.GetPixel(p.x, p.y), p.argb) << p.x << ", " << p.y;
}

TEST_F(GLFrameTest, OnePixelCopyGivesThePixelUnderAPoint)
{
    DPY_SurfaceApi pixel, readBack;
    ASSERT_TRUE(pixel.Create(0, 1, 1, DPY_SurfaceApi::kTextureTarget));
    ASSERT_TRUE(readBack.Create(0, 1, 1, DPY_SurfaceApi::kFbCopyDest));
    const struct
    {
        int32_t x, y;
        uint32_t rgb;
    } points[] = {{10, 20, 0x0000FF}, {40, 5, 0xFF0000}};
    for (const auto& p : points)
    {
        const GUI::Rect under{p.x, p.y, 1, 1};
        ASSERT_TRUE(pixel.StretchTo(&under, *target->ColorSurface()->Api()));
        ASSERT_EQ(device().GetRenderTargetData(pixel.Surface(), readBack.Surface()), S_OK);
        const std::unique_ptr<DPY::Image> image = readBack.ReadToImage();
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->GetPixel(0, 0) & 0xFFFFFF, p.rgb) << p.x << ", " << p.y;
    }
}
} // namespace

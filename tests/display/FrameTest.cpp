/*
 * Checks how display start-up, render targets, the driver and surfaces behave against a null
 * device whose recorded calls the fixture can count by name. Most tests first call StartDisplay,
 * which starts the device and display and takes references on the constant dictionary, the global
 * constant storage and the driver. TearDown shuts the display down and drops those references, so
 * each test begins with none. Results that depend on a frame are read after a Begin/End pair,
 * either from the recorded device calls or from the global shader constant storage. A few plain
 * tests check name lookups, rectangle intersection, surface copies and the orthographic light
 * projection without a frame.
 */
#include "NullDisplayFixture.h"
#include "display/Driver.h"
#include "display/Image.h"
#include "display/Light.h"
#include "display/LightProjection.h"
#include "display/RenderTarget.h"
#include "display/Startup.h"
#include "display/Surface.h"
#include "math/SPM/Camera.h"
#include "platform/window/Messages.h"

#include <cmath>
#include <cstring>

using namespace GPU;

namespace
{
class FrameTest : public NullDisplayTest
{
protected:
    // The order matters here: the display is shut down before its mode list is cleared, and the
    // base fixture's teardown runs last.
    void TearDown() override
    {
        DPY::ShutdownDisplay();
        DPY::ClearModeList(DPY::Screen);
        // The dictionary is reference counted, so releasing until no instance remains drops every
        // reference a test took, however many times it called Instance().
        while (DPY_ShaderConstantDictionary::InstancePointer())
            DPY_ShaderConstantDictionary::Release();
        NullDisplayTest::TearDown();
    }

    // The display as the application starts it, with the first three singletons taken.
    void StartDisplay()
    {
        // The device must exist before InitializeDisplay. ASSERT_TRUE returns only from this
        // helper, so a test carries on after a failed start-up unless it checks for it.
        ASSERT_TRUE(DPY_Api::InitDirect3D());
        ASSERT_TRUE(DPY::InitializeDisplay());
        DPY_ShaderConstantDictionary::Instance();
        DPY_ShaderGlobalConstantStorage::Instance();
        DPY::Driver::Instance();
    }

    // Counts are compared before and after a step, because start-up itself records calls.
    size_t CountCalls(const std::string& name) { return CallsNamed(name).size(); }

    static void ExpectFloat4(int32_t constant, float x, float y, float z, float w, const char* what)
    {
        // The storage must already exist, so this is only called after StartDisplay.
        const float* v = DPY_ShaderGlobalConstantStorage::InstancePointer()->At(constant);
        EXPECT_NEAR(v[0], x, 1e-6f) << what;
        EXPECT_NEAR(v[1], y, 1e-6f) << what;
        EXPECT_NEAR(v[2], z, 1e-6f) << what;
        EXPECT_NEAR(v[3], w, 1e-6f) << what;
    }
};

TEST_F(FrameTest, ZerosInTheRequestBecomeTheDefaultSizeBeforeTheDeviceIsMade)
{
    // A zero in any of these three fields asks for the default, which is 640 by 480 with 16 depth
    // bits.
    DPY::Screen.width = 0;
    DPY::Screen.height = 0;
    DPY::Screen.depthBits = 0;
    StartDisplay();
    EXPECT_EQ(DPY::Screen.width, 640);
    EXPECT_EQ(DPY::Screen.height, 480);
    EXPECT_EQ(DPY::Screen.depthBits, 16);
    EXPECT_EQ(DPY_Api::InstancePointer()->PresentParameters().BackBufferWidth, 640u) << "the device got the size too";
    // The mode list holds one windowed entry. Its 32 depth bits come from the device's depth
    // format, not from the 16 requested.
    ASSERT_EQ(DPY::Screen.modes.size(), 1u);
    EXPECT_EQ(DPY::Screen.modes[0].flags, DPY_ScreenMode::kWindowed);
    EXPECT_EQ(DPY::Screen.modes[0].width, 640);
    EXPECT_EQ(DPY::Screen.modes[0].depthBits, 32) << "the device's D32 depth format";
    EXPECT_NE(DPY::Screen.window, nullptr);
    DPY::ClearModeList(DPY::Screen);
    EXPECT_TRUE(DPY::Screen.modes.empty());
}

TEST_F(FrameTest, UnmetFullScreenRequestOpensWindowed)
{
    // 1234 by 567 matches no listed mode, so the request falls back to windowed and mode 0.
    DPY::Screen.windowed = false;
    DPY::Screen.width = 1234;
    DPY::Screen.height = 567;
    StartDisplay();
    EXPECT_TRUE(DPY::Screen.windowed);
    EXPECT_EQ(DPY::Screen.chosenMode, 0);
}

TEST_F(FrameTest, WithoutTheModeListTheRequestStaysAsWritten)
{
    // With the mode list off, nothing checks the full-screen request, so it keeps its size and
    // stays full screen.
    DPY::Screen.useModeList = false;
    DPY::Screen.windowed = false;
    DPY::Screen.width = 1234;
    DPY::Screen.height = 567;
    StartDisplay();
    EXPECT_FALSE(DPY::Screen.windowed);
    EXPECT_EQ(DPY::Screen.width, 1234);
    EXPECT_EQ(DPY::Screen.height, 567);
}

TEST_F(FrameTest, ShutDownReleasesOnceAndTheSecondTimeNothing)
{
    StartDisplay();
    // This takes a second driver reference, so shutdown drops the count from 2 to 1 and the driver
    // survives.
    DPY::Driver::Instance(); // another holder
    DPY::ShutdownDisplay();
    EXPECT_EQ(DPY_Api::InstancePointer(), nullptr) << "the start-up's reference was the last";
    EXPECT_EQ(DPY::Screen.window, nullptr);
    ASSERT_NE(DPY::Driver::InstancePointer(), nullptr) << "the other holder keeps the driver";
    EXPECT_EQ(DPY::Driver::InstancePointer()->ReferenceCount(), 1);
    // Dropping the last reference frees the driver, and the second shutdown then finds nothing
    // left to release.
    DPY::Driver::Release();
    DPY::ShutdownDisplay();
    EXPECT_EQ(DPY::Driver::InstancePointer(), nullptr);
}

TEST_F(FrameTest, ClearFlagsFollowTheDepthFormat)
{
    const struct
    {
        Format format;
        uint32_t flags;
    } cases[] = {
        {FMT_D24S8, 6}, {FMT_D16, 2}, {FMT_D32, 2}, {FMT_D15S1, 6}, {FMT_D24X8, 2}, {FMT_A8R8G8B8, 0},
    };
    // In these expectations colour is bit 1, depth 2 and stencil 4. Formats with stencil give 6,
    // depth-only ones give 2, and a colour format gives 0.
    for (const auto& c : cases)
        EXPECT_EQ(DPY::ClearFlagsOfDepthFormat(c.format), c.flags) << "format " << c.format;

    StartDisplay();
    DPY_RenderTarget target(DPY_RenderTarget::kCreateColorSurface | DPY_RenderTarget::kCreateDepthSurface, nullptr, 640,
                            480);
    // 3 is colour 1 plus depth 2, because the device's D32 surface has no stencil.
    EXPECT_EQ(target.ClearFlags(), 3) << "the device's D32 depth surface";
    DPY_Surface depth24;
    ASSERT_TRUE(depth24.Create(-1, 640, 480, DPY_Surface::kDepth24Stencil8, DPY_SurfaceApi::kDepth));
    target.SetDepthSurface(&depth24);
    // Swapping in a depth surface with stencil adds bit 4, giving 7.
    EXPECT_EQ(target.ClearFlags(), 7);
    DPY_Surface noStorage;
    target.SetDepthSurface(&noStorage);
    // A default-constructed surface adds no bits, which leaves only the colour bit 1.
    EXPECT_EQ(target.ClearFlags(), 1) << "a depth surface without storage";
}

TEST_F(FrameTest, DepthBiasUnitsAreOfTheCurrentTargetsCameraDepth)
{
    StartDisplay();
    DPY::Driver& driver = DPY::Driver::Instance();
    driver.SetDepthBias(0.5f);
    // With no render target begun there is no camera to measure units against, so the earlier bias
    // of 0.5 remains.
    driver.SetDepthBiasUnits(-1);
    EXPECT_EQ(driver.GetDepthBias(), 0.5f) << "no current render target: the bias stays";

    DPY_RenderTarget target(7, nullptr, 640, 480);
    target.Camera()->Near = 2.0f;
    target.Camera()->Far = 52.0f;
    ASSERT_TRUE(target.Begin());
    // One unit is 1/(Far − Near) = 1/(52 − 2) = 1/50, so −1 unit gives −0.02.
    driver.SetDepthBiasUnits(-1);
    EXPECT_EQ(driver.GetDepthBias(), -1.0f / 50.0f) << "one unit a fiftieth of the depth range, nearer";
    const std::vector<Call> states = CallsNamed("SetRenderState");
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.back().args[0], uint32_t(RS_DEPTHBIAS));
    float written;
    // The render state carries its float as raw bits in a 32-bit argument, so the bits are copied
    // out rather than converted.
    std::memcpy(&written, &states.back().args[1], sizeof written);
    EXPECT_EQ(written, -1.0f / 50.0f) << "and on the device";
    driver.SetDepthBiasUnits(0);
    EXPECT_EQ(driver.GetDepthBias(), 0.0f);
    target.End();
    // After End there is no current target again, so 3 units leave the bias of 0 that was set
    // before.
    driver.SetDepthBiasUnits(3);
    EXPECT_EQ(driver.GetDepthBias(), 0.0f) << "the frame is over";
}

TEST_F(FrameTest, TargetWithoutCreationFlagsHasNothingAndDoesNotClear)
{
    StartDisplay();
    const size_t clears = CountCalls("Clear");
    DPY_RenderTarget target(0, nullptr, 640, 480);
    EXPECT_EQ(target.ColorSurface(), nullptr);
    EXPECT_EQ(target.DepthSurface(), nullptr);
    EXPECT_EQ(target.Camera(), nullptr);
    EXPECT_EQ(target.ClearFlags(), 0);
    // Constructing the target records no Clear call.
    EXPECT_EQ(CountCalls("Clear"), clears);
    EXPECT_FALSE(target.Begin()) << "no colour surface";
}

TEST_F(FrameTest, TransformsAreSetOncePerBeginEndPair)
{
    StartDisplay();
    DPY_RenderTarget target(7, nullptr, 640, 480);
    // Only projection SetTransform calls are counted, because view and world transforms are
    // recorded too.
    const auto projections = [this]
    {
        size_t count = 0;
        for (const Call& call : CallsNamed("SetTransform"))
            count += call.args[0] == TS_PROJECTION;
        return count;
    };
    const size_t before = projections();
    ASSERT_TRUE(target.Begin());
    EXPECT_EQ(DPY::CurrentRenderTarget, &target);
    // Begin already set the projection, and this explicit call in the same frame adds none, so the
    // count rises by only one.
    target.Api()->SetupTransforms();
    EXPECT_EQ(projections(), before + 1);
    target.End();
    EXPECT_EQ(DPY::CurrentRenderTarget, nullptr);
    ASSERT_TRUE(target.Begin());
    // A second Begin sets the projection again without SetupTransforms being called.
    EXPECT_EQ(projections(), before + 2);
    target.End();
    // For the full viewport, u = 0.5·x + 0.5 and v = −0.5·y + 0.5 map clip −1..1 onto 0..1 with y
    // flipped.
    ExpectFloat4(DPY::g_TexcoordScreenTransform, 0.5f, -0.5f, 0.5f, 0.5f, "full viewport");
    ExpectFloat4(DPY::g_Viewport, 640.0f, 480.0f, 0.0f, 0.0f, "viewport");
    ExpectFloat4(DPY::g_DepthRange, 0.0f, 1.0f, 1.0f, 1.0f, "depth range");
}

TEST_F(FrameTest, ViewportOnPartOfTheSurfaceMapsClipSpaceIntoIt)
{
    StartDisplay();
    DPY_RenderTarget target(7, nullptr, 640, 480);
    const GUI::Rect quarter{320, 240, 320, 240};
    // For this quarter the horizontal scale is 320/(2·640) = 0.25 and the offset (320 + 160)/640 =
    // 0.75. Vertically the scale is 240/(2·480) = 0.25, negated, and the offset (240 + 120)/480 =
    // 0.75.
    target.SetViewport(&quarter);
    ASSERT_TRUE(target.Begin());
    target.End();
    // Clip x -1..1 to u 0.5..1, clip y 1..-1 to v 0.5..1.
    ExpectFloat4(DPY::g_TexcoordScreenTransform, 0.25f, -0.25f, 0.75f, 0.75f, "lower right quarter");
    const GUI::Rect beyond{600, 400, 100, 100};
    target.SetViewport(&beyond);
    // 600 + 100 overruns the 640-wide surface, leaving 640 − 600 = 40. Vertically 480 − 400 leaves
    // 80.
    EXPECT_EQ(target.ColorSurface()->Viewport().width, 40u) << "clipped to the surface";
    EXPECT_EQ(target.ColorSurface()->Viewport().height, 80u);
}

TEST_F(FrameTest, WorldConstantsCombineWithTheFramesViewAndProjection)
{
    StartDisplay();
    DPY_RenderTarget target(7, nullptr, 640, 480);
    // The camera sits 20 units along negative z with no rotation.
    target.Camera()->Node.SetLocalMatrix(SPM::Mtx4(SPM::Mtx3::GetIdentity(), SPM::V3d(0.0f, 0.0f, -20.0f)));
    ASSERT_TRUE(target.Begin());
    const SPM::Mtx4 world(SPM::Mtx3::GetIdentity(), SPM::V3d(1.0f, 2.0f, 3.0f));
    DPY::Driver::InstancePointer()->SetTransform(TS_WORLD, world);
    target.End();
    // The world origin taken through the camera's own view matrix.
    const SPM::V3d expected = target.Camera()->GetViewMatrix().TransformPoint(world.pos);
    const float* worldView = DPY_ShaderGlobalConstantStorage::InstancePointer()->At(DPY::g_mWorldView);
    // The constant is stored transposed, so the translation sits at elements 3, 7 and 11 of the
    // sixteen floats.
    EXPECT_NEAR(worldView[3], expected.x, 1e-5f) << "transposed: translation in the last column";
    EXPECT_NEAR(worldView[7], expected.y, 1e-5f);
    EXPECT_NEAR(worldView[11], expected.z, 1e-5f);
    EXPECT_NEAR(std::fabs(expected.z), 23.0f, 1e-5f) << "twenty units from the camera, three beyond";
    // Its clip w is its view depth under a perspective projection.
    const float* wvp = DPY_ShaderGlobalConstantStorage::InstancePointer()->At(DPY::g_mWorldViewProjection);
    // Element 15 is clip w, which a perspective projection fills with view depth, so it equals the
    // view z.
    EXPECT_NEAR(wvp[15], expected.z, 1e-4f);
}

TEST_F(FrameTest, WindowMessagesResizeTheDeviceAndAnswerTheRest)
{
    StartDisplay();
    DPY_RenderTarget target(7, nullptr, 640, 480);
    SYS_Window& window = *DPY::Screen.window;
    int result = -1;
    // WM_SIZE carries the width in the low 16 bits and the height in the high 16 bits of the last
    // parameter. A zero-by-zero size is raised to 1 by 1 on the back buffer.
    EXPECT_EQ(window.messageSignal(Win::WM_SIZE, 0, 0, &result), BL::kHandled);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(DPY_Api::InstancePointer()->PresentParameters().BackBufferWidth, 1u) << "a zero size becomes 1";
    EXPECT_EQ(DPY_Api::InstancePointer()->PresentParameters().BackBufferHeight, 1u);
    // (300 << 16) | 400 means 400 wide and 300 high.
    EXPECT_EQ(window.messageSignal(Win::WM_SIZE, 0, (300u << 16) | 400u, &result), BL::kHandled);
    EXPECT_EQ(DPY_Api::InstancePointer()->PresentParameters().BackBufferWidth, 400u);
    EXPECT_EQ(target.ColorSurface()->Viewport().width, 400u) << "the surfaces follow while windowed";
    EXPECT_EQ(target.ColorSurface()->Viewport().height, 300u);
    // Growing to 800 by 600 checks that the surfaces resize upward as well as down, through both
    // the surface and its API object.
    window.messageSignal(Win::WM_SIZE, 0, (600u << 16) | 800u, &result);
    EXPECT_EQ(target.ColorSurface()->Viewport().width, 800u) << "and grow with the new back buffer";
    EXPECT_EQ(target.ColorSurface()->Api()->Viewport().height, 600u);

    const struct
    {
        unsigned message;
        BL::CbkReturnType answer;
        int result;
    } cases[] = {
        {Win::WM_ERASEBKGND, BL::kHandled, 1},
        {Win::WM_SIZING, BL::kHandled, 1},
        {Win::WM_NCHITTEST, BL::kNotHandled, -1},
        {Win::WM_CONTEXTMENU, BL::kNotHandled, -1},
    };
    // Background erase and sizing are answered as handled with result 1. Hit testing and context
    // menus are not handled, and result stays untouched.
    for (const auto& c : cases)
    {
        result = -1;
        EXPECT_EQ(target.Api()->OnWindowMessage(&target, c.message, 0, 0, &result), c.answer) << c.message;
        EXPECT_EQ(result, c.result) << c.message;
    }
}

TEST_F(FrameTest, ClearUsesOnlyTheBitsItsSurfacesAllow)
{
    StartDisplay();
    DPY_RenderTarget target(DPY_RenderTarget::kCreateColorSurface | DPY_RenderTarget::kCreateCamera, nullptr, 640, 480);
    // The colour is passed through unchanged as the third Clear argument.
    target.clearColor = 0xFF102030;
    // 7 asks for colour, depth and stencil, but without a depth surface only the colour bit 1
    // survives.
    target.Clear(7);
    const std::vector<Call> clears = CallsNamed("Clear");
    ASSERT_FALSE(clears.empty());
    EXPECT_EQ(clears.back().args[1], uint32_t(CLEAR_TARGET)) << "no depth surface: the target only";
    EXPECT_EQ(clears.back().args[2], 0xFF102030u);
}

TEST_F(FrameTest, LightAtNinetyDegreesPointsDownAndAddsTheDriversAmbient)
{
    StartDisplay();
    DPY_RenderTarget target(7, nullptr, 640, 480);
    ASSERT_TRUE(target.Begin());
    DPY_Light light;
    light.light.Direction = Vector3{5.0f, 5.0f, 5.0f};
    // Angles of 90 and 0 give a straight-down direction, replacing the Direction written above.
    ASSERT_TRUE(light.SetDirectional(DPY::Color(1.0f, 0.5f, 0.25f, 1.0f), 90.0f, 0.0f));
    light.ApplyShaderConstants(*target.Api());
    target.End();
    ExpectFloat4(DPY::g_WorldLightDirection, 0.0f, -1.0f, 0.0f, 0.0f, "down, whatever the record held");
    // The 0.08 on each channel comes from the driver, not from the light.
    ExpectFloat4(DPY::g_cLightAmbient, 0.08f, 0.08f, 0.08f, 1.0f, "the driver's ambient");
    ExpectFloat4(DPY::g_cLightDirectional, 1.0f, 0.5f, 0.25f, 1.0f, "diffuse");
    ExpectFloat4(DPY::g_LightDirectionalBackColor, 0.0f, 0.0f, 0.0f, 1.0f, "back colour");
    float a = 0.0f, b = 0.0f;
    light.GetAngles(a, b);
    EXPECT_NEAR(a, 90.0f, 1e-3f);
    EXPECT_NEAR(b, 0.0f, 1e-3f);

    // The direction is seeded with 7s so the next call can be seen not to overwrite it.
    DPY_ShaderGlobalConstantStorage::InstancePointer()->SetFloat4(DPY::g_WorldLightDirection, 7, 7, 7, 7);
    DPY_Light neverReset;
    neverReset.ApplyShaderConstants(*target.Api());
    ExpectFloat4(DPY::g_WorldLightDirection, 7, 7, 7, 7, "a light never reset writes no direction");
}

TEST(SurfaceNames, TypesAndFormatsByExactName)
{
    const struct
    {
        const char* name;
        int32_t code;
    } types[] = {{"FbColor", 1}, {"FbDepth", 2}, {"TextureTarget", 4}, {"Depth", 5}, {"FbCopyDest", 6},
                 {"fbdepth", 1}, {"", 1}},
      formats[] = {{"RGB15", 1},    {"RGB16", 2},    {"RGB24", 6},    {"RGBA16", 0},
                   {"R4G4B4A4", 3}, {"RGBA32", 7},   {"I8", 5},       {"float32", 8},
                   {"depth16", 11}, {"depth32", 13}, {"depth24", 14}, {"depth24stencil8", 16},
                   {"rgba32", 7},   {"RGB15 ", 7}};
    // Type names match exactly and case-sensitively. An unknown or empty name gives 1, the same
    // code as "FbColor".
    for (const auto& t : types)
        EXPECT_EQ(DPY_Surface::TypeFromString(t.name), t.code) << '"' << t.name << '"';
    // Unknown format names, including lower case and a trailing space, give 7, the same code as
    // "RGBA32".
    for (const auto& f : formats)
        EXPECT_EQ(DPY_Surface::FormatFromString(f.name), f.code) << '"' << f.name << '"';
}

TEST(RectIntersect, OverlapsAndEmptyResults)
{
    const struct
    {
        GUI::Rect a, b, expected;
        const char* what;
    } cases[] = {
        {{0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}, "overlap"},
        {{0, 0, 10, 10}, {20, 20, 5, 5}, {20, 20, 0, 0}, "apart: zero size"},
        {{0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}, "inside"},
    };
    for (const auto& c : cases)
    {
        // Disjoint rectangles give b's origin with zero width and height, never a negative size.
        const GUI::Rect r = GUI::Rect::Intersect(c.a, c.b);
        EXPECT_EQ(r.x, c.expected.x) << c.what;
        EXPECT_EQ(r.y, c.expected.y) << c.what;
        EXPECT_EQ(r.width, c.expected.width) << c.what;
        EXPECT_EQ(r.height, c.expected.height) << c.what;
    }
}
} // namespace

namespace
{
// Two system-memory copy surfaces, as the engine keeps for read-backs.
class SurfaceCopyTest : public FrameTest
{
protected:
    // Each pixel gets CopyBytesPerPixel bytes of value, and rows are stepped by the lock's pitch,
    // which can exceed a row's width in bytes. A 16-bit surface takes only the value's first two
    // bytes in memory order.
    static void Fill(DPY_SurfaceApi& surface, uint32_t value)
    {
        LockedRect locked;
        ASSERT_EQ(surface.Texture()->LockRect(0, &locked, nullptr, 0), S_OK);
        const uint32_t bytes = surface.CopyBytesPerPixel();
        for (uint32_t y = 0; y < surface.FullHeight(); ++y)
            for (uint32_t x = 0; x < surface.FullWidth(); ++x)
                std::memcpy(static_cast<uint8_t*>(locked.Bits) + y * uint32_t(locked.Pitch) + x * bytes, &value, bytes);
        surface.Texture()->UnlockRect(0);
    }

    // This reads 4 bytes, so it suits only 32-bit surfaces. A failed lock returns a fixed marker
    // value that none of these expectations equal, so the comparison fails.
    static uint32_t Pixel(DPY_SurfaceApi& surface, uint32_t x, uint32_t y)
    {
        LockedRect locked;
        if (Failed(surface.Texture()->LockRect(0, &locked, nullptr, LOCK_READONLY)))
            return 0xDEADBEEF;
        uint32_t value = 0;
        std::memcpy(&value, static_cast<const uint8_t*>(locked.Bits) + y * uint32_t(locked.Pitch) + x * 4, 4);
        surface.Texture()->UnlockRect(0);
        return value;
    }
};

TEST_F(SurfaceCopyTest, SixteenBitPixelsWidenToOpaqueThirtyTwoBit)
{
    StartDisplay();
    DPY_SurfaceApi narrow, wide;
    ASSERT_TRUE(narrow.Create(DPY_Surface::kRGB16, 2, 2, DPY_SurfaceApi::kFbCopyDest));
    ASSERT_TRUE(wide.Create(DPY_Surface::kRGBA32, 4, 4, DPY_SurfaceApi::kFbCopyDest));
    ASSERT_EQ(narrow.Description().Format, FMT_R5G6B5);
    const struct
    {
        uint32_t source, expected;
    } cases[] = {{0x0000, 0xFF070307}, {0xFFFF, 0xFFFFFFFF}, {0xF800, 0xFFFF0307}};
    for (const auto& c : cases)
    {
        Fill(narrow, c.source);
        ASSERT_TRUE(wide.CopyRect(nullptr, nullptr, narrow, false));
        EXPECT_EQ(Pixel(wide, 3, 3), c.expected) << std::hex << c.source;
    }
}

TEST_F(SurfaceCopyTest, BlendedCopyKeepsTransparentPixelsAndReplacesOpaqueOnes)
{
    StartDisplay();
    DPY_SurfaceApi over, under;
    ASSERT_TRUE(over.Create(DPY_Surface::kRGBA32, 2, 2, DPY_SurfaceApi::kFbCopyDest));
    ASSERT_TRUE(under.Create(DPY_Surface::kRGBA32, 2, 2, DPY_SurfaceApi::kFbCopyDest));
    const struct
    {
        uint32_t source, expected;
        const char* what;
    } cases[] = {
        {0x00FFFFFF, 0xFF204060, "alpha 0 leaves the destination"},
        {0xFF102030, 0xFF102030, "alpha 255 replaces it"},
        {0x80FF4060, 0xBF904060, "half way: every component, alpha too, moves by 128/255"},
    };
    for (const auto& c : cases)
    {
        Fill(under, 0xFF204060);
        Fill(over, c.source);
        ASSERT_TRUE(under.CopyRect(nullptr, nullptr, over, true));
        EXPECT_EQ(Pixel(under, 1, 1), c.expected) << c.what;
    }
}

TEST_F(SurfaceCopyTest, RectanglesAreClippedToBothSurfacesAndEmptyOnesRefused)
{
    StartDisplay();
    DPY_SurfaceApi small, large;
    ASSERT_TRUE(small.Create(DPY_Surface::kRGBA32, 2, 2, DPY_SurfaceApi::kFbCopyDest));
    ASSERT_TRUE(large.Create(DPY_Surface::kRGBA32, 8, 8, DPY_SurfaceApi::kFbCopyDest));
    Fill(small, 0xFF00FF00);
    Fill(large, 0xFF000000);
    // The source rectangle runs past the 2×2 source and the destination rectangle past the 8×8
    // destination. A zero-width rectangle on either side makes CopyRect refuse.
    const GUI::Rect beyondSource{1, 1, 50, 50}, beyondDestination{6, 6, 50, 50}, empty{0, 0, 0, 4};
    EXPECT_TRUE(large.CopyRect(&beyondSource, &beyondDestination, small, true)) << "no read or write outside";
    EXPECT_EQ(Pixel(large, 7, 7), 0xFF00FF00u);
    // (5,5) lies before the destination rectangle's corner at (6,6), so it keeps its black fill.
    EXPECT_EQ(Pixel(large, 5, 5), 0xFF000000u);
    EXPECT_FALSE(large.CopyRect(&empty, nullptr, small, false));
    EXPECT_FALSE(large.CopyRect(nullptr, &empty, small, false));
}

TEST(LightProjection, OrthoOffCenterMapsTheBoxToClipSpace)
{
    // Depth maps to 0..1 and translation sits in the last row. m00 = 2/(3 − −1) = 0.5, m11 = 2/(2
    // − −2) = 0.5 and m22 = 1/(12 − 2) = 0.1. Row 3 holds −(3 + −1)/4 = −0.5, 0 and −2/10 = −0.2.
    const SPM::Matrix4x4 m = DPY::OrthoOffCenter(SPM::V3d(-1.0f, -2.0f, 2.0f), SPM::V3d(3.0f, 2.0f, 12.0f));
    const struct
    {
        int row, column;
        float value;
    } entries[] = {{0, 0, 0.5f},  {1, 1, 0.5f}, {2, 2, 0.1f}, {3, 0, -0.5f}, {3, 1, 0.0f},
                   {3, 2, -0.2f}, {3, 3, 1.0f}, {0, 1, 0.0f}, {2, 3, 0.0f}};
    for (const auto& e : entries)
        EXPECT_NEAR(m.m[e.row][e.column], e.value, 1e-6f) << e.row << ", " << e.column;
    SPM::V3d minimum, maximum;
    // An empty list leaves the bounds at the largest float and its negative, so any later point
    // replaces them.
    DPY::ComputePointBounds({}, minimum, maximum);
    EXPECT_EQ(minimum.x, 3.4028235e38f);
    EXPECT_EQ(maximum.z, -3.4028235e38f);
    // Bounds are taken per axis, so the minimum y of −2 and the maximum z of 3 come from different
    // points.
    DPY::ComputePointBounds({SPM::V3d(1, -2, 3), SPM::V3d(-1, 2, 0)}, minimum, maximum);
    EXPECT_EQ(minimum.y, -2.0f);
    EXPECT_EQ(maximum.z, 3.0f);
}
} // namespace

/*
 * Creates the display API against a null device whose capabilities, formats and queued call
 * results each test sets through machine, then reads the recorded device calls back from Log.
 * Creations picks out each CreateDevice call, so a test can see which fallbacks creation tried and
 * in what order. Table tests call TearDown and SetUp between cases, so each case starts with a
 * fresh display and an empty log. Other tests cover device loss and reset order, resizing, error
 * text, the single fatal error, and the depth-stencil and display-mode picks.
 */
#include "NullDisplayFixture.h"

#include "platform/window/Messages.h"
#include "support/LogCapture.h"

using namespace GPU;

namespace
{
// The multisample type and back-buffer size of each CreateDevice call.
struct Creation
{
    uint32_t type, multisample, windowed, width, height;
};

std::vector<Creation> Creations(const CallLog& log)
{
    std::vector<Creation> creations;
    for (const Call& call : log)
        if (call.name == "CreateDevice")
            creations.push_back({call.args[1], call.args[4], call.args[3], call.args[5], call.args[6]});
    return creations;
}
} // namespace

TEST_F(NullDisplayTest, WindowedDeviceTakesTheRequestedClientSize)
{
    // In windowed mode the back buffer takes the Screen size unchanged.
    DPY::Screen.width = 800;
    DPY::Screen.height = 600;
    DPY_Api& api = CreateDisplay();
    ASSERT_NE(api.Device(), nullptr);
    EXPECT_TRUE(api.IsWindowed());
    EXPECT_EQ(api.PresentParameters().BackBufferWidth, 800u);
    EXPECT_EQ(api.PresentParameters().BackBufferHeight, 600u);
    EXPECT_FALSE(api.PresentParameters().EnableAutoDepthStencil);
    EXPECT_EQ(api.PresentParameters().AutoDepthStencilFormat, FMT_D32) << "the most depth bits";
    EXPECT_EQ(api.BehaviourFlags(), CREATE_MIXED_VERTEXPROCESSING | CREATE_FPU_PRESERVE);
    EXPECT_EQ(api.DeviceDescription(), "HAL (mixed vp): Zeph adapter");
    EXPECT_EQ(api.VertexShaderLevel(), 2);
    EXPECT_EQ(api.PixelShaderLevel(), 5);
    EXPECT_EQ(api.TextureBlendStages(), 8);
    EXPECT_TRUE(api.HasA8R8G8B8Textures());
    EXPECT_TRUE(api.HasR32FRenderTargets());
}

TEST_F(NullDisplayTest, MultisampleFallsBackFromFourToTwoToNone)
{
    // Each case gives the multisample types the machine reports, the queued CreateDevice results,
    // the types creation should try in order, and what Screen.multisampleType reads afterwards.
    struct Case
    {
        const char* what;
        std::set<uint32_t> supported;
        std::deque<HRESULT> results;
        std::vector<uint32_t> tried;
        uint16_t reported;
    };
    const Case cases[] = {
        {"four is there", {0, 1, 2, 4}, {}, {4}, 4},
        {"only two", {0, 1, 2}, {}, {2}, 2},
        {"two fails to create", {0, 1, 2}, {E_FAIL}, {2, 0}, 0},
        {"none at all", {0, 1}, {}, {0}, 0},
    };
    for (const Case& c : cases)
    {
        // TearDown then SetUp discards the previous case's display and calls, so Creations sees
        // only this case.
        TearDown();
        SetUp();
        // Four is always requested. With {0,1,2} supported, creation tries 2, and when that
        // attempt fails with E_FAIL it retries with 0 and reports 0.
        DPY::Screen.multisampleType = 4;
        machine->multisampleTypes = c.supported;
        machine->createDeviceResults = c.results;
        DPY_Api& api = CreateDisplay();
        std::vector<uint32_t> tried;
        for (const Creation& creation : Creations(Log()))
            tried.push_back(creation.multisample);
        EXPECT_EQ(tried, c.tried) << c.what;
        EXPECT_EQ(DPY::Screen.multisampleType, c.reported) << c.what;
        // The antialias state counts as set only when it is the last SetRenderState call recorded.
        const bool antialiasSet = !CallsNamed("SetRenderState").empty() &&
                                  CallsNamed("SetRenderState").back() == State(RS_MULTISAMPLEANTIALIAS, 1);
        // The cases expect it set exactly when 2 is supported, which includes the failed-two case
        // that reports 0.
        EXPECT_EQ(antialiasSet, c.supported.count(2) != 0) << c.what << ": set whenever a type was chosen";
        EXPECT_NE(api.Device(), nullptr) << c.what;
    }
}

TEST_F(NullDisplayTest, FullScreenNeedsAModeOfTheRequestedSize)
{
    struct Case
    {
        const char* what;
        bool windowedRequest;
        int32_t width, height;
        Format desktop;
        bool windowed;
    };
    // A full-screen request with no 1000x700 mode falls back to windowed. A windowed request on an
    // X1R5G5B5 desktop goes full screen instead. Each case makes a single CreateDevice call
    // carrying the resulting flag.
    const Case cases[] = {
        {"mode exists", false, 1024, 768, FMT_X8R8G8B8, false},
        {"no such mode", false, 1000, 700, FMT_X8R8G8B8, true},
        {"windowed asked", true, 1024, 768, FMT_X8R8G8B8, true},
        {"desktop format unusable windowed", true, 1024, 768, FMT_X1R5G5B5, false},
    };
    for (const Case& c : cases)
    {
        TearDown();
        SetUp();
        DPY::Screen.windowed = c.windowedRequest;
        DPY::Screen.width = c.width;
        DPY::Screen.height = c.height;
        machine->adapters[0].desktop.Format = c.desktop;
        DPY_Api& api = CreateDisplay();
        EXPECT_EQ(api.IsWindowed(), c.windowed) << c.what;
        const auto creations = Creations(Log());
        ASSERT_EQ(creations.size(), 1u) << c.what;
        EXPECT_EQ(creations[0].windowed, uint32_t(c.windowed)) << c.what;
        if (!c.windowed)
        {
            EXPECT_EQ(api.PresentParameters().PresentationInterval, PRESENT_INTERVAL_IMMEDIATE)
                << c.what << ": no vertical sync unless asked";
        }
    }
}

TEST_F(NullDisplayTest, FailedHardwareDeviceSwitchesToTheReferenceDevice)
{
    // A reference device exists, and the one queued result fails the hardware CreateDevice with
    // ERR_NOTAVAILABLE, so creation tries a second time with the reference type.
    machine->devices[DEVTYPE_REF] = Machine::HardwareCaps();
    machine->createDeviceResults = {ERR_NOTAVAILABLE};
    DPY_Api& api = CreateDisplay();
    const auto creations = Creations(Log());
    ASSERT_EQ(creations.size(), 2u);
    EXPECT_EQ(creations[0].type, uint32_t(DEVTYPE_HAL));
    EXPECT_EQ(creations[1].type, uint32_t(DEVTYPE_REF));
    EXPECT_EQ(api.DeviceDescription(), "REF (simulated mixed vp)");
}

TEST_F(NullDisplayTest, MediaErrorsEndCreationWithoutRetry)
{
    machine->devices[DEVTYPE_REF] = Machine::HardwareCaps();
    // ERR_NOTFOUND gets no retry on the reference device, unlike ERR_NOTAVAILABLE above.
    machine->createDeviceResults = {ERR_NOTFOUND};
    DPY_Api& api = DPY_Api::Instance();
    EXPECT_FALSE(api.Create(window.get()));
    EXPECT_EQ(api.Device(), nullptr);
    EXPECT_EQ(api.Object(), nullptr) << "the object is released";
}

TEST_F(NullDisplayTest, MissingFloatTargetsOnlyWarn)
{
    machine->renderTargetFormats.erase(FMT_R32F);
    // The capture collects warnings while it lives. Creation goes on, and exactly one warning is
    // expected.
    ZephTest::LogCapture log(SYS::Warning);
    DPY_Api& api = CreateDisplay();
    EXPECT_FALSE(api.HasR32FRenderTargets());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("No support for 32bits floating point as render target"), std::string::npos);
}

TEST_F(NullDisplayTest, NoUsableTextureFormatIsFatal)
{
    // Removing just these two texture formats is enough for Create to fail and show the fatal
    // error.
    machine->textureFormats.erase(FMT_A8R8G8B8);
    machine->textureFormats.erase(FMT_A4R4G4B4);
    DPY_Api& api = DPY_Api::Instance();
    EXPECT_FALSE(api.Create(window.get()));
    EXPECT_TRUE(DPY::FatalDisplayErrorShown());
}

TEST_F(NullDisplayTest, ResetReleasesThenRecreatesThenPushesTheCache)
{
    DPY_Api& api = CreateDisplay();
    // Driver::Instance is called so that the driver exists before the reset. Its cull-mode state
    // is expected to be the first call made after the reset slot.
    DPY::Driver::Instance();
    std::vector<std::string> events;
    size_t logAtReset = 0;
    auto lost = api.ConnectDeviceLost([&] { events.push_back("lost"); });
    auto reset = api.ConnectDeviceReset([&] {
        events.push_back("reset");
        // logAtReset counts the calls logged when the reset slot ran, so the entry at that index
        // is the first call made after the slot.
        logAtReset = Log().size();
    });
    // Clearing the log makes index 0 the first call made by ResetDevice.
    Log().clear();
    ASSERT_TRUE(api.ResetDevice());
    EXPECT_EQ(events, (std::vector<std::string>{"lost", "reset"}));
    ASSERT_FALSE(Log().empty());
    EXPECT_EQ(Log()[0].name, "Reset") << "the device resets between the two signals";
    ASSERT_LT(logAtReset, Log().size());
    EXPECT_EQ(Log()[logAtReset], State(RS_CULLMODE, CULL_CW)) << "the cache is pushed after the holders";
    lost.disconnect();
    reset.disconnect();
}

TEST_F(NullDisplayTest, CooperativeLevelDrivesTheReset)
{
    DPY_Api& api = CreateDisplay();
    // The first queued result makes TestCooperativeLevel return true without a Reset. The second
    // triggers one Reset and returns false. The third returns true with the device no longer lost.
    machine->cooperativeLevelResults = {ERR_DEVICELOST, ERR_DEVICENOTRESET, S_OK};
    EXPECT_TRUE(api.TestCooperativeLevel()) << "still lost";
    EXPECT_TRUE(api.IsDeviceLost());
    EXPECT_TRUE(CallsNamed("Reset").empty());
    EXPECT_FALSE(api.TestCooperativeLevel()) << "reset attempted";
    EXPECT_EQ(CallsNamed("Reset").size(), 1u);
    EXPECT_TRUE(api.IsDeviceReady());
    EXPECT_TRUE(api.TestCooperativeLevel());
    EXPECT_FALSE(api.IsDeviceLost());
}

TEST_F(NullDisplayTest, FailedResetLeavesTheDeviceNotReady)
{
    DPY_Api& api = CreateDisplay();
    // Only one failing result is queued, so only the first ResetDevice fails.
    machine->resetResults = {ERR_DEVICELOST};
    EXPECT_FALSE(api.ResetDevice());
    EXPECT_FALSE(api.IsDeviceReady());
    EXPECT_TRUE(api.ResetDevice()) << "the next try succeeds";
    EXPECT_TRUE(api.IsDeviceReady());
}

TEST_F(NullDisplayTest, ResizeResetsOnlyForANewSize)
{
    DPY_Api& api = CreateDisplay();
    // 640x480 is the size the display already has here, so nothing is reset.
    api.Resize(640, 480);
    EXPECT_TRUE(CallsNamed("Reset").empty()) << "already that size";
    api.SetIgnoreSizeChange(true);
    api.Resize(800, 600);
    EXPECT_TRUE(CallsNamed("Reset").empty()) << "size changes ignored";
    api.SetIgnoreSizeChange(false);
    api.Resize(800, 600);
    // The one Reset carries the new width and height as its first two arguments, and both Screen
    // and the back-buffer description follow it.
    const auto resets = CallsNamed("Reset");
    ASSERT_EQ(resets.size(), 1u);
    EXPECT_EQ(resets[0].args[0], 800u);
    EXPECT_EQ(resets[0].args[1], 600u);
    EXPECT_EQ(DPY::Screen.width, 800);
    EXPECT_EQ(api.BackBufferDesc().Width, 800u);
}

TEST_F(NullDisplayTest, FailedResetOnResizeIsFatal)
{
    DPY_Api& api = CreateDisplay();
    // Resize returns nothing, so this E_FAIL during its reset can only surface as the fatal
    // display error.
    machine->resetResults = {E_FAIL};
    api.Resize(800, 600);
    EXPECT_TRUE(DPY::FatalDisplayErrorShown());
}

TEST_F(NullDisplayTest, FatalErrorClosesTheWindowOnce)
{
    // The fatal error is shown at most once per process. After an earlier test has shown it, this
    // test cannot observe the close.
    if (DPY::FatalDisplayErrorShown())
        GTEST_SKIP() << "an earlier test of this process showed the one fatal error";
    CreateDisplay();
    // The counter is static because the procedure is a captureless lambda converted to a function
    // pointer, which cannot reach a local variable.
    static int closes;
    closes = 0;
    const Win::WindowProcedure previous =
        window->handle->SetProcedure([](Win::Window*, uint32_t message, uint32_t, uint32_t) {
            closes += message == Win::WM_CLOSE;
            return 0;
        });
    const HRESULT code = static_cast<HRESULT>(0x82000006);
    // The code passed in is returned unchanged each time; the same code is passed twice.
    EXPECT_EQ(DPY::ShowDisplayError(code, DPY::kFatalError), code);
    EXPECT_EQ(DPY::ShowDisplayError(code, DPY::kFatalError), code);
    EXPECT_EQ(closes, 1) << "a second fatal error shows and sends nothing";
    EXPECT_TRUE(DPY::FatalDisplayErrorShown());
    // The previous procedure is restored so that TearDown destroys the window through it.
    window->handle->SetProcedure(previous);
}

TEST(DisplayErrorText, KnownCodesAndTheGenericForm)
{
    // Known codes map to fixed messages. Any other code gets the generic text with the code in
    // hexadecimal, so 0x1234 appears as "(0x1234)".
    EXPECT_EQ(DPY::DisplayErrorText(ERR_NOTFOUND), "Could not load required media.");
    EXPECT_EQ(DPY::DisplayErrorText(E_OUTOFMEMORY), "Not enough memory.");
    EXPECT_EQ(DPY::DisplayErrorText(DPY::kErrorResetFailed), "Could not reset the Direct3D device.");
    EXPECT_EQ(DPY::DisplayErrorText(0x1234),
              "Generic application error (0x1234). Enable\ndebug output for detailed information.");
}

TEST(DepthStencilPick, MostDepthBitsEarlierOnATie)
{
    // A tie on depth bits goes to the earlier entry: D24X8 and D24S8 both have 24 bits and D24X8
    // comes first. An empty list yields D16.
    EXPECT_EQ(DPY::PickDepthStencilFormat({FMT_D16, FMT_D24X8, FMT_D24S8}), FMT_D24X8);
    EXPECT_EQ(DPY::PickDepthStencilFormat({FMT_D15S1, FMT_D32}), FMT_D32);
    EXPECT_EQ(DPY::PickDepthStencilFormat({}), FMT_D16);
}

TEST_F(NullDisplayTest, DisplayModesComeBackToTheCaller)
{
    // Each mode is width, height, refresh rate and format. X8R8G8B8 counts as 8 bits per channel
    // and 32 per pixel, R5G6B5 as 5 and 16. A rate of 300 does not fit in 8 bits, so the caller
    // sees 300 & 0xFF, which is 44.
    machine->adapters[0].modes = {{800, 600, 60, FMT_X8R8G8B8}, {640, 480, 300, FMT_R5G6B5}};
    const auto modes = DPY_Api::EnumerateDisplayModes();
    ASSERT_EQ(modes.size(), 2u);
    EXPECT_EQ(modes[0].width, 800);
    EXPECT_EQ(modes[0].bitsPerChannel, 8);
    EXPECT_EQ(modes[0].bitsPerPixel, 32);
    EXPECT_EQ(modes[1].bitsPerChannel, 5);
    EXPECT_EQ(modes[1].bitsPerPixel, 16);
    EXPECT_EQ(modes[1].refreshRate, 300 & 0xFF) << "the low 8 bits of the rate";
}

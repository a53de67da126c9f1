/*
 * Creates and keeps the GPU device behind the display. Create enumerates adapters and format
 * combinations and picks both a windowed and a full-screen setting. CreateDeviceFromSettings then
 * builds the device, falling back first to fewer samples and then to the windowed reference
 * device. Loss and resizing are driven from outside through TestCooperativeLevel and Resize, which
 * reset the device with ResetDevice; the lost signal fires before a reset and the reset signal
 * after it. Error codes map to message boxes, and the first fatal one closes the window and
 * silences every later box.
 */
#include "display/Api.h"

#include "core/SYS/ErrorBox.h"
#include "core/SYS/Report.h"
#include "core/SYS/Window.h"
#include "display/Driver.h"
#include "display/Screen.h"
#include "platform/window/Messages.h"

#include <cstdio>

using namespace GPU;

namespace DPY
{
namespace
{
// Set by the first fatal error; after it, ShowDisplayError shows nothing more, so the user sees
// one exit message.
bool fatalErrorShown = false;

constexpr uint32_t kFullScreenStyle = 0x90080000; // WS_POPUP | WS_VISIBLE | WS_SYSMENU

// 5 or 6 bits per channel give 16 bits per pixel, and 8 give 32; other widths are multiplied by
// four.
uint8_t BitsPerPixel(uint8_t channelBits)
{
    if (channelBits == 5 || channelBits == 6)
        return 16;
    if (channelBits == 8)
        return 32;
    return static_cast<uint8_t>(channelBits * 4);
}

int32_t VertexShaderLevelOf(uint32_t version)
{
    if (version >= GPU::VertexShaderVersion(3, 0))
        return 3;
    if (version >= GPU::VertexShaderVersion(2, 0))
        return 2;
    if (version >= GPU::VertexShaderVersion(1, 1))
        return 1;
    return 0;
}

int32_t PixelShaderLevelOf(uint32_t version)
{
    static const uint32_t kLevels[] = {GPU::PixelShaderVersion(3, 0), GPU::PixelShaderVersion(2, 0),
                                       GPU::PixelShaderVersion(1, 4), GPU::PixelShaderVersion(1, 3),
                                       GPU::PixelShaderVersion(1, 2), GPU::PixelShaderVersion(1, 1)};
    // The first threshold the version reaches sets the level; pixel version 1.4 matches index 2
    // and gives 6 - 2 = 4, and anything below 1.1 gives 0.
    for (int index = 0; index < 6; ++index)
        if (version >= kLevels[index])
            return 6 - index;
    return 0;
}

GPU::Rect RectOf(const Win::Rect& rect)
{
    return GPU::Rect{rect.left, rect.top, rect.right, rect.bottom};
}

// What both choices take from the chosen combination: its first multisample type, and mixed
// processing unless the combination offers only software.
DeviceSettings SettingsOf(const DisplayMode& mode, const AdapterRecord* adapter, const DeviceRecord* device,
                          const FormatCombination* combination, bool pickDepth)
{
    DeviceSettings settings;
    settings.displayMode = mode;
    settings.adapter = adapter;
    settings.device = device;
    settings.combination = combination;
    // The windowed choice always asks for a depth format, full screen only when the enumeration
    // uses a depth buffer; otherwise the field keeps whatever DeviceSettings starts with.
    if (pickDepth)
        settings.depthStencilFormat = PickDepthStencilFormat(combination->depthStencilFormats);
    // front() here and in the callers assumes the combination's lists are not empty.
    settings.multisampleType = combination->multisampleTypes.front();
    settings.multisampleQuality = 0;
    // Any first kind other than software, such as hardware or pure hardware, is stepped down to
    // mixed.
    settings.vertexProcessing = combination->vertexProcessingKinds.front() != kSoftwareVertexProcessing
                                    ? kMixedVertexProcessing
                                    : kSoftwareVertexProcessing;
    return settings;
}

// Any type other than HAL and REF is named SW.
const char* DeviceTypeName(DeviceType type)
{
    switch (type)
    {
    case DEVTYPE_HAL:
        return "HAL";
    case DEVTYPE_REF:
        return "REF";
    default:
        return "SW";
    }
}
} // namespace

// Known codes get fixed text; any other is printed in hex into a 160-byte buffer, so 0x1234 reads
// "Generic application error (0x1234)...".
std::string DisplayErrorText(HRESULT code)
{
    switch (static_cast<uint32_t>(code))
    {
    case 0x80070002:
    case 0x8200000B:
        return "Could not load required media.";
    case 0x8007000E:
        return "Not enough memory.";
    case 0x82000001:
        return "Could not initialize Direct3D. You may\nwant to check that the latest version of\nDirectX (9.0c) is "
               "correctly installed on your\nsystem.";
    case 0x82000003:
        return "Could not find any compatible Direct3D\ndevices.";
    case 0x82000004:
        return "This program cannot run in a desktop\nwindow with the current display settings.\nPlease change your "
               "desktop settings to a\n16- or 32-bit display mode and re-run this\nprogram.";
    case 0x82000005:
        return "No hardware-accelerated Direct3D devices\nwere found.";
    case 0x82000006:
        return "This program requires functionality that is\nnot available on your Direct3D hardware\naccelerator.";
    case 0x82000007:
        return "Your Direct3D hardware accelerator cannot\nrender into a window.\nPress F2 while the app is running to "
               "see a\nlist of available devices and modes.";
    case 0x82000008:
        return "Your Direct3D hardware accelerator cannot\nrender into a window with the current\ndesktop display "
               "settings.\nPress F2 while the app is running to see a\nlist of available devices and modes.";
    case 0x82000009:
        return "This program requires functionality that is\nnot available on your Direct3D hardware\naccelerator "
               "with the current desktop display\nsettings.\nPress F2 while the app is running to see a\nlist of "
               "available devices and modes.";
    case 0x8200000A:
        return "A D3D object has a non-zero reference\ncount (meaning things were not properly\ncleaned up).";
    case 0x8200000C:
        return "Could not reset the Direct3D device.";
    case 0x8200000D:
        return "Warning: Nothing will be rendered.\nThe reference rendering device was selected, but your\ncomputer "
               "only has a reduced-functionality reference device\ninstalled.  Install the DirectX SDK to get the "
               "full\nreference device.\n";
    case 0x8876017C:
        return "Not enough video memory.";
    case 0x88760827:
        return "A serious problem occured inside the display driver.";
    default:
    {
        char text[160];
        std::snprintf(text, sizeof text,
                      "Generic application error (0x%04X). Enable\ndebug output for detailed information.",
                      static_cast<uint32_t>(code));
        return text;
    }
    }
}

// Returns the code unchanged, so a caller can report and return in one expression. A
// driver-internal error is fatal whatever kind is asked for.
HRESULT ShowDisplayError(HRESULT code, int kind)
{
    if (fatalErrorShown)
        return code;
    std::string text = DisplayErrorText(code);
    const bool fatal = kind == kFatalError || code == ERR_DRIVERINTERNALERROR;
    if (fatal)
    {
        // Set before the box and the close message, so any error raised while closing returns
        // early without a second box.
        fatalErrorShown = true;
        SYS::ShowErrorBoxWhenEnabled(text + "\n\nThis program will now exit.", "Fatal error");
        DPY_Api* api = DPY_Api::InstancePointer();
        // Each link is checked because the error can come before the API singleton or its window
        // exists.
        if (api && api->Window() && api->Window()->handle)
            Win::SendMessage(api->Window()->handle, Win::WM_CLOSE, 0, 0);
        return code;
    }
    if (kind == kSwitchedToReference)
        text += "\n\nSwitching to the reference rasterizer,\na software device that implements the entire\nDirect3D "
                "feature set, but runs very slowly.";
    SYS::ShowErrorBoxWhenEnabled(text, "D3D error");
    return code;
}

bool FatalDisplayErrorShown()
{
    return fatalErrorShown;
}

// Accepts every device; the enumeration calls it as its confirm hook.
bool ConfirmDevice(const Caps&, int32_t, Format, Format)
{
    return true;
}

// Keeps the first format with the most depth bits; with an empty list or only zero-bit formats,
// D16 is returned.
Format PickDepthStencilFormat(const std::vector<Format>& formats)
{
    Format best = FMT_D16;
    uint32_t bestBits = 0;
    for (Format format : formats)
    {
        const uint32_t bits = DepthBits(format);
        if (bits > bestBits)
            best = format, bestBits = bits;
    }
    return best;
}
} // namespace DPY

// GPU::Create may give null; InitDirect3D and Create check object_ before using it.
DPY_Api::DPY_Api() : object_(GPU::Create())
{
    enumeration_.minimumDepthBits = 15;
}

DPY_Api::~DPY_Api()
{
    // The device goes before the object that created it.
    SafeRelease(device_);
    ReleaseObject();
    enumeration_.Clear();
}

void DPY_Api::ReleaseObject()
{
    // The enumeration's copy is cleared first so it never points at a released object.
    enumeration_.object = nullptr;
    SafeRelease(object_);
}

bool DPY_Api::InitDirect3D()
{
    // A null object from GPU::Create is reported as a fatal error, which also closes the window.
    if (Instance().object_)
        return true;
    DPY::ShowDisplayError(DPY::kErrorNoDirect3D, DPY::kFatalError);
    return false;
}

boost::signals2::connection DPY_Api::ConnectDeviceLost(const DeviceSignal::slot_type& slot)
{
    return deviceLostSignal_.connect(slot);
}

boost::signals2::connection DPY_Api::ConnectDeviceReset(const DeviceSignal::slot_type& slot)
{
    return deviceResetSignal_.connect(slot);
}

void DPY_Api::ReadWindowRectangles()
{
    const Win::Window& handle = *window_->handle;
    windowBounds_ = DPY::RectOf(handle.ScreenRect());
    clientRect_ = DPY::RectOf(handle.ScreenRect());
}

bool DPY_Api::Create(SYS_Window* window)
{
    if (!window || !window->handle || !object_)
        return false;
    window_ = window;
    DPY_Screen& screen = DPY::Screen;

    uint32_t multisampleType = 0;
    // Counts down from the configured sample count and keeps the first that the first adapter's
    // hardware device accepts for either format. A configured 8 with 4 accepted tries 8, 7, 6, 5,
    // 4 and keeps 4. A value under 2 skips the loop and leaves 0.
    for (uint32_t type = screen.multisampleType; type >= 2 && !multisampleType; --type)
        if (Succeeded(object_->CheckDeviceMultiSampleType(0, DEVTYPE_HAL, FMT_A8R8G8B8, false, type, nullptr)) ||
            Succeeded(object_->CheckDeviceMultiSampleType(0, DEVTYPE_HAL, FMT_R8G8B8, false, type, nullptr)))
            multisampleType = type;

    // The object is lent to the enumeration until ReleaseObject clears it.
    enumeration_.object = object_;
    enumeration_.minimumFullScreenWidth = 640;
    enumeration_.minimumFullScreenHeight = 480;
    enumeration_.minimumColorChannelBits = 5;
    enumeration_.minimumAlphaChannelBits = 0;
    enumeration_.minimumDepthBits = 15;
    enumeration_.minimumStencilBits = 0;
    enumeration_.usesDepthBuffer = true;
    enumeration_.usesMixedVertexProcessing = true;
    enumeration_.requiresWindowed = false;
    enumeration_.requiresFullScreen = false;
    enumeration_.confirm = DPY::ConfirmDevice;
    const HRESULT enumerated = enumeration_.Enumerate();
    if (Failed(enumerated))
    {
        ReleaseObject();
        DPY::ShowDisplayError(enumerated, DPY::kFatalError);
        return false;
    }
    if (!enumeration_.adapters.empty() && !enumeration_.adapters[0]->devices.empty())
    {
        // Only a stage count from 1 to 99, read from the first device of the first adapter,
        // replaces the default in textureBlendStages_.
        const uint32_t stages = enumeration_.adapters[0]->devices[0]->caps.MaxTextureBlendStages;
        if (stages >= 1 && stages <= 99)
            textureBlendStages_ = static_cast<int32_t>(stages);
    }

    // The windowed style is saved before ApplyWindowStyle can switch to the full-screen style, so
    // returning to a window restores it.
    savedWindowStyle_ = window_->handle->Style();
    ReadWindowRectangles();
    // The client size comes from the configured screen size, not from the window, and both the
    // full-screen search and the windowed back buffer use it.
    clientRect_.right = clientRect_.left + screen.width;
    clientRect_.bottom = clientRect_.top + screen.height;

    if (!ChooseInitialSettings() || !CreateDeviceFromSettings(multisampleType))
    {
        SafeRelease(device_);
        ReleaseObject();
        return false;
    }
    if (multisampleType != 0)
        device_->SetRenderState(RS_MULTISAMPLEANTIALIAS, 1);
    return true;
}

bool DPY_Api::ChooseInitialSettings()
{
    // Both searches run so either can serve later; the full-screen search needs a display mode of
    // exactly the client size.
    const bool fullScreen = FindFullScreenSettings(uint32_t(clientRect_.right - clientRect_.left),
                                                   uint32_t(clientRect_.bottom - clientRect_.top));
    const bool windowed = FindWindowedSettings(false);
    if (!fullScreen && !windowed)
    {
        DPY::ShowDisplayError(DPY::kErrorNoCompatibleDevices, DPY::kFatalError);
        return false;
    }
    // Full screen is chosen when the screen settings ask for it and a full-screen choice exists,
    // or when no windowed choice exists. Settings windowed=false with fullScreen=true give
    // windowed_=false; settings windowed=true keep a window whenever one was found.
    windowed_ = !((!DPY::Screen.windowed && fullScreen) || !windowed);
    return true;
}

bool DPY_Api::FindWindowedSettings(bool requireReference)
{
    DisplayMode desktop;
    // Windowed combinations must match the first adapter's current desktop format, which is read
    // from adapter 0 even for devices of other adapters.
    object_->GetAdapterDisplayMode(0, &desktop);
    const DPY::AdapterRecord* bestAdapter = nullptr;
    const DPY::DeviceRecord* bestDevice = nullptr;
    const DPY::FormatCombination* best = nullptr;
    for (const auto& adapter : enumeration_.adapters)
        for (const auto& device : adapter->devices)
        {
            // With requireReference only reference devices count; CreateDeviceFromSettings uses
            // this as its last fallback.
            if (requireReference && device->deviceType != DEVTYPE_REF)
                continue;
            for (const auto& combination : device->combinations)
            {
                if (!combination->windowed || combination->adapterFormat != desktop.Format)
                    continue;
                const bool hal = device->deviceType == DEVTYPE_HAL;
                const bool exact = hal && combination->adapterFormat == combination->backBufferFormat;
                // A candidate replaces the best when there is none yet, when it is the first
                // hardware device after non-hardware ones, or when it is a hardware device whose
                // back buffer matches the desktop format, which ends the search at once.
                if (!best || (bestDevice->deviceType != DEVTYPE_HAL && hal) || exact)
                {
                    bestAdapter = adapter.get(), bestDevice = device.get(), best = combination.get();
                    if (exact)
                        goto chosen;
                }
            }
        }
chosen:
    if (!best)
        return false;
    windowedSettings_ = DPY::SettingsOf(desktop, bestAdapter, bestDevice, best, true);
    // Windowed settings take the combination's first presentation interval; full screen uses the
    // default interval instead.
    windowedSettings_.presentationInterval = best->presentationIntervals.front();
    return true;
}

bool DPY_Api::FindFullScreenSettings(uint32_t width, uint32_t height)
{
    const DPY::AdapterRecord* bestAdapter = nullptr;
    const DPY::DeviceRecord* bestDevice = nullptr;
    const DPY::FormatCombination* best = nullptr;
    DisplayMode bestDesktop;
    for (const auto& adapter : enumeration_.adapters)
    {
        DisplayMode desktop;
        object_->GetAdapterDisplayMode(adapter->adapterOrdinal, &desktop);
        for (const auto& device : adapter->devices)
            for (const auto& combination : device->combinations)
            {
                if (combination->windowed)
                    continue;
                const bool hal = device->deviceType == DEVTYPE_HAL;
                const bool onDesktop = combination->adapterFormat == desktop.Format;
                const bool exact = hal && onDesktop && combination->adapterFormat == combination->backBufferFormat;
                // The best combination is compared with the desktop of its own adapter, which is
                // saved in bestDesktop.
                const bool bestOnDesktop = best && best->adapterFormat == bestDesktop.Format;
                // Preference, from lowest to highest: any combination, a hardware device, a
                // hardware device on its adapter's desktop format, and an exact match, which stops
                // the search.
                if (!best || (bestDevice->deviceType != DEVTYPE_HAL && hal) || (hal && onDesktop && !bestOnDesktop) ||
                    exact)
                {
                    bestAdapter = adapter.get(), bestDevice = device.get(), best = combination.get();
                    bestDesktop = desktop;
                    if (exact)
                        goto chosen;
                }
            }
    }
chosen:
    if (!best)
        return false;
    const DisplayMode* mode = nullptr;
    // Among modes of the chosen format and exact size, one at the desktop's refresh rate wins at
    // once; otherwise the highest nonzero rate wins. With a 60 Hz desktop and modes at 75 and 85,
    // 85 is kept unless a 60 Hz mode is present.
    for (const DisplayMode& candidate : bestAdapter->displayModes)
    {
        if (candidate.Format != best->adapterFormat || candidate.Width != width || candidate.Height != height)
            continue;
        if (candidate.RefreshRate == bestDesktop.RefreshRate)
        {
            mode = &candidate;
            break;
        }
        if (candidate.RefreshRate > 0 && (!mode || candidate.RefreshRate > mode->RefreshRate))
            mode = &candidate;
    }
    // With no mode of exactly this size there are no full-screen settings, even when a combination
    // was found.
    if (!mode)
        return false;
    fullScreenSettings_ = DPY::SettingsOf(*mode, bestAdapter, bestDevice, best, enumeration_.usesDepthBuffer);
    fullScreenSettings_.presentationInterval = PRESENT_INTERVAL_DEFAULT;
    return true;
}

void DPY_Api::BuildPresentParameters()
{
    const DPY::DeviceSettings& settings = CurrentSettings();
    GPU::PresentParameters& parameters = presentParameters_;
    // Starts from defaults so nothing from a previous build remains.
    parameters = GPU::PresentParameters();
    parameters.Windowed = windowed_;
    parameters.BackBufferCount = 1;
    parameters.MultiSampleType = settings.multisampleType;
    parameters.MultiSampleQuality = settings.multisampleQuality;
    parameters.SwapEffect = SWAPEFFECT_DISCARD;
    parameters.DeviceWindow = window_->handle->Sdl();
    // The display makes its own depth surfaces.
    parameters.EnableAutoDepthStencil = false;
    parameters.AutoDepthStencilFormat = settings.depthStencilFormat;
    parameters.BackBufferFormat = settings.combination->backBufferFormat;
    if (windowed_)
    {
        // In a window the back buffer takes the client size; full screen takes the chosen mode's
        // size and refresh rate.
        parameters.BackBufferWidth = uint32_t(clientRect_.right - clientRect_.left);
        parameters.BackBufferHeight = uint32_t(clientRect_.bottom - clientRect_.top);
        parameters.PresentationInterval = settings.presentationInterval;
    }
    else
    {
        parameters.BackBufferWidth = settings.displayMode.Width;
        parameters.BackBufferHeight = settings.displayMode.Height;
        parameters.FullScreenRefreshRateInHz = settings.displayMode.RefreshRate;
        // Without vertical sync, full screen presents immediately; a window always uses the
        // settings' interval.
        parameters.PresentationInterval =
            DPY::Screen.fullScreenVerticalSync ? settings.presentationInterval : PRESENT_INTERVAL_IMMEDIATE;
    }
}

void DPY_Api::ApplyWindowStyle()
{
    window_->handle->SetStyle(windowed_ ? savedWindowStyle_ : DPY::kFullScreenStyle);
    window_->handle->SetFullscreen(!windowed_);
}

bool DPY_Api::CreateDeviceFromSettings(uint32_t multisampleType)
{
    const bool hidden = DPY::Screen.hiddenWindow;
    // Each pass rebuilds the style and the parameters from the current settings, because a failed
    // attempt can switch to the windowed reference settings.
    for (;;)
    {
        const DPY::DeviceSettings& settings = CurrentSettings();
        ApplyWindowStyle();
        BuildPresentParameters();
        const GPU::Caps& deviceCaps = settings.device->caps;
        if (deviceCaps.PrimitiveMiscCaps & PMISCCAPS_NULLREFERENCE)
            DPY::ShowDisplayError(DPY::kErrorNullReference, DPY::kWarningError);
        uint32_t flags = CREATE_SOFTWARE_VERTEXPROCESSING;
        // A device that reports no vertex processing caps gets software processing whatever the
        // settings ask; an unlisted kind also stays software.
        if (deviceCaps.VertexProcessingCaps != 0)
        {
            switch (settings.vertexProcessing)
            {
            case DPY::kMixedVertexProcessing:
                flags = CREATE_MIXED_VERTEXPROCESSING;
                break;
            case DPY::kHardwareVertexProcessing:
                flags = CREATE_HARDWARE_VERTEXPROCESSING;
                break;
            case DPY::kPureHardwareVertexProcessing:
                flags = CREATE_HARDWARE_VERTEXPROCESSING | CREATE_PUREDEVICE;
                break;
            default:
                break;
            }
        }
        // Keeps the floating-point state the program set, whatever the other flags are.
        flags |= CREATE_FPU_PRESERVE;
        // The sample count found in Create overrides the settings' type for this attempt.
        if (multisampleType > 1)
            presentParameters_.MultiSampleType = multisampleType;
        const HRESULT created = object_->CreateDevice(settings.combination->adapterOrdinal, settings.device->deviceType,
                                                      window_->handle->Sdl(), flags, &presentParameters_, &device_);
        if (Succeeded(created))
        {
            behaviourFlags_ = flags;
            // The sample count actually used is written back to the screen settings.
            DPY::Screen.multisampleType = static_cast<uint16_t>(presentParameters_.MultiSampleType);
            break;
        }
        // Missing media, a not-found error or the failure of a non-hardware device ends creation;
        // only hardware failures get the fallbacks below.
        if (created == DPY::kErrorMediaNotFound || created == ERR_NOTFOUND ||
            settings.device->deviceType != DEVTYPE_HAL)
            return false;
        if (multisampleType >= 2)
        {
            // The type was chosen for the hardware device: try without it.
            multisampleType = 0;
            continue;
        }
        // Last fallback: the windowed reference device. The window goes back to the bounds read in
        // Create and the user is told; if the reference device also fails, the check above ends
        // the loop.
        if (!FindWindowedSettings(true))
            return false;
        windowed_ = true;
        ApplyWindowStyle();
        window_->handle->Move(windowBounds_.left, windowBounds_.top, windowBounds_.right - windowBounds_.left,
                              windowBounds_.bottom - windowBounds_.top);
        DPY::ShowDisplayError(created, DPY::kSwitchedToReference);
        multisampleType = 0;
    }
    // The signals fire only after the device's caps and formats are known, so listeners can query
    // them.
    if (!ReadDeviceProperties())
        return false;
    DescribeDevice();
    window_->handle->Show(hidden ? Win::SW_HIDE : Win::SW_SHOW);
    // deviceCreated_ is set before the reset signal and deviceReady_ after it, so listeners run
    // while the device exists but is not yet marked ready.
    deviceCreated_ = true;
    deviceResetSignal_();
    deviceReady_ = true;
    return true;
}

uint32_t DPY_Api::LargestTextureSize() const
{
    // Without a device, the first adapter's hardware caps are asked for; with one, the caps read
    // at creation are used. The smaller side bounds both, so 4096 by 2048 gives 2048.
    GPU::Caps caps = caps_;
    if (!device_ && (!object_ || Failed(object_->GetDeviceCaps(0, GPU::DEVTYPE_HAL, &caps))))
        return 0;
    return std::min(caps.MaxTextureWidth, caps.MaxTextureHeight);
}

bool DPY_Api::ReadDeviceProperties()
{
    device_->GetDeviceCaps(&caps_);
    vertexShaderLevel_ = DPY::VertexShaderLevelOf(caps_.VertexShaderVersion);
    pixelShaderLevel_ = DPY::PixelShaderLevelOf(caps_.PixelShaderVersion);
    Surface* backBuffer = nullptr;
    if (Succeeded(device_->GetBackBuffer(0, 0, &backBuffer)))
    {
        backBufferDesc_ = backBuffer->GetDesc();
        backBuffer->Release();
    }
    // At least one of the two alpha texture formats is required; without either, creation fails
    // with a fatal error.
    a8r8g8b8Textures_ = CheckTextureFormat(FMT_A8R8G8B8, 0);
    a4r4g4b4Textures_ = CheckTextureFormat(FMT_A4R4G4B4, 0);
    if (!a8r8g8b8Textures_ && !a4r4g4b4Textures_)
    {
        DPY::ShowDisplayError(DPY::kErrorNoCompatibleDevices, DPY::kFatalError);
        return false;
    }
    a8r8g8b8RenderTargets_ = CheckRenderTargetFormat(FMT_A8R8G8B8);
    r32fRenderTargets_ = CheckRenderTargetFormat(FMT_R32F);
    if (!r32fRenderTargets_)
        SYS::ReportMessage("No support for 32bits floating point as render target", SYS::Warning, 0);
    return true;
}

void DPY_Api::DescribeDevice()
{
    const DPY::DeviceSettings& settings = CurrentSettings();
    const DeviceType type = settings.device->deviceType;
    const bool hal = type == DEVTYPE_HAL;
    deviceDescription_ = DPY::DeviceTypeName(type);
    // Pure is tested first because it comes combined with the hardware flag, and non-hardware
    // devices are marked simulated. A hardware device with mixed processing reads "HAL (mixed vp):
    // " followed by the adapter description, cut to 511 characters.
    if ((behaviourFlags_ & CREATE_HARDWARE_VERTEXPROCESSING) && (behaviourFlags_ & CREATE_PUREDEVICE))
        deviceDescription_ += hal ? " (pure hw vp)" : " (simulated pure hw vp)";
    else if (behaviourFlags_ & CREATE_HARDWARE_VERTEXPROCESSING)
        deviceDescription_ += hal ? " (hw vp)" : " (simulated hw vp)";
    else if (behaviourFlags_ & CREATE_MIXED_VERTEXPROCESSING)
        deviceDescription_ += hal ? " (mixed vp)" : " (simulated mixed vp)";
    else if (behaviourFlags_ & CREATE_SOFTWARE_VERTEXPROCESSING)
        deviceDescription_ += " (sw vp)";
    if (hal)
        deviceDescription_ += std::string(": ") + std::string(settings.adapter->identifier.Description).substr(0, 511);
}

bool DPY_Api::ResetDevice()
{
    // The lost signal fires once per loss: deviceReady_ is cleared here and set again only after a
    // successful reset.
    if (deviceReady_)
    {
        deviceReady_ = false;
        deviceLostSignal_();
    }
    // On failure deviceReady_ stays false, so the next call does not signal the loss again.
    if (!device_ || Failed(device_->Reset(presentParameters_)))
        return false;
    Surface* backBuffer = nullptr;
    if (Succeeded(device_->GetBackBuffer(0, 0, &backBuffer)))
    {
        backBufferDesc_ = backBuffer->GetDesc();
        backBuffer->Release();
    }
    deviceResetSignal_();
    // After the reset the driver, when it exists, applies all its states again to the device.
    if (DPY::Driver* driver = DPY::Driver::InstancePointer())
        driver->ApplyAllStates();
    deviceReady_ = true;
    return true;
}

bool DPY_Api::TestCooperativeLevel()
{
    // Returns true when the device works or is still lost, and false when there is no device or a
    // reset was attempted; deviceLost_ is cleared only on success.
    deviceLost_ = true;
    if (!device_)
        return false;
    const HRESULT level = device_->TestCooperativeLevel();
    if (Succeeded(level))
    {
        deviceLost_ = false;
        return true;
    }
    if (level == ERR_DEVICELOST)
        return true;
    if (level == ERR_DEVICENOTRESET)
    {
        // In a window the desktop may have changed format while the device was lost, so the back
        // buffer takes the current desktop format before the reset.
        if (windowed_ && windowedSettings_.adapter)
        {
            object_->GetAdapterDisplayMode(windowedSettings_.adapter->adapterOrdinal, &windowedSettings_.displayMode);
            presentParameters_.BackBufferFormat = windowedSettings_.displayMode.Format;
        }
        ResetDevice();
    }
    return false;
}

void DPY_Api::Resize(int32_t width, int32_t height)
{
    // Nothing is done while ignoreSizeChange_ is set or when the client size is unchanged.
    if (ignoreSizeChange_ ||
        (clientRect_.right - clientRect_.left == width && clientRect_.bottom - clientRect_.top == height))
        return;
    if (window_ && window_->handle)
        ReadWindowRectangles();
    DPY::Screen.width = width;
    DPY::Screen.height = height;
    presentParameters_.BackBufferWidth = uint32_t(width);
    presentParameters_.BackBufferHeight = uint32_t(height);
    // A failed reset is fatal; without a device, only the recorded sizes change.
    if (device_ && !ResetDevice())
        DPY::ShowDisplayError(DPY::kErrorResetFailed, DPY::kFatalError);
}

bool DPY_Api::CheckTextureFormat(Format format, uint32_t usage) const
{
    const DPY::DeviceSettings& settings = CurrentSettings();
    if (!object_ || !settings.combination)
        return false;
    const HRESULT result = object_->CheckDeviceFormat(settings.combination->adapterOrdinal, settings.device->deviceType,
                                                      settings.displayMode.Format, usage, RTYPE_TEXTURE, format);
    // OK_NOAUTOGEN is a success code, yet here it counts as unsupported.
    return Succeeded(result) && result != OK_NOAUTOGEN;
}

bool DPY_Api::CheckRenderTargetFormat(Format format) const
{
    const DPY::DeviceSettings& settings = CurrentSettings();
    // A render-target format must also work with the current depth-stencil format.
    return CheckTextureFormat(format, USAGE_RENDERTARGET) &&
           Succeeded(object_->CheckDepthStencilMatch(settings.combination->adapterOrdinal, settings.device->deviceType,
                                                     settings.displayMode.Format, format, settings.depthStencilFormat));
}

std::vector<DPY::VideoModeEntry> DPY_Api::EnumerateDisplayModes()
{
    std::vector<DPY::VideoModeEntry> modes;
    // Uses a fresh object of its own, so modes can be listed without Create, and releases it at
    // the end.
    GPU::Object* object = GPU::Create();
    if (!object)
        return modes;
    // Only these four formats of the first adapter are listed; a mode that fails to enumerate is
    // skipped.
    for (Format format : {FMT_X8R8G8B8, FMT_X1R5G5B5, FMT_R5G6B5, FMT_A2R10G10B10})
    {
        const uint32_t count = object->GetAdapterModeCount(0, format);
        for (uint32_t index = 0; index < count; ++index)
        {
            DisplayMode mode;
            if (Failed(object->EnumAdapterModes(0, format, index, &mode)))
                continue;
            const auto channelBits = static_cast<uint8_t>(DPY::ColorChannelBits(mode.Format));
            // The refresh rate is kept in one byte, its low eight bits.
            modes.push_back({static_cast<uint16_t>(mode.Width), static_cast<uint16_t>(mode.Height), channelBits,
                             DPY::BitsPerPixel(channelBits), static_cast<uint8_t>(mode.RefreshRate & 0xFF)});
        }
    }
    object->Release();
    return modes;
}

GPU::Device* DPY_Api::CurrentDevice()
{
    // Null when the API singleton does not exist.
    const DPY_Api* api = InstancePointer();
    return api ? api->device_ : nullptr;
}

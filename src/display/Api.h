#pragma once

#include "core/SYS/Singleton.h"
#include "display/DeviceEnumerator.h"

#include <boost/signals2/signal.hpp>
#include <string>
#include <vector>

class SYS_Window;

namespace DPY
{
// What the device was, or will be, created with in one of the two presentations.
struct DeviceSettings
{
    GPU::DisplayMode displayMode;
    int32_t vertexProcessing = kSoftwareVertexProcessing;
    const AdapterRecord* adapter = nullptr;
    const DeviceRecord* device = nullptr;
    const FormatCombination* combination = nullptr;
    GPU::Format depthStencilFormat = GPU::FMT_UNKNOWN;
    uint32_t multisampleType = 0;
    uint32_t multisampleQuality = 0;
    uint32_t presentationInterval = 0;
};

// A full-screen mode as the start-up offers it to the player.
struct VideoModeEntry
{
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t bitsPerChannel = 0;
    uint8_t bitsPerPixel = 0;
    uint8_t refreshRate = 0;
};

enum ErrorKind
{
    kWarningError = 0,
    kFatalError = 1,
    kSwitchedToReference = 2,
};

// Display error codes of our own.
enum : GPU::HRESULT
{
    kErrorNoDirect3D = static_cast<GPU::HRESULT>(0x82000001),
    kErrorNoCompatibleDevices = static_cast<GPU::HRESULT>(0x82000003),
    kErrorMediaNotFound = static_cast<GPU::HRESULT>(0x8200000B),
    kErrorResetFailed = static_cast<GPU::HRESULT>(0x8200000C),
    kErrorNullReference = static_cast<GPU::HRESULT>(0x8200000D),
};

// The message of a display error code, without the kind's tail.
std::string DisplayErrorText(GPU::HRESULT code);
// Shows the code's message by kind (fatal ones once, then closing the main
// window); boxes only while the application enables them. Returns the code.
GPU::HRESULT ShowDisplayError(GPU::HRESULT code, int kind);
// Whether a fatal display error was shown already.
bool FatalDisplayErrorShown();
// Accepts every vertex processing kind.
bool ConfirmDevice(const GPU::Caps& caps, int32_t vertexProcessing, GPU::Format adapterFormat,
                   GPU::Format backBufferFormat);
// The depth format with the most depth bits, the earlier on a tie; D16 when none is known.
GPU::Format PickDepthStencilFormat(const std::vector<GPU::Format>& formats);
} // namespace DPY

// The one device of the program and the object it comes from: chooses the
// settings, creates the device with fall-backs, resets it around losses and
// resizes, and tells the holders of device storage through two signals.
class DPY_Api : public SYS::Singleton<DPY_Api>
{
public:
    using DeviceSignal = boost::signals2::signal<void()>;

    DPY_Api();
    ~DPY_Api() override;

    // Takes a reference; false (with the fatal message) when there is no object.
    static bool InitDirect3D();
    bool Create(SYS_Window* window);
    boost::signals2::connection ConnectDeviceLost(const DeviceSignal::slot_type& slot);
    boost::signals2::connection ConnectDeviceReset(const DeviceSignal::slot_type& slot);
    // After Present reported a lost device: true while it stays lost, false after a reset attempt.
    bool TestCooperativeLevel();
    bool ResetDevice();
    void Resize(int32_t width, int32_t height);
    bool CheckTextureFormat(GPU::Format format, uint32_t usage) const;
    bool CheckRenderTargetFormat(GPU::Format format) const;
    // The full-screen modes of the first adapter, in the order the object lists them.
    static std::vector<DPY::VideoModeEntry> EnumerateDisplayModes();

    // The singleton's device; null before either exists.
    static GPU::Device* CurrentDevice();
    GPU::Device* Device() const { return device_; }
    GPU::Object* Object() const { return object_; }
    const GPU::Caps& Caps() const { return caps_; }
    // The largest texture edge: the device's, or before it exists the first
    // adapter's; 0 when neither is known.
    uint32_t LargestTextureSize() const;
    const GPU::SurfaceDesc& BackBufferDesc() const { return backBufferDesc_; }
    const GPU::PresentParameters& PresentParameters() const { return presentParameters_; }
    const DPY::DeviceSettings& CurrentSettings() const { return windowed_ ? windowedSettings_ : fullScreenSettings_; }
    const DPY::DeviceEnumerator& Enumeration() const { return enumeration_; }
    uint32_t BehaviourFlags() const { return behaviourFlags_; }
    bool IsWindowed() const { return windowed_; }
    bool IsDeviceLost() const { return deviceLost_; }
    bool IsDeviceReady() const { return deviceReady_; }
    int32_t VertexShaderLevel() const { return vertexShaderLevel_; }
    int32_t PixelShaderLevel() const { return pixelShaderLevel_; }
    int32_t TextureBlendStages() const { return textureBlendStages_; }
    bool HasA8R8G8B8Textures() const { return a8r8g8b8Textures_; }
    bool HasA4R4G4B4Textures() const { return a4r4g4b4Textures_; }
    bool HasR32FRenderTargets() const { return r32fRenderTargets_; }
    bool HasA8R8G8B8RenderTargets() const { return a8r8g8b8RenderTargets_; }
    const std::string& DeviceDescription() const { return deviceDescription_; }
    SYS_Window* Window() const { return window_; }
    void SetIgnoreSizeChange(bool ignore) { ignoreSizeChange_ = ignore; }
    // The start-up lowers it to 0 when the player asks for no shaders.
    void SetPixelShaderLevel(int32_t level) { pixelShaderLevel_ = level; }

private:
    bool ChooseInitialSettings();
    bool FindWindowedSettings(bool requireReference);
    bool FindFullScreenSettings(uint32_t width, uint32_t height);
    void BuildPresentParameters();
    void ApplyWindowStyle();
    bool CreateDeviceFromSettings(uint32_t multisampleType);
    bool ReadDeviceProperties();
    void DescribeDevice();
    void ReadWindowRectangles();
    void ReleaseObject();

    SYS_Window* window_ = nullptr;
    DPY::DeviceSettings windowedSettings_;
    DPY::DeviceSettings fullScreenSettings_;
    GPU::Object* object_ = nullptr;
    GPU::Device* device_ = nullptr;
    GPU::Caps caps_;
    GPU::SurfaceDesc backBufferDesc_;
    DPY::DeviceEnumerator enumeration_;
    GPU::Rect windowBounds_;
    GPU::Rect clientRect_;
    GPU::PresentParameters presentParameters_;
    uint32_t behaviourFlags_ = GPU::CREATE_MIXED_VERTEXPROCESSING;
    uint32_t savedWindowStyle_ = 0;
    std::string deviceDescription_;
    bool deviceCreated_ = false;
    bool deviceReady_ = false;
    bool ignoreSizeChange_ = false;
    DeviceSignal deviceLostSignal_;
    DeviceSignal deviceResetSignal_;
    int32_t vertexShaderLevel_ = 0;
    int32_t pixelShaderLevel_ = 0;
    int32_t textureBlendStages_ = 2;
    bool windowed_ = false;
    bool deviceLost_ = false;
    bool a8r8g8b8Textures_ = false;
    bool a4r4g4b4Textures_ = false;
    bool r32fRenderTargets_ = false;
    bool a8r8g8b8RenderTargets_ = false;
};

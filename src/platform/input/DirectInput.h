#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace Win
{
class Window;
}

// The device layer the input subsystem calls as it would call DirectInput 8:
// enumeration of keyboards and joysticks, objects with data offsets, states
// read whole in the DirectInput layouts. A back end provides the devices.
namespace DI
{
using Result = int32_t;
constexpr Result DI_OK = 0;
constexpr Result DIERR_GENERIC = static_cast<Result>(0x80004005u);
constexpr Result DIERR_INVALIDPARAM = static_cast<Result>(0x80070057u);
constexpr Result DIERR_INPUTLOST = static_cast<Result>(0x8007001Eu);
constexpr Result DIERR_NOTACQUIRED = static_cast<Result>(0x8007000Cu);
constexpr Result DIERR_UNSUPPORTED = static_cast<Result>(0x80004001u);

inline bool Failed(Result result)
{
    return result < 0;
}

// Device types (the low byte of the instance's type).
enum : uint32_t
{
    DI8DEVTYPE_DEVICE = 0x11,
    DI8DEVTYPE_MOUSE = 0x12,
    DI8DEVTYPE_KEYBOARD = 0x13,
    DI8DEVTYPE_JOYSTICK = 0x14,
    DI8DEVTYPE_GAMEPAD = 0x15,
    DI8DEVTYPE_DRIVING = 0x16,
    DI8DEVTYPE_FLIGHT = 0x17,
    DI8DEVTYPE_1STPERSON = 0x18,
};

// Object type bits.
enum : uint32_t
{
    DIDFT_RELAXIS = 0x01,
    DIDFT_ABSAXIS = 0x02,
    DIDFT_AXIS = 0x03,
    DIDFT_PSHBUTTON = 0x04,
    DIDFT_TGLBUTTON = 0x08,
    DIDFT_BUTTON = 0x0C,
    DIDFT_POV = 0x10,
    DIDFT_ALL = 0,
};

// Cooperative levels.
enum : uint32_t
{
    DISCL_EXCLUSIVE = 0x01,
    DISCL_NONEXCLUSIVE = 0x02,
    DISCL_FOREGROUND = 0x04,
    DISCL_BACKGROUND = 0x08,
};

// What an object is, as DirectInput's type GUIDs tell it.
enum class ObjectKind
{
    XAxis,
    YAxis,
    ZAxis,
    RxAxis,
    RyAxis,
    RzAxis,
    Slider,
    Button,
    Key,
    Pov,
    Unknown,
};

enum class DataFormat
{
    Keyboard, // 256 key bytes
    Joystick, // DIJOYSTATE
};

struct DeviceInstance
{
    uint32_t devType = 0;
    std::string instanceName;
    std::string productName;
    // The back end's own number for the device.
    int32_t id = 0;
};

struct DeviceCaps
{
    uint32_t size = 44;
    uint32_t axes = 0;
    uint32_t buttons = 0;
    uint32_t povs = 0;
};

struct DeviceObjectInstance
{
    ObjectKind kind = ObjectKind::Unknown;
    // Byte offset of the object's data in the device state.
    uint32_t offset = 0;
    uint32_t type = 0;
    std::string name;
};

struct PropRange
{
    int32_t min = 0;
    int32_t max = 0;
};

// The joystick state at DirectInput's offsets: axes 0 to 20, sliders 24 and
// 28, hats 32 to 44 (hundredths of degrees, centred 0xFFFFFFFF), buttons 48 to 79.
struct JoyState
{
    int32_t x = 0, y = 0, z = 0;
    int32_t rx = 0, ry = 0, rz = 0;
    int32_t sliders[2] = {0, 0};
    uint32_t povs[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    uint8_t buttons[32] = {};
};
static_assert(sizeof(JoyState) == 80, "DIJOYSTATE is 80 bytes");

constexpr uint32_t kKeyboardStateSize = 256;
constexpr uint32_t kJoyStateSize = sizeof(JoyState);
constexpr uint32_t kPovCentred = 0xFFFFFFFFu;

class Device
{
public:
    virtual ~Device() = default;

    virtual Result GetCapabilities(DeviceCaps& caps) = 0;
    // The callback answers false to stop the enumeration.
    virtual Result EnumObjects(const std::function<bool(const DeviceObjectInstance&)>& visit, uint32_t types) = 0;
    virtual Result SetCooperativeLevel(Win::Window* window, uint32_t flags) = 0;
    virtual Result SetDataFormat(DataFormat format) = 0;
    virtual Result Acquire() = 0;
    virtual Result Unacquire() = 0;
    virtual Result Poll() = 0;
    virtual Result GetDeviceState(uint32_t size, void* data) = 0;
    // The range of the axis object at that data offset.
    virtual Result GetRange(uint32_t offset, PropRange& range) = 0;
    // The display name of the key at that data offset, in Latin-1.
    virtual Result GetKeyName(uint32_t offset, std::string& name) = 0;
};

class DirectInput
{
public:
    virtual ~DirectInput() = default;

    // The callback answers false to stop the enumeration.
    virtual Result EnumDevices(const std::function<bool(const DeviceInstance&)>& visit) = 0;
    // A new device, owned by the caller.
    virtual Result CreateDevice(const DeviceInstance& instance, Device** device) = 0;
};

// The three accessibility features whose shortcut keys a game switches off.
enum class AccessibilityFeature
{
    StickyKeys,
    ToggleKeys,
    FilterKeys,
};

// Flags of the accessibility features.
enum : uint32_t
{
    ACCESS_ON = 0x1,
    ACCESS_HOTKEYACTIVE = 0x4,
    ACCESS_CONFIRMHOTKEY = 0x8,
};

// What provides the devices and the accessibility settings.
class BackEnd
{
public:
    virtual ~BackEnd() = default;

    virtual Result CreateDirectInput(DirectInput** input) = 0;
    virtual bool GetAccessibility(AccessibilityFeature feature, uint32_t& flags) = 0;
    virtual bool SetAccessibility(AccessibilityFeature feature, uint32_t flags) = 0;
};

// The SDL back end unless another is installed; null puts it back.
void SetBackEnd(BackEnd* backEnd);
BackEnd& CurrentBackEnd();

// A new DirectInput of the current back end, owned by the caller.
Result DirectInput8Create(DirectInput** input);
bool GetAccessibility(AccessibilityFeature feature, uint32_t& flags);
bool SetAccessibility(AccessibilityFeature feature, uint32_t flags);
} // namespace DI

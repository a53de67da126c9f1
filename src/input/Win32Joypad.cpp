/*
 * Maps a joystick-type device onto the joypad's control table. Mounting hands each device object
 * to InitControl. Absolute axes and sliders each get a pair of analogic controls, each hat gets
 * four binary controls, and each button gets one, every control keeping a byte offset into state_.
 * ReadHardwareState fills state_ once per frame, and the controls read it back through
 * IsButtonDown, IsPovInDirection and GetAxisValue.
 */
#include "input/Win32Joypad.h"

#include "input/DirectInputDevice.h"
#include "input/HardwareControls.h"

#include <cstring>

namespace IPT
{
namespace
{
constexpr int32_t kHats = 4;
constexpr int32_t kSliders = 2;
constexpr int32_t kJoypadButtons = 32;
constexpr int32_t kPovOffset = 32;
constexpr int32_t kButtonOffset = 48;
constexpr int32_t kSliderOffset = 24;
constexpr int32_t kFirstSliderNumber = 12;

struct AxisPlace
{
    DI::ObjectKind kind;
    int32_t offset;
    int32_t firstNumber;
};

constexpr AxisPlace kAxes[] = {
    {DI::ObjectKind::XAxis, 0, 0},   {DI::ObjectKind::YAxis, 4, 2},   {DI::ObjectKind::ZAxis, 8, 4},
    {DI::ObjectKind::RxAxis, 12, 6}, {DI::ObjectKind::RyAxis, 16, 8}, {DI::ObjectKind::RzAxis, 20, 10},
};
} // namespace

Win32Joypad::Win32Joypad()
{
    FillEmptyControls();
}

Win32Joypad::Win32Joypad(DI::Device* device, const DI::DeviceInstance& instance) : device_(device), instance_(instance)
{
    mounted_ = MountDevice(*device_, "Joypad", instance_.instanceName, caps_,
                           [this](const DI::DeviceObjectInstance& object) { return InitControl(object); });
    // A device that failed to mount is marked inactive, so ReadHardwareState skips it.
    inactive_ = !mounted_;
    FillEmptyControls();
}

Win32Joypad::~Win32Joypad()
{
    delete device_;
}

bool Win32Joypad::InitControl(const DI::DeviceObjectInstance& object)
{
    if (object.type & DI::DIDFT_AXIS)
        return (object.type & DI::DIDFT_ABSAXIS) && InitAxis(object);
    if (object.type & DI::DIDFT_POV)
        return InitPov(object);
    if (object.type & DI::DIDFT_BUTTON)
        return InitButton(object);
    return false;
}

bool Win32Joypad::InitAxis(const DI::DeviceObjectInstance& object)
{
    int32_t offset = -1;
    int32_t number = -1;
    // Each axis kind matches at most one entry, and axis n fills controls number and number + 1.
    // For example, the Y axis reads offset 4 into controls 2 and 3.
    for (const AxisPlace& axis : kAxes)
        if (axis.kind == object.kind)
        {
            offset = axis.offset;
            number = axis.firstNumber;
        }
    if (object.kind == DI::ObjectKind::Slider && sliderCount_ < kSliders)
    {
        // Example: the second slider (sliderCount_ 1) reads offset 28 into controls 14 and 15. A
        // third slider gets no controls.
        offset = kSliderOffset + 4 * sliderCount_;
        number = kFirstSliderNumber + 2 * sliderCount_;
        ++sliderCount_;
    }
    if (number < 0)
        return false;
    // An axis without a usable range would divide by nothing: it gets no control.
    DI::PropRange range;
    if (DI::Failed(device_->GetRange(object.offset, range)) || range.max <= range.min)
        return false;
    // The scale fits the range's width to 2; a range of 0 to 1000 gives 0.002. Working in doubles
    // keeps max minus min from overflowing 32 bits.
    const auto scale = static_cast<float>(2.0 / (static_cast<double>(range.max) - static_cast<double>(range.min)));
    const auto minimum = static_cast<float>(range.min);
    analogicControls_[number] = new Win32AnalogicJoypadControl(*this, offset, scale, minimum, -1.0f);
    analogicControls_[number + 1] = new Win32AnalogicJoypadControl(*this, offset, scale, minimum, 1.0f);
    return true;
}

bool Win32Joypad::InitPov(const DI::DeviceObjectInstance& object)
{
    if (object.kind != DI::ObjectKind::Pov || hatCount_ >= kHats)
        return false;
    const int32_t offset = kPovOffset + 4 * hatCount_;
    const int32_t number = kPovOffset + 4 * hatCount_;
    // Example: the second hat (hatCount_ 1) reads offset 36 and takes controls 36 to 39, for 270,
    // 90, 0 and 180 degrees in that order.
    binaryControls_[number] = new Win32BinaryJoypadControl(*this, offset, 270);
    binaryControls_[number + 1] = new Win32BinaryJoypadControl(*this, offset, 90);
    binaryControls_[number + 2] = new Win32BinaryJoypadControl(*this, offset, 0);
    binaryControls_[number + 3] = new Win32BinaryJoypadControl(*this, offset, 180);
    ++hatCount_;
    return true;
}

bool Win32Joypad::InitButton(const DI::DeviceObjectInstance& object)
{
    if (object.kind != DI::ObjectKind::Button)
        return false;
    if (firstButtonOffset_ < 0)
        firstButtonOffset_ = static_cast<int32_t>(object.offset);
    // Button indexes count from the first button the device lists. With that first button at
    // offset 48, a button at offset 51 becomes button 3 and is read at state offset 51. A button
    // that comes before the first, lies past index 31 or lands on a taken slot is dropped.
    const int64_t button = static_cast<int64_t>(object.offset) - firstButtonOffset_;
    if (button < 0 || button >= kJoypadButtons || binaryControls_[button])
        return false;
    binaryControls_[button] = new Win32JoypadButtonOn(*this, kButtonOffset + static_cast<int32_t>(button));
    return true;
}

void Win32Joypad::ReadHardwareState()
{
    if (inactive_ || !device_)
        return;
    ReadDeviceState(*device_, "Joypad", DI::kJoyStateSize, &state_);
}

uint32_t Win32Joypad::StateWord(int32_t offset) const
{
    uint32_t value = 0;
    // The bounds check keeps all four bytes inside state_, and memcpy reads them whatever their
    // alignment.
    if (offset >= 0 && offset + 4 <= static_cast<int32_t>(sizeof(state_)))
        std::memcpy(&value, reinterpret_cast<const uint8_t*>(&state_) + offset, sizeof(value));
    return value;
}

bool Win32Joypad::IsButtonDown(int32_t offset) const
{
    if (offset < 0 || offset >= static_cast<int32_t>(sizeof(state_)))
        return false;
    // A button counts as down when the high bit of its byte is set.
    return (reinterpret_cast<const uint8_t*>(&state_)[offset] & 0x80) != 0;
}

bool Win32Joypad::IsPovInDirection(int32_t offset, int32_t angle) const
{
    const uint32_t value = StateWord(offset);
    if (value == DI::kPovCentred)
        return false;
    // The hat value is in hundredths of degrees, and adding 45 lets the range [angle, angle + 90]
    // mean "within 45 degrees of angle". For example, 4500 gives p = 90, so both 0 and 90 match;
    // 35000 gives p = 395, and p - 360 = 35 matches 0.
    const int64_t p = static_cast<int64_t>(value / 100) + 45;
    return (angle <= p && p <= angle + 90) || (angle <= p - 360 && p - 360 <= angle + 90);
}

float Win32Joypad::GetAxisValue(int32_t offset) const
{
    // The word is read as a signed 32-bit value before it is converted to float.
    return static_cast<float>(static_cast<int32_t>(StateWord(offset)));
}
} // namespace IPT

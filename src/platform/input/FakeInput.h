#pragma once

#include "platform/input/DirectInput.h"

#include <map>
#include <memory>
#include <vector>

// A back end that tests fill: devices with their objects, ranges and states,
// failures on demand, and accessibility settings.
namespace DI
{
struct FakeObject
{
    DeviceObjectInstance instance;
    // Axes only; an unreadable range fails GetRange.
    PropRange range{0, 65535};
    bool rangeReadable = true;
};

struct FakeDeviceData
{
    DeviceInstance instance;
    std::vector<FakeObject> objects;
    // The state GetDeviceState copies, in the device's format.
    std::vector<uint8_t> state;
    std::map<uint32_t, std::string> keyNames;
    Result capabilities = DI_OK;
    Result create = DI_OK;
    Result dataFormat = DI_OK;
    Result poll = DI_OK;
    Result acquire = DI_OK;
    Result read = DI_OK;
    bool acquired = false;
    int reads = 0;
};

class FakeBackEnd : public BackEnd
{
public:
    Result CreateDirectInput(DirectInput** input) override;
    bool GetAccessibility(AccessibilityFeature feature, uint32_t& flags) override;
    bool SetAccessibility(AccessibilityFeature feature, uint32_t flags) override;

    // A keyboard of 256 key objects with a state of 256 bytes.
    std::shared_ptr<FakeDeviceData> AddKeyboard(const std::string& name);
    // A device with no object and a joystick state.
    std::shared_ptr<FakeDeviceData> AddJoystick(const std::string& name, uint32_t devType);
    // A gamepad: x and y axes over 0..65535, 4 buttons from offset 48, one hat.
    std::shared_ptr<FakeDeviceData> AddGamepad(const std::string& name);

    std::vector<std::shared_ptr<FakeDeviceData>> devices;
    Result create = DI_OK;
    Result enumeration = DI_OK;
    std::map<AccessibilityFeature, uint32_t> accessibility;
    // Every SetAccessibility call, in order.
    std::vector<std::pair<AccessibilityFeature, uint32_t>> accessibilitySets;
};

// Installs the back end for its lifetime.
class ScopedBackEnd
{
public:
    explicit ScopedBackEnd(BackEnd& backEnd) { SetBackEnd(&backEnd); }
    ~ScopedBackEnd() { SetBackEnd(nullptr); }
    ScopedBackEnd(const ScopedBackEnd&) = delete;
    ScopedBackEnd& operator=(const ScopedBackEnd&) = delete;
};
} // namespace DI

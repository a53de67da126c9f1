/*
 * Implements the test back end. FakeBackEnd hands out a FakeDirectInput that reads its devices
 * list live, and each FakeDevice shares its FakeDeviceData with the test through a shared_ptr.
 * Each device call answers with a Result the test stored in that data, so failures can be set per
 * call. The device also writes back what it saw, such as whether it is acquired and how many reads
 * it got. The Add methods build ready devices whose id is their index in devices at the time they
 * were added.
 */
#include "platform/input/FakeInput.h"

#include <algorithm>
#include <cstring>

namespace DI
{
namespace
{
class FakeDevice : public Device
{
public:
    explicit FakeDevice(std::shared_ptr<FakeDeviceData> data) : data_(std::move(data)) {}

    Result GetCapabilities(DeviceCaps& caps) override
    {
        // Only the 44-byte layout passes; the counts stay as the caller set them and the stored
        // result comes back.
        if (caps.size != 44)
            return DIERR_INVALIDPARAM;
        return data_->capabilities;
    }
    Result EnumObjects(const std::function<bool(const DeviceObjectInstance&)>& visit, uint32_t) override
    {
        // The types filter is ignored: every object is offered in insertion order until the
        // callback answers false.
        for (const FakeObject& object : data_->objects)
            if (!visit(object.instance))
                break;
        return DI_OK;
    }
    Result SetCooperativeLevel(Win::Window*, uint32_t) override { return DI_OK; }
    Result SetDataFormat(DataFormat) override { return data_->dataFormat; }
    Result Acquire() override
    {
        // acquired follows the stored result, so a failing acquire leaves Poll answering
        // DIERR_NOTACQUIRED.
        data_->acquired = !Failed(data_->acquire);
        return data_->acquire;
    }
    Result Unacquire() override
    {
        data_->acquired = false;
        return DI_OK;
    }
    // Before a successful Acquire, or after Unacquire, this gives DIERR_NOTACQUIRED whatever poll
    // holds.
    Result Poll() override { return data_->acquired ? data_->poll : DIERR_NOTACQUIRED; }
    Result GetDeviceState(uint32_t size, void* out) override
    {
        // Counted before the failure check, so failed reads are counted too.
        ++data_->reads;
        if (Failed(data_->read))
            return data_->read;
        // The size must equal the stored state's length: 256 for AddKeyboard, 80 for the joystick
        // kinds.
        if (size != data_->state.size())
            return DIERR_INVALIDPARAM;
        std::memcpy(out, data_->state.data(), size);
        return DI_OK;
    }
    Result GetRange(uint32_t offset, PropRange& range) override
    {
        // The first object at that offset with an axis bit answers; a button at the same offset is
        // passed over, and no axis there gives DIERR_INVALIDPARAM.
        for (const FakeObject& object : data_->objects)
            if (object.instance.offset == offset && (object.instance.type & DIDFT_AXIS))
            {
                if (!object.rangeReadable)
                    return DIERR_UNSUPPORTED;
                range = object.range;
                return DI_OK;
            }
        return DIERR_INVALIDPARAM;
    }
    Result GetKeyName(uint32_t offset, std::string& name) override
    {
        // Names come only from keyNames, which the Add methods leave empty, so a test fills it for
        // names to exist.
        const auto found = data_->keyNames.find(offset);
        if (found == data_->keyNames.end())
            return DIERR_INVALIDPARAM;
        name = found->second;
        return DI_OK;
    }

private:
    std::shared_ptr<FakeDeviceData> data_;
};

class FakeDirectInput : public DirectInput
{
public:
    explicit FakeDirectInput(FakeBackEnd& backEnd) : backEnd_(backEnd) {}

    Result EnumDevices(const std::function<bool(const DeviceInstance&)>& visit) override
    {
        // A failing enumeration value returns before any device is visited.
        if (Failed(backEnd_.enumeration))
            return backEnd_.enumeration;
        for (const auto& device : backEnd_.devices)
            if (!visit(device->instance))
                break;
        return DI_OK;
    }
    Result CreateDevice(const DeviceInstance& instance, Device** device) override
    {
        // Matched by id, not by position in the list.
        for (const auto& data : backEnd_.devices)
            if (data->instance.id == instance.id)
            {
                // A device's create result is checked only once the id is found; an unknown id
                // gives DIERR_INVALIDPARAM instead.
                if (Failed(data->create))
                    return data->create;
                *device = new FakeDevice(data);
                return DI_OK;
            }
        return DIERR_INVALIDPARAM;
    }

private:
    // Held by reference, so the back end must outlive each FakeDirectInput, and devices added
    // later are seen by it.
    FakeBackEnd& backEnd_;
};
} // namespace

Result FakeBackEnd::CreateDirectInput(DirectInput** input)
{
    // The back end's own create result fails before anything is made; on success the caller owns
    // the new object.
    if (Failed(create))
        return create;
    *input = new FakeDirectInput(*this);
    return DI_OK;
}

bool FakeBackEnd::GetAccessibility(AccessibilityFeature feature, uint32_t& flags)
{
    // operator[] inserts 0 for a feature never set, so an unset feature reads with every flag off.
    flags = accessibility[feature];
    return true;
}

bool FakeBackEnd::SetAccessibility(AccessibilityFeature feature, uint32_t flags)
{
    accessibility[feature] = flags;
    // Recorded even when the value is unchanged, so a test sees each call and its order.
    accessibilitySets.emplace_back(feature, flags);
    return true;
}

std::shared_ptr<FakeDeviceData> FakeBackEnd::AddKeyboard(const std::string& name)
{
    auto data = std::make_shared<FakeDeviceData>();
    // The id is the count before adding: the first device gets 0, the second 1. The name serves as
    // both instance and product name.
    data->instance = {DI8DEVTYPE_KEYBOARD, name, name, static_cast<int32_t>(devices.size())};
    // Codes 1 to 255 each get a key object, 255 in all; code 0 has none, though the state keeps a
    // byte for it.
    for (uint32_t code = 1; code < kKeyboardStateSize; ++code)
        data->objects.push_back({{ObjectKind::Key, code, DIDFT_PSHBUTTON, "Key " + std::to_string(code)}, {}, true});
    data->state.assign(kKeyboardStateSize, 0);
    devices.push_back(data);
    return data;
}

std::shared_ptr<FakeDeviceData> FakeBackEnd::AddJoystick(const std::string& name, uint32_t devType)
{
    auto data = std::make_shared<FakeDeviceData>();
    data->instance = {devType, name, name, static_cast<int32_t>(devices.size())};
    // A default JoyState has zero axes and buttons and every hat centred, copied bytewise into the
    // state.
    const JoyState state;
    data->state.resize(kJoyStateSize);
    std::memcpy(data->state.data(), &state, kJoyStateSize);
    devices.push_back(data);
    return data;
}

std::shared_ptr<FakeDeviceData> FakeBackEnd::AddGamepad(const std::string& name)
{
    auto data = AddJoystick(name, DI8DEVTYPE_GAMEPAD);
    // Offsets follow the JoyState layout: x at 0, y at 4, the hat at 32, buttons at 48 to 51.
    data->objects.push_back({{ObjectKind::XAxis, 0, DIDFT_ABSAXIS, "X Axis"}, {0, 65535}, true});
    data->objects.push_back({{ObjectKind::YAxis, 4, DIDFT_ABSAXIS, "Y Axis"}, {0, 65535}, true});
    for (uint32_t button = 0; button < 4; ++button)
        data->objects.push_back(
            {{ObjectKind::Button, 48 + button, DIDFT_PSHBUTTON, "Button " + std::to_string(button)}, {}, true});
    data->objects.push_back({{ObjectKind::Pov, 32, DIDFT_POV, "Hat 0"}, {}, true});
    return data;
}
} // namespace DI

/*
 * Shared device-layer steps for the keyboard and the joypads: MountDevice is the one-time setup
 * that reports its progress between separator lines, and ReadDeviceState is the per-frame read,
 * reporting under the device kind.
 */
#include "input/DirectInputDevice.h"

#include "core/SYS/Report.h"

#include <cctype>

namespace IPT
{
bool MountDevice(DI::Device& device, const char* kind, const std::string& instanceName, DI::DeviceCaps& caps,
                 const std::function<bool(const DI::DeviceObjectInstance&)>& initControl)
{
    SYS::Report(SYS::Message, 0, "---------------------");
    SYS::Report(SYS::Message, 0, "%s Init.", kind);
    // The size field of caps is set before GetCapabilities fills the rest of the structure.
    caps.size = 44;
    const bool mounted = !DI::Failed(device.GetCapabilities(caps));
    if (!mounted)
        SYS::Report(SYS::Error, 0, "%s \"%s\" not mounted.", kind, instanceName.c_str());
    else
    {
        device.EnumObjects(
            [&](const DI::DeviceObjectInstance& object)
            {
                // A control that fails to initialize is only reported; the callback answers true
                // for every object, failed or not.
                if (!initControl(object))
                    SYS::Report(SYS::Warning, 0, "%s(%s) control(%s) init failed.", kind, instanceName.c_str(),
                                object.name.c_str());
                return true;
            },
            DI::DIDFT_ALL);
        // Acquire is reached only when the capabilities were read.
        device.Acquire();
        SYS::Report(SYS::Message, 0, "%s \"%s\" mounted.", kind, instanceName.c_str());
    }
    SYS::Report(SYS::Message, 0, "---------------------");
    return mounted;
}

void ReadDeviceState(DI::Device& device, const char* kind, uint32_t size, void* state)
{
    // Acquire is tried only when Poll fails; when both fail, the read is skipped and the state
    // buffer keeps what it held.
    if (DI::Failed(device.Poll()) && DI::Failed(device.Acquire()))
        return;
    const DI::Result result = device.GetDeviceState(size, state);
    if (DI::Failed(result))
    {
        // Lower-cases the first letter of the kind for the message, for example "Keyboard" becomes
        // "keyboard".
        std::string lower = kind;
        lower[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(lower[0])));
        SYS::Report(SYS::Error, 0, "%s read hardware state failed %x", lower.c_str(), static_cast<unsigned>(result));
    }
}
} // namespace IPT

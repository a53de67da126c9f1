/*
 * Makes the derived views of controls by passing each request to the device manager's adapter
 * factories, and gives the shared empty controls their device. Pressed, released and
 * double-clicked views wrap GetOn, so an analogic control is first turned into a binary adapter,
 * while a binary control's GetOn is itself. Names come from the control's own device.
 */
#include "input/Control.h"

#include "input/ControlAdapters.h"
#include "input/Device.h"
#include "input/DeviceManager.h"

#include <cassert>

namespace IPT
{
namespace
{
DeviceManager& Manager()
{
    DeviceManager* manager = DeviceManager::Get();
    // The device manager must exist before any view is asked for, and this check runs only in
    // debug builds.
    assert(manager && "adapters are made by the device manager");
    return *manager;
}
} // namespace

BinaryControl_ABC* Control_ABC::GetPressed()
{
    return Manager().CreatePressedAdapter(GetOn());
}

BinaryControl_ABC* Control_ABC::GetReleased()
{
    return Manager().CreateReleasedAdapter(GetOn());
}

BinaryControl_ABC* Control_ABC::GetDoubleClicked()
{
    return Manager().CreateDoubleClickedAdapter(GetOn());
}

AnalogicControl_ABC* BinaryControl_ABC::GetAnalogic()
{
    return Manager().CreateBinaryToAnalogicAdapter(this);
}

const std::string& BinaryControl_ABC::GetName(std::string& out) const
{
    out = GetDevice()->GetBinaryControlName(this);
    return out;
}

BinaryControl_ABC* AnalogicControl_ABC::GetOn()
{
    return Manager().CreateAnalogicToBinaryAdapter(this);
}

const std::string& AnalogicControl_ABC::GetName(std::string& out) const
{
    out = GetDevice()->GetAnalogicControlName(this);
    return out;
}

Device* EmptyBinaryControl::GetDevice() const
{
    return &EmptyDevice::Shared();
}

EmptyBinaryControl& EmptyBinaryControl::Shared()
{
    static EmptyBinaryControl shared;
    return shared;
}

Device* EmptyAnalogicControl::GetDevice() const
{
    return &EmptyDevice::Shared();
}

EmptyAnalogicControl& EmptyAnalogicControl::Shared()
{
    static EmptyAnalogicControl shared;
    return shared;
}
} // namespace IPT

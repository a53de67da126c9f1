/*
 * Gives each device ownership of its two control tables, deleted with the device, and a frame end
 * that clears every control's consumption. EmptyDevice answers each lookup with the shared empty
 * controls and each name with one fixed text.
 */
#include "input/Device.h"

#include "input/Control.h"

namespace IPT
{
Device::~Device()
{
    for (BinaryControl_ABC* control : binaryControls_)
        delete control;
    for (AnalogicControl_ABC* control : analogicControls_)
        delete control;
    binaryControls_.clear();
    analogicControls_.clear();
}

void Device::EndFrame()
{
    // Slots can still be null until FillEmptyControls fills them, hence the checks.
    for (BinaryControl_ABC* control : binaryControls_)
        if (control)
            control->ResetConsumed();
    for (AnalogicControl_ABC* control : analogicControls_)
        if (control)
            control->ResetConsumed();
}

BinaryControl_ABC* EmptyDevice::GetBinaryControl(const std::string&)
{
    return &EmptyBinaryControl::Shared();
}

AnalogicControl_ABC* EmptyDevice::GetAnalogicControl(const std::string&)
{
    return &EmptyAnalogicControl::Shared();
}

std::string EmptyDevice::GetBinaryControlName(const BinaryControl_ABC*) const
{
    return "Empty control";
}

std::string EmptyDevice::GetNextBinaryControlName(const std::string&) const
{
    return "Empty control";
}

std::string EmptyDevice::GetAnalogicControlName(const AnalogicControl_ABC*) const
{
    return "Empty control";
}

EmptyDevice& EmptyDevice::Shared()
{
    // Made on first use; the empty controls' GetDevice returns this instance.
    static EmptyDevice shared;
    return shared;
}
} // namespace IPT

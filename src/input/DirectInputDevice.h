#pragma once

#include "platform/input/DirectInput.h"

#include <cstdint>
#include <functional>
#include <string>

namespace IPT
{
// What the keyboard and the joypads share over the device layer, reported under
// their kind ("Keyboard", "Joypad").

// Reads the capabilities, gives every object to initControl (reporting those
// that get no control) and acquires the device; false, reported, when the
// capabilities cannot be read.
bool MountDevice(DI::Device& device, const char* kind, const std::string& instanceName, DI::DeviceCaps& caps,
                 const std::function<bool(const DI::DeviceObjectInstance&)>& initControl);
// Polls, or acquires again, and reads the state; when neither works (the window
// is in the background) the state keeps its last contents.
void ReadDeviceState(DI::Device& device, const char* kind, uint32_t size, void* state);
} // namespace IPT

#pragma once

#include "platform/input/DirectInput.h"

namespace DI
{
// Devices over SDL: the keyboard's state from key events, the joysticks present
// when DirectInput is made; accessibility features read as off.
BackEnd& SdlBackEnd();
} // namespace DI

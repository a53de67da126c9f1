#pragma once

#include "platform/input/DirectInput.h"

namespace DI
{
// Devices over SDL: the keyboard's state from key events, read so that no press or
// release between two reads goes unseen (SwitchStates); the joysticks present when
// DirectInput is made; accessibility features read as off.
BackEnd& SdlBackEnd();
} // namespace DI

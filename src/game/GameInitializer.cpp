/*
 * Sets the icon resource and a clock step cap of 250; creation gives null when allocation fails.
 */
#include "game/GameInitializer.h"

#include <new>

namespace Orvane
{
Initializer::Initializer()
{
    Settings().iconResource = 101;
    Settings().maxClockStep = 250;
}

GAF::GameInitializer* CreateGameInitializer()
{
    return new (std::nothrow) Initializer;
}
} // namespace Orvane

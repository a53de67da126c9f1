/*
 * Registers the drawn icon under its resource before the settings name it; creation yields null if
 * allocation fails.
 */
#include "game/Initializer.h"

#include "framework/IconResource.h"
#include "game/GameIcon.h"

#include <new>

namespace Orvane
{
Initializer::Initializer()
{
    GAF::RegisterIconResource(kIconResource, DrawGameIcon);
    Settings().iconResource = kIconResource;
    Settings().maxClockStep = 250;
}

GAF::GameInitializer* CreateGameInitializer()
{
    return new (std::nothrow) Initializer;
}
} // namespace Orvane

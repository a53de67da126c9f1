#pragma once

#include "game/LSDTraits.h"
#include "simulation/elements/EltDef.h"

namespace Orvane
{
// The definition of the objects that inventories carry ("inventory" definitions).
class InventoryObjectDef : public LSD::ObjectDef<LSDTraits>
{
};
} // namespace Orvane

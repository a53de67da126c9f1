#pragma once

#include "game/LSDTraits.h"
#include "simulation/elements/EltDef.h"

namespace Orvane
{
// The definition of the objects that inventories carry ("inventory" definitions).
class InventoryObjectDef : public LSD::ObjectDef<LSDTraits>
{
public:
    LSD::Element<LSDTraits>* CreateElement(const std::string& name, LSD::Level<LSDTraits>& level) override;
};
} // namespace Orvane

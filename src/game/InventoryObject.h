#pragma once

#include "game/Element.h"
#include "simulation/elements/Object.h"

extern template class LSD::Object<Orvane::LSDTraits>;

namespace Orvane
{
// An object that inventories carry: it joins the level's inventory objects only and does not
// grow the level's bounds.
class InventoryObject : public LSD::Object<LSDTraits>
{
public:
    void AddToLevelLists(LSD::Level<LSDTraits>& level) override;
};
} // namespace Orvane

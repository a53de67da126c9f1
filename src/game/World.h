#pragma once

#include "game/LSDTraits.h"
#include "simulation/level/World.h"

// Instantiated once, in LSDInstantiations.cpp.
extern template class LSD::World<Orvane::LSDTraits>;

namespace Orvane
{
// The game's world: the simulation's as it stands.
class World : public LSD::World<LSDTraits>
{
public:
    using LSD::World<LSDTraits>::World;
};
} // namespace Orvane

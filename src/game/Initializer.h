#pragma once

#include "game/LSDTraits.h"
#include "simulation/engine/Initializer.h"

// Instantiated once, in LSDInstantiations.cpp.
extern template class LSD::Initializer<Orvane::LSDTraits>;

namespace Orvane
{
// The game's start-up: its window icon and a clock step of at most 250 ms.
class Initializer : public LSD::Initializer<LSDTraits>
{
public:
    Initializer();
};

GAF::GameInitializer* CreateGameInitializer();
} // namespace Orvane

#pragma once

#include "game/LSDTraits.h"
#include "simulation/elements/Element.h"

// Instantiated once, in LSDElementInstantiations.cpp.
extern template class LSD::Element<Orvane::LSDTraits>;

namespace Orvane
{
// The class every element of the game's levels derives from: the simulation's as it stands.
class Element : public LSD::Element<LSDTraits>
{
};
} // namespace Orvane

#pragma once

#include "game/LSDTraits.h"
#include "simulation/engine/Menus.h"

// Instantiated once, in LSDInstantiations.cpp.
extern template class LSD::Menus<Orvane::LSDTraits>;

namespace Orvane
{
// The game's menus: "MainMenu" and "ConfirmExit" from "Menus.ui".
class Menus : public LSD::Menus<LSDTraits>
{
public:
    using LSD::Menus<LSDTraits>::Menus;

    void Initialize() override;
};
} // namespace Orvane

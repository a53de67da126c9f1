#pragma once

#include "framework/GameEngine.h"
#include "input/Command.h"
#include "input/CommandCategory.h"
#include "simulation/engine/PauseState.h"

namespace LSD
{
template <class Traits> void PauseState<Traits>::Update()
{
    if (!category)
        return;
    category->Update();
    if (pause->IsTriggered())
        engine_.CurrentState().Close();
}
} // namespace LSD

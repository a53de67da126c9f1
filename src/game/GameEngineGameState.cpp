/*
 * Entering the game pops every open dialog, if the window handler and its stack exist, before the
 * simulation's own entry.
 */
#include "game/GameEngine.h"
#include "gui/GUI/DialogStack.h"
#include "gui/GUI/WindowHandler.h"

namespace Orvane
{
void GameEngineGameState::Enter()
{
    if (GUI::WindowHandler* gui = GUI::WindowHandler::InstancePointer(); gui && gui->Dialogs)
        gui->Dialogs->PopAll();
    LSD::GameEngineGameState<LSDTraits>::Enter();
}
} // namespace Orvane

#include "game/GameEngine.h"

#include "gui/GUI/Dialog.h"

namespace Orvane
{
void GameEngine::PostInitialize()
{
    LSD::GameEngine<LSDTraits>::PostInitialize();
    for (const char* name : {"MainMenu", "ConfirmExit"})
        if (GUI::Dialog* dialog = GetSimulationMenus().FindMenu(name))
            dialog->EscapeSignal.connect([this] { OpenExitMenu(); });
}
} // namespace Orvane

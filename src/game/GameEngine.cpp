/*
 * Adds the uu codec globals after the simulation's, and after start-up ties Escape in two menus to
 * the exit menu.
 */
#include "game/GameEngine.h"

#include "game/web/UuCodec.h"
#include "gui/GUI/Dialog.h"

namespace Orvane
{
void GameEngine::RegisterLuaGlobals(const LuaPlus::LuaObject& globals)
{
    LSD::GameEngine<LSDTraits>::RegisterLuaGlobals(globals);
    RegisterUuGlobals(globals);
}

void GameEngine::PostInitialize()
{
    LSD::GameEngine<LSDTraits>::PostInitialize();
    // A menu that is not found is skipped.
    for (const char* name : {"MainMenu", "ConfirmExit"})
        if (GUI::Dialog* dialog = GetSimulationMenus().FindMenu(name))
            dialog->EscapeSignal.connect([this] { OpenExitMenu(); });
}
} // namespace Orvane

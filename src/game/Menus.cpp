/*
 * Loads both menus from the same interface file, main menu first.
 */
#include "game/Menus.h"

namespace Orvane
{
void Menus::Initialize()
{
    LoadMenuInInterface("Menus.ui", "MainMenu");
    LoadMenuInInterface("Menus.ui", "ConfirmExit");
}
} // namespace Orvane

/*
 * Starts the runtime, gives the application the game's initializer factory, then runs it through
 * RunGuarded.
 */
#include "core/SYS/Memory.h"
#include "framework/Application.h"
#include "game/Initializer.h"

int main()
{
    SYS::StartRuntime();
    GAF::Application.createInitializer = Orvane::CreateGameInitializer;
    return GAF::RunGuarded(SYS::RunApplication);
}

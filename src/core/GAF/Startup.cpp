/*
 * Initialize creates the game's initializer, registers its Lua settings, initializes it and has it
 * create and set up the engine; RunApplication then connects the immediate-exit handler and runs
 * frames until one returns false.
 */
#include "core/GAF/Application.h"
#include "core/GAF/GameEngine.h"
#include "core/GAF/GameInitializer.h"
#include "core/SYS/GlobalSignals.h"

#include <unistd.h>

namespace Orvane
{
// The game's initializer; the game layer supplies it.
GAF::GameInitializer* CreateGameInitializer();
} // namespace Orvane

namespace GAF
{
bool Initialize()
{
    GameInitializer* initializer = Orvane::CreateGameInitializer();
    Application.initializer = initializer;
    if (initializer)
    {
        initializer->RegisterLuaSettings();
        if (initializer->Initialize())
        {
            Application.engine = initializer->CreateGameEngine();
            if (Application.engine)
                Application.engine->SetUp();
        }
    }
    if (Application.engine)
        return true;
    // Any failed step leaves the engine null and ends the process with status 1, without running
    // exit handlers.
    _exit(1);
}
} // namespace GAF

namespace SYS
{
void RunApplication()
{
    if (!GAF::Initialize())
        return;
    ConnectOnExit(GAF::ExitImmediately);
    while (RunMainLoopFrame())
    {
    }
}
} // namespace SYS

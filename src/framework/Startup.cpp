#include "core/SYS/GlobalSignals.h"
#include "framework/Application.h"
#include "framework/GameEngine.h"
#include "framework/GameInitializer.h"

#include <unistd.h>

namespace GAF
{
bool Initialize()
{
    GameInitializer* initializer = Application.createInitializer ? Application.createInitializer() : nullptr;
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

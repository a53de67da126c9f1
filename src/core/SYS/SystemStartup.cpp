/*
 * The start-up steps run in a fixed order behind a flag. The flag is set before the steps, so a
 * call made during them returns true at once.
 */
#include "core/SYS/SystemStartup.h"

#include "core/SYS/Clock.h"
#include "core/SYS/DiskFileSystem.h"
#include "core/SYS/FpsCounter.h"
#include "core/SYS/OptionHandle.h"

namespace SYS
{
bool Initialize()
{
    static bool initialized = false;
    if (initialized)
        return true;
    initialized = true;
    InitializeClocks();
    ConnectFpsCounter();
    InitializeFileSystem();
    CurrentOptionHandler = &SYS_FileOptionHandler::instance;
    return true;
}
} // namespace SYS

#include "core/SYS/SystemStartup.h"

#include "core/SYS/Clock.h"
#include "core/SYS/DiskFileSystem.h"
#include "core/SYS/FpsCounter.h"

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
    return true;
}
} // namespace SYS

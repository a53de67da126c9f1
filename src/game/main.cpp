/*
 * Starts the runtime, then runs the application through GAF::RunGuarded.
 */
#include "core/SYS/Memory.h"
#include "framework/Application.h"

int main()
{
    SYS::StartRuntime();
    return GAF::RunGuarded(SYS::RunApplication);
}

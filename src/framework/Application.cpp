/*
 * Runs the application's frames and guards its entry. Each main-loop turn waits at the frame gate,
 * emits the per-frame signal, reads input, updates the engine and then runs the finalizers. Any
 * exception leaving the application main becomes an error box and exit code 1.
 */
#include "framework/Application.h"

#include "core/SYS/ErrorBox.h"
#include "core/SYS/GlobalSignals.h"
#include "core/SYS/Memory.h"
#include "framework/FrameGate.h"
#include "framework/GameEngine.h"
#include "input/DeviceManager.h"

#include <new>
#include <unistd.h>

namespace GAF
{
ApplicationRecord Application;

bool RunFrame()
{
    IPT::DeviceManager* devices = Application.deviceManager;
    if (devices)
        devices->ReadHardwareState();
    try
    {
        Application.engine->Update();
    }
    catch (...)
    {
        // The devices still close the frame when the engine throws; the exception then goes on to
        // the guard.
        IPT::DeviceManager::UpdateAndEndFrame();
        throw;
    }
    const bool mustExit = Application.engine->MustExit();
    if (devices)
    {
        devices->Update();
        devices->EndFrame();
    }
    return !mustExit;
}

int RunGuarded(void (*applicationMain)())
{
    try
    {
        applicationMain();
    }
    catch (const std::bad_alloc&)
    {
        Application.exitCode = 1;
        SYS::ShowErrorBox(
            "A memory error occurred.\nYou may have insufficient memory.\n\nThe application will now close.",
            "Memory Error");
    }
    catch (...)
    {
        Application.exitCode = 1;
        SYS::ShowErrorBox("An unhandled exception occurred.\n\nThe application will now close.", "Error");
    }
    return Application.exitCode;
}

void ExitImmediately()
{
    // _exit skips static destructors and at-exit handlers.
    _exit(Application.exitCode);
}
} // namespace GAF

namespace SYS
{
bool RunMainLoopFrame()
{
    WaitForFrame();
    FrameSignal();
    const bool keepRunning = GAF::RunFrame();
    RunFinalizers();
    return keepRunning;
}
} // namespace SYS

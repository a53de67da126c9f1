/*
 * Creates the initializer through the application's factory, registers its Settings table, runs
 * the start-up sequence, and creates and sets up the engine. The main loop then runs frame by
 * frame until it ends or the requested frame count is reached. If no engine comes out of start-up,
 * the process ends with status 1.
 */
#include "core/SYS/GlobalSignals.h"
#include "framework/Application.h"
#include "framework/FrameMeter.h"
#include "framework/GameEngine.h"
#include "framework/GameInitializer.h"

#include <cstdio>
#include <unistd.h>

namespace GAF
{
bool Initialize()
{
    // With no factory there is no initializer and no engine, which leads to the exit below.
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
    // _exit ends the process at once, without running exit handlers or flushing stdio, so this
    // function never returns false.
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
    // "--frames N" stops after N frames and prints their cost.
    const uint32_t framesToRun = GAF::Application.initializer->Settings().framesToRun;
    const GAF::FrameMeter meter;
    uint32_t frames = 0;
    bool running = true;
    // With "--frames 100", 100 frames run unless RunMainLoopFrame returns false first; the frame
    // that returns false is counted too.
    while (running && (framesToRun == 0 || frames < framesToRun))
    {
        running = RunMainLoopFrame();
        ++frames;
    }
    // Without a frame count, no summary is printed.
    if (framesToRun == 0)
        return;
    std::printf("%s\n", meter.Summary(frames).c_str());
    // The exit signal ends the process without flushing standard output.
    std::fflush(stdout);
}
} // namespace SYS

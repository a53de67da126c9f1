#pragma once

#include <string>

namespace IPT
{
class DeviceManager;
}

namespace GAF
{
class GameEngine;
class GameInitializer;

// The running application.
struct ApplicationRecord
{
    // The game's initializer factory, which the program's entry sets.
    GameInitializer* (*createInitializer)() = nullptr;
    GameEngine* engine = nullptr;
    GameInitializer* initializer = nullptr;
    // Made by the initializer's input step.
    IPT::DeviceManager* deviceManager = nullptr;
    // The code the exit slot ends the process with; an unhandled exception makes it 1.
    int exitCode = 0;
};

extern ApplicationRecord Application;

// The entry's guard: runs the application main; an allocation failure or any other
// exception shows its error box and makes the exit code 1. Returns the exit code.
int RunGuarded(void (*applicationMain)());
// The start-up sequence: true when an engine exists; ends the process with code 1 otherwise.
bool Initialize();
// The frame after the per-frame signal: false when the engine asks to exit.
bool RunFrame();
// The exit signal's last slot: ends the process at once, with no at-exit handlers.
[[noreturn]] void ExitImmediately();
} // namespace GAF

namespace SYS
{
// The application main: start-up, then the main loop until the engine asks to exit.
void RunApplication();
// One turn of the main loop: waits for the frame gate, emits the per-frame signal,
// runs the frame, then the finalizers of what the collector found unreachable, so
// that GL and OpenAL objects go on the main thread. False when the engine asks to exit.
bool RunMainLoopFrame();
} // namespace SYS

#pragma once

#include "core/GAF/GameInitializer.h"

#include <string>
#include <vector>

namespace GAF
{
class GameEngine;
} // namespace GAF

// What the framework asks of the subsystems that are not built yet (display, effects,
// models, input, sound, GUI, physics). Each stub is the least that lets the program
// start, and none pretends to do work it cannot do. Each subsystem replaces its own.
namespace GAF::ModuleStubs
{
// Display: no device and no mode list; only the bare application window at the
// requested client size, resizable or full screen when asked, shown unless hidden; null when
// it cannot be opened.
std::vector<DisplayMode> EnumerateDisplayModes();
SYS_Window* StartDisplay(GameInitializer& initializer);
int32_t SurfaceTypeFromString(const std::string& type);
int32_t SurfaceFormatFromString(const std::string& format);
// Screenshots need the display's surfaces: reports and returns false.
bool SaveScreenshot(const std::string& path);

// Effects, models, input devices, sound, GUI window handler, physics: nothing to start.
bool StartEffects(GameInitializer& initializer);
void StartModels(GameInitializer& initializer);
void CreateInputDevices(GameInitializer& initializer);
void StartSound(GameInitializer& initializer);
void StartGui(GameInitializer& initializer);
void StartPhysics(GameInitializer& initializer);

// The engine's input commands ("GameCommands.xml") and their per-frame update: none yet.
void ReloadCommands(GameEngine& engine);
void UpdateEngineCommands(GameEngine& engine);
// The GUI's dialogs and main root: nothing to animate yet.
void UpdateGui(GameEngine& engine, float elapsedSeconds);
// Sound files and music: nothing loads and nothing plays without the sound manager.
void LoadSoundFile(const std::string& path);
} // namespace GAF::ModuleStubs

#pragma once

namespace GAF
{
class GameEngine;
class GameInitializer;
} // namespace GAF

// Stands in for the input devices until they land: no devices, and none of the
// engine's commands ("GameCommands.xml") nor their per-frame update.
namespace GAF::ModuleStubs
{
inline void CreateInputDevices(GameInitializer&) {}
inline void ReloadCommands(GameEngine&) {}
inline void UpdateEngineCommands(GameEngine&) {}
} // namespace GAF::ModuleStubs

#pragma once

namespace GAF
{
class GameEngine;
class GameInitializer;
} // namespace GAF

// Stands in for the GUI until it lands: no window handler, and no dialogs or main
// root to animate.
namespace GAF::ModuleStubs
{
inline void StartGui(GameInitializer&) {}
inline void UpdateGui(GameEngine&, float) {}
} // namespace GAF::ModuleStubs

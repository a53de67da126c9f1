#pragma once

namespace GAF
{
class GameInitializer;
} // namespace GAF

// Stands in for physics until it lands: nothing to start.
namespace GAF::ModuleStubs
{
inline void StartPhysics(GameInitializer&) {}
} // namespace GAF::ModuleStubs

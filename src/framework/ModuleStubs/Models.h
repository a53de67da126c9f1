#pragma once

namespace GAF
{
class GameInitializer;
} // namespace GAF

// Stands in for the models until they land: nothing to start.
namespace GAF::ModuleStubs
{
inline void StartModels(GameInitializer&) {}
} // namespace GAF::ModuleStubs

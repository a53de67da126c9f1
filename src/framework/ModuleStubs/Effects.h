#pragma once

namespace GAF
{
class GameInitializer;
} // namespace GAF

// Stands in for the visual effects until they land: nothing to start.
namespace GAF::ModuleStubs
{
inline bool StartEffects(GameInitializer&)
{
    return true;
}
} // namespace GAF::ModuleStubs

#pragma once

#include <string>

namespace GAF
{
class GameInitializer;
} // namespace GAF

// Stands in for sound until it lands: nothing loads and nothing plays without the
// sound manager.
namespace GAF::ModuleStubs
{
inline void StartSound(GameInitializer&) {}
inline void LoadSoundFile(const std::string&) {}
} // namespace GAF::ModuleStubs

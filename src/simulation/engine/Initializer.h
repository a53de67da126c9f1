#pragma once

#include "framework/GameInitializer.h"
#include "simulation/Traits.h"

#include <string>

namespace LSD
{
// The simulation's start-up: its command-line options ("framerate" shows the frame
// statistics; "profiling", "noai", "script" and "nbrmaxfxpasses" are accepted), the interface,
// levels and videos folders, file preloading on by default, and the traits' engine. It holds
// the engine parameters for as long as it lives.
template <class Traits> class Initializer : public GAF::GameInitializer
{
public:
    Initializer();
    ~Initializer() override;

    GAF::GameEngine* CreateGameEngine() override;
    // Once the interface has started: ".ui" documents may name "ElementDisplay".
    bool InitializeGame() override;
    void ApplyCommandLineOptions() override;
    // The models' texture folder, the game path "ModelsTextures".
    std::string GetModelsTexturesPath() override;
    void SetDefaultGamePaths() override;
};
} // namespace LSD

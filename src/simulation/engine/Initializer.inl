#pragma once

#include "framework/CommandLineOptions.h"
#include "simulation/control/Parameters.h"
#include "simulation/engine/Initializer.h"
#include "simulation/models/ElementDisplay.inl"

#include <map>
#include <new>

namespace LSD
{
template <class Traits> Initializer<Traits>::Initializer()
{
    Parameters::Instance();
    namespace po = boost::program_options;
    CommandLine().Description().add_options()                      //
        ("profiling", "add profiler info")                         //
        ("framerate", "display frame Rate")                        //
        ("noai", "disable ai")                                     //
        ("script", po::value<std::string>(), "set script to load") //
        ("nbrmaxfxpasses", po::value<unsigned>(), "set max number of d3dxfx passes");
    Settings().preloadingByDefault = true;
}

template <class Traits> Initializer<Traits>::~Initializer()
{
    Parameters::Release();
}

template <class Traits> GAF::GameEngine* Initializer<Traits>::CreateGameEngine()
{
    return new (std::nothrow) typename Traits::GameEngine(*this);
}

template <class Traits> void Initializer<Traits>::ApplyCommandLineOptions()
{
    if (CommandLine().Variables().count("framerate"))
        Parameters::InstancePointer()->displayFPS.Set(true);
}

template <class Traits> bool Initializer<Traits>::InitializeGame()
{
    if (GUI::WindowHandler* handler = GUI::WindowHandler::InstancePointer())
        ElementDisplayFactory<Traits>::Register(*handler);
    return true;
}

template <class Traits> std::string Initializer<Traits>::GetModelsTexturesPath()
{
    const std::map<std::string, std::string>& paths = Settings().gamePaths;
    const auto found = paths.find("ModelsTextures");
    return found != paths.end() ? found->second : std::string();
}

template <class Traits> void Initializer<Traits>::SetDefaultGamePaths()
{
    GAF::GameInitializer::SetDefaultGamePaths();
    GamePath("Interface") = "Interface";
    GamePath("Levels") = "Levels";
    GamePath("Videos") = "Videos";
}
} // namespace LSD

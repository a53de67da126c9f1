#pragma once

#include "framework/GameEngine.h"
#include "framework/GameInitializer.h"
#include "framework/Menus.h"

namespace Orvane
{
// The game's menus until the GUI toolkit can show them: no menu opens.
class Menus : public GAF::Menus
{
public:
    bool PushMenu(const std::string&) override { return false; }
    bool ToggleMenu(const std::string&) override { return false; }
    bool SetMenu(const std::string&) override { return false; }
    void PopMenu() override {}
    void OpenCurrentMenu() override {}
};

// The game's engine until the simulation exists: it steps the framework's state
// machine, presents each frame and draws an empty scene.
class GameEngine : public GAF::GameEngine
{
public:
    explicit GameEngine(GAF::GameInitializer& initializer) : GAF::GameEngine(initializer, &menus_) {}

    void PostUpdate() override {}
    void Present() override { PresentDevice(); }
    void Render() override
    {
        if (BeginScene())
            EndScene();
    }

private:
    Menus menus_;
};

class Initializer : public GAF::GameInitializer
{
public:
    Initializer();

    GAF::GameEngine* CreateGameEngine() override { return new GameEngine(*this); }
};

GAF::GameInitializer* CreateGameInitializer();
} // namespace Orvane

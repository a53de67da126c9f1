#pragma once

#include "framework/GameEngine.h"
#include "game/Menus.h"

namespace Orvane
{
// The game's engine until the simulation exists: it steps the framework's state
// machine, presents each frame and draws the interface over an empty scene; the
// main menu opens at start and Escape on it asks whether to leave.
class GameEngine : public GAF::GameEngine
{
public:
    explicit GameEngine(GAF::GameInitializer& initializer);

    void Initialize() override { menus_.Initialize(); }
    // The main menu on top; Escape on it or on the exit question toggles the question.
    void PostInitialize() override;
    void PostUpdate() override {}
    void Present() override { PresentDevice(); }
    void Render() override;

    // Toggles "ConfirmExit" unless the Lua global "ToggleExit" is false.
    void OpenExitMenu();

private:
    // Over the scene: alpha blended, without depth or fog, the main root and then the
    // dialog stack from its topmost modal dialog up.
    void RenderInterfacePass();

    Menus menus_;
};
} // namespace Orvane

#pragma once

#include "framework/Menus.h"

#include <map>
#include <string>

namespace GAF
{
class GameInitializer;
}

namespace GUI
{
class Dialog;
class DialogStack;
} // namespace GUI

namespace Orvane
{
// The game's menus: one dialog per menu name, loaded from the interface folder's
// documents and shown on the GUI's dialog stack.
class Menus : public GAF::Menus
{
public:
    explicit Menus(GAF::GameInitializer& initializer) : initializer_(initializer) {}
    ~Menus() override;

    // "MainMenu" and "ConfirmExit" from "Menus.ui".
    void Initialize() override;
    bool PushMenu(const std::string& name) override;
    // Pops the menu when it is the top dialog, else pushes it.
    bool ToggleMenu(const std::string& name) override;
    // The top dialog gives way to the menu.
    bool SetMenu(const std::string& name) override;
    void PopMenu() override;
    // Every dialog popped, then the current menu pushed.
    void OpenCurrentMenu() override;

    // The widget of that name from the file of the interface folder, into the menu's
    // dialog (made when the name is new); a missing file is reported.
    void LoadMenuInInterface(const std::string& file, const std::string& name);
    // The menu's dialog, or null with a report.
    GUI::Dialog* FindMenu(const std::string& name) const;

private:
    // Shows the menu's dialog on the dialog stack; false when either is missing.
    bool ShowMenu(const std::string& name, void (*show)(GUI::DialogStack& stack, GUI::Dialog* dialog));

    GAF::GameInitializer& initializer_;
    std::map<std::string, GUI::Dialog*> menus_;
};
} // namespace Orvane

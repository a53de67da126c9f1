#pragma once

#include "core/SYS/Symbol.h"
#include "framework/Menus.h"
#include "simulation/Traits.h"

#include <lua.hpp>
#include <map>
#include <string>

namespace GAF
{
class GameInitializer;
}

namespace GUI
{
class Dialog;
}

namespace LSD
{
// The registry of menus: named dialogs loaded from ".ui" files of the interface folder and
// shown on the GUI's dialog stack. Every stack operation tells the menu's main widget its
// visibility through "visibility_changed()", once, whether or not it changed. Scripts reach
// it as the global table "Menus".
template <class Traits> class Menus : public GAF::Menus
{
public:
    // The interface folder is the initializer's game path "Interface".
    explicit Menus(GAF::GameInitializer& initializer);
    // Takes every menu off the dialog stack and destroys it.
    ~Menus() override;

    // The framework's methods, then "GetMenu" and "LoadMenuInInterface".
    void RegisterLuaMethods(const LuaPlus::LuaObject& table) override;
    // Pushes the menu and shows it; false for a name that is not registered.
    bool PushMenu(const std::string& name) override;
    // On top: popped and hidden (false); otherwise pushed and shown (true).
    bool ToggleMenu(const std::string& name) override;
    // The top dialog is popped, keeping its visibility, and the menu pushed and shown.
    bool SetMenu(const std::string& name) override;
    // The top dialog popped and hidden; nothing with an empty stack.
    void PopMenu() override;
    // Every dialog popped, then the current menu pushed.
    void OpenCurrentMenu() override;
    // Unregisters the menu, takes it off the dialog stack wherever it lies (hidden when it was
    // on top) and destroys it.
    virtual void CloseMenu(const std::string& name);

    // The registered dialog, or null with a report.
    GUI::Dialog* FindMenu(const std::string& name) const;
    // A new empty dialog under the name; an existing registration stays.
    GUI::Dialog* AddMenu(const std::string& name);
    // The widget of that name, from the file of the interface folder, into the menu's dialog,
    // registered first when the name is new. A file that is missing or lies outside the data
    // and home folders is reported and changes nothing.
    void LoadMenuInInterface(const std::string& file, const std::string& name);

private:
    // Lua "GetMenu" (name): the dialog's table in the calling state, or nil.
    int GetMenu(lua_State* lua);

    GAF::GameInitializer& initializer_;
    std::map<SYS::Symbol, GUI::Dialog*> menus_;
};

// Shows or hides the dialog's main widget (the first widget of its layout, else the root
// container); a widget already so tells "visibility_changed()" all the same.
void SetMenuVisibility(GUI::Dialog& dialog, bool visible);
} // namespace LSD

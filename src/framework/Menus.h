#pragma once

#include <string>

namespace LuaPlus
{
class LuaObject;
}

namespace GAF
{
// The menu registry as the framework sees it: the menu state opens and pops the
// current menu, scripts push, toggle, set and pop menus. The game supplies the menus.
class Menus
{
public:
    // Scripts reach every menu registry through the table published as this class.
    using LuaPublishedClass = Menus;

    virtual ~Menus();

    virtual void Initialize() {}
    // Fills the table with "__object" and the methods "PushMenu", "ToggleMenu", "SetMenu", "PopMenu".
    virtual void RegisterLuaMethods(const LuaPlus::LuaObject& table);
    virtual bool PushMenu(const std::string& name) = 0;
    virtual bool ToggleMenu(const std::string& name) = 0;
    virtual bool SetMenu(const std::string& name) = 0;
    virtual void PopMenu() = 0;
    virtual void OpenCurrentMenu() = 0;

    const std::string& CurrentMenuName() const { return currentMenuName_; }
    void SetCurrentMenuName(const std::string& name) { currentMenuName_ = name; }

private:
    std::string currentMenuName_ = "MainMenu";
};
} // namespace GAF

#pragma once

#include "core/LUA/Binding.h"
#include "core/SYS/Paths.h"
#include "core/SYS/Report.h"
#include "framework/GameInitializer.h"
#include "gui/GUI/Dialog.h"
#include "gui/GUI/DialogStack.h"
#include "gui/GUI/WindowHandler.h"
#include "platform/lua/LuaState.h"
#include "simulation/engine/Menus.h"

#include <algorithm>
#include <filesystem>

namespace LSD
{
namespace Detail
{
// The window handler's dialog stack; null without a GUI.
inline GUI::DialogStack* MenuStack()
{
    GUI::WindowHandler* gui = GUI::WindowHandler::InstancePointer();
    return gui ? gui->Dialogs.get() : nullptr;
}

inline bool IsOnStack(const GUI::DialogStack& stack, const GUI::Dialog* dialog)
{
    return std::find(stack.Items.begin(), stack.Items.end(), dialog) != stack.Items.end();
}

// Every occurrence of the dialog off the stack; the top one popped, the others removed.
inline void TakeOffStack(GUI::DialogStack& stack, GUI::Dialog* dialog)
{
    while (IsOnStack(stack, dialog))
        stack.Top() == dialog ? stack.Pop() : stack.Remove(dialog);
}
} // namespace Detail

template <class Traits> Menus<Traits>::Menus(GAF::GameInitializer& initializer) : initializer_(initializer) {}

template <class Traits> Menus<Traits>::~Menus()
{
    for (auto& [name, dialog] : menus_)
    {
        if (GUI::DialogStack* stack = Detail::MenuStack())
            Detail::TakeOffStack(*stack, dialog);
        delete dialog;
    }
    menus_.clear();
}

template <class Traits> void Menus<Traits>::RegisterLuaMethods(const LuaPlus::LuaObject& table)
{
    GAF::Menus::RegisterLuaMethods(table);
    LUA::RegisterMethod<Menus>(table, "GetMenu", &Menus::GetMenu);
    LUA::RegisterMethod<Menus>(table, "LoadMenuInInterface", &Menus::LoadMenuInInterface);
}

template <class Traits> GUI::Dialog* Menus<Traits>::FindMenu(const std::string& name) const
{
    const auto found = menus_.find(SYS::Symbol(name));
    if (found != menus_.end())
        return found->second;
    SYS::Report(SYS::Error, 0, "'%s' is not a registered Menu.", name.c_str());
    return nullptr;
}

template <class Traits> GUI::Dialog* Menus<Traits>::AddMenu(const std::string& name)
{
    GUI::Dialog*& dialog = menus_[SYS::Symbol(name)];
    if (!dialog)
        dialog = new GUI::Dialog;
    return dialog;
}

template <class Traits> void Menus<Traits>::LoadMenuInInterface(const std::string& file, const std::string& name)
{
    const std::string path = (std::filesystem::path(initializer_.GamePath("Interface")) / file).generic_string();
    std::string resolved;
    if (!SYS::ResolveDataPath(path, resolved))
        return;
    std::error_code error;
    if (!std::filesystem::is_regular_file(resolved, error))
    {
        SYS::Report(SYS::Error, 404, "Menus file '%s' does not exist.", path.c_str());
        return;
    }
    AddMenu(name)->LoadWidgetFromFile(name, path);
}

template <class Traits> bool Menus<Traits>::PushMenu(const std::string& name)
{
    GUI::Dialog* dialog = FindMenu(name);
    GUI::DialogStack* stack = Detail::MenuStack();
    if (!dialog || !stack)
        return false;
    stack->Push(dialog);
    SetMenuVisibility(*dialog, true);
    return true;
}

template <class Traits> bool Menus<Traits>::ToggleMenu(const std::string& name)
{
    GUI::Dialog* dialog = FindMenu(name);
    GUI::DialogStack* stack = Detail::MenuStack();
    if (!dialog || !stack)
        return false;
    if (stack->Top() == dialog)
    {
        stack->Pop();
        SetMenuVisibility(*dialog, false);
        return false;
    }
    stack->Push(dialog);
    SetMenuVisibility(*dialog, true);
    return true;
}

template <class Traits> bool Menus<Traits>::SetMenu(const std::string& name)
{
    GUI::Dialog* dialog = FindMenu(name);
    GUI::DialogStack* stack = Detail::MenuStack();
    if (!dialog || !stack)
        return false;
    stack->Pop();
    stack->Push(dialog);
    SetMenuVisibility(*dialog, true);
    return true;
}

template <class Traits> void Menus<Traits>::PopMenu()
{
    GUI::DialogStack* stack = Detail::MenuStack();
    GUI::Dialog* top = stack ? stack->Top() : nullptr;
    if (!top)
        return;
    stack->Pop();
    SetMenuVisibility(*top, false);
}

template <class Traits> void Menus<Traits>::OpenCurrentMenu()
{
    if (GUI::DialogStack* stack = Detail::MenuStack())
        stack->PopAll();
    PushMenu(CurrentMenuName());
}

template <class Traits> void Menus<Traits>::CloseMenu(const std::string& name)
{
    GUI::Dialog* dialog = FindMenu(name);
    menus_.erase(SYS::Symbol(name));
    if (!dialog)
        return;
    if (GUI::DialogStack* stack = Detail::MenuStack())
    {
        if (stack->Top() == dialog)
        {
            stack->Pop();
            SetMenuVisibility(*dialog, false);
        }
        Detail::TakeOffStack(*stack, dialog);
    }
    delete dialog;
}

template <class Traits> int Menus<Traits>::GetMenu(lua_State* lua)
{
    GUI::Dialog* dialog = FindMenu(LUA::GetCheckedArgument<std::string>(lua, 2));
    if (dialog)
        dialog->CreateLuaObject(LuaPlus::LuaState::CastState(lua)).Push(lua);
    else
        lua_pushnil(lua);
    return 1;
}
} // namespace LSD

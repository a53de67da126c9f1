#include "game/Menus.h"

#include "core/SYS/Paths.h"
#include "core/SYS/Report.h"
#include "framework/GameInitializer.h"
#include "gui/GUI/Dialog.h"
#include "gui/GUI/DialogStack.h"
#include "gui/GUI/WindowHandler.h"

#include <algorithm>
#include <filesystem>

namespace Orvane
{
namespace
{
GUI::DialogStack* Stack()
{
    GUI::WindowHandler* gui = GUI::WindowHandler::InstancePointer();
    return gui ? gui->Dialogs.get() : nullptr;
}
} // namespace

Menus::~Menus()
{
    for (auto& [name, dialog] : menus_)
    {
        if (GUI::DialogStack* stack = Stack())
            while (std::find(stack->Items.begin(), stack->Items.end(), dialog) != stack->Items.end())
                stack->Top() == dialog ? stack->Pop() : stack->Remove(dialog);
        delete dialog;
    }
}

void Menus::Initialize()
{
    LoadMenuInInterface("Menus.ui", "MainMenu");
    LoadMenuInInterface("Menus.ui", "ConfirmExit");
}

void Menus::LoadMenuInInterface(const std::string& file, const std::string& name)
{
    const std::string path = (std::filesystem::path(initializer_.GamePath("Interface")) / file).generic_string();
    std::error_code error;
    if (!std::filesystem::exists(SYS::ResolvePath(path), error))
    {
        SYS::Report(SYS::Error, 404, "Menus file '%s' does not exist.", path.c_str());
        return;
    }
    GUI::Dialog*& dialog = menus_[name];
    if (!dialog)
        dialog = new GUI::Dialog;
    dialog->LoadWidgetFromFile(name, path);
}

GUI::Dialog* Menus::FindMenu(const std::string& name) const
{
    const auto found = menus_.find(name);
    if (found != menus_.end())
        return found->second;
    SYS::Report(SYS::Error, 0, "'%s' is not a registered Menu.", name.c_str());
    return nullptr;
}

bool Menus::PushMenu(const std::string& name)
{
    return ShowMenu(name, [](GUI::DialogStack& stack, GUI::Dialog* dialog) { stack.Push(dialog); });
}

bool Menus::ToggleMenu(const std::string& name)
{
    return ShowMenu(name,
                    [](GUI::DialogStack& stack, GUI::Dialog* dialog)
                    {
                        if (stack.Top() == dialog)
                            stack.Pop();
                        else
                            stack.Push(dialog);
                    });
}

bool Menus::SetMenu(const std::string& name)
{
    return ShowMenu(name,
                    [](GUI::DialogStack& stack, GUI::Dialog* dialog)
                    {
                        stack.Pop();
                        stack.Push(dialog);
                    });
}

bool Menus::ShowMenu(const std::string& name, void (*show)(GUI::DialogStack& stack, GUI::Dialog* dialog))
{
    GUI::Dialog* dialog = FindMenu(name);
    GUI::DialogStack* stack = Stack();
    if (!dialog || !stack)
        return false;
    show(*stack, dialog);
    return true;
}

void Menus::PopMenu()
{
    if (GUI::DialogStack* stack = Stack())
        stack->Pop();
}

void Menus::OpenCurrentMenu()
{
    if (GUI::DialogStack* stack = Stack())
        stack->PopAll();
    PushMenu(CurrentMenuName());
}
} // namespace Orvane

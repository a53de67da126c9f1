#include "gui/GUI/DialogStack.h"

#include "gui/GUI/Dialog.h"
#include "gui/GUI/WindowHandler.h"
#include "input/DeviceManager.h"

#include <algorithm>

namespace GUI
{
void DialogStack::Push(Dialog* dialog)
{
    if (!dialog)
        return;
    dialog->Container.RecomputeLayout();
    dialog->FocusFirst();
    dialog->OpenedSignal();
    // The dialog below keeps its Focused: only the widget's flag goes.
    if (Dialog* below = Top(); below && below->Focused)
        below->Focused->SetFocus(false);
    Items.push_back(dialog);
    if (dialog->Modal)
        TopModalIndex = static_cast<int32_t>(Items.size()) - 1;
}

void DialogStack::Pop()
{
    if (Items.empty())
        return;
    Dialog* top = Items.back();
    top->OnPopped();
    // A "closed()" slot may have pushed or popped meanwhile: the popped dialog is the one taken off.
    const auto found = std::find(Items.rbegin(), Items.rend(), top);
    if (found != Items.rend())
        Items.erase(std::next(found).base());
    FindTopModal();
}

void DialogStack::PopAll()
{
    while (!Items.empty())
        Pop();
}

void DialogStack::Remove(Dialog* dialog)
{
    if (Items.empty() || dialog == Items.back())
        return;
    const auto found = std::find(Items.begin(), Items.end(), dialog);
    if (found == Items.end())
        return;
    Items.erase(found);
    FindTopModal();
}

void DialogStack::Update()
{
    if (Items.empty())
        return;
    WindowHandler* handler = WindowHandler::InstancePointer();
    Dialog* dialog = nullptr;
    do
    {
        dialog = Items.back();
        dialog->Update();
        // Escape goes to the dialog on top when it is tested: one that popped itself hands it over.
        if (handler && IsTriggered(handler->Quit) && !Items.empty())
            Items.back()->OnEscape();
    } while (!Items.empty() && Items.back() != dialog);
    if (IPT::DeviceManager* devices = IPT::DeviceManager::Get())
        devices->BlockInput();
}

void DialogStack::FindTopModal()
{
    TopModalIndex = 0;
    for (size_t i = Items.size(); i-- > 0;)
        if (Items[i]->Modal)
        {
            TopModalIndex = static_cast<int32_t>(i);
            return;
        }
}
} // namespace GUI

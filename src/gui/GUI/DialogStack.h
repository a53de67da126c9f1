#pragma once

#include <cstdint>
#include <vector>

namespace GUI
{
class Dialog;

// The dialogs on screen as menus, bottom first: the top one is updated every frame
// and gets the escape key; the stack is drawn from its topmost modal dialog up. It
// does not own the dialogs; one may be on it twice.
class DialogStack
{
public:
    DialogStack() { Items.reserve(4); }

    // Lays the dialog out, focuses its first widget, tells it is opened, takes the
    // focus flag from the dialog below and puts it on top. Nothing for null.
    void Push(Dialog* dialog);
    // Tells the top dialog it is closed, then takes it off.
    void Pop();
    void PopAll();
    // Takes out the first occurrence of a dialog that is not the top one, silently.
    void Remove(Dialog* dialog);
    // The top dialog's update and escape, again while the top changes; then the
    // frame's later commands read as not triggered.
    void Update();

    bool Empty() const { return Items.empty(); }
    Dialog* Top() const { return Items.empty() ? nullptr : Items.back(); }

    std::vector<Dialog*> Items;
    // The topmost modal dialog, 0 when none is.
    int32_t TopModalIndex = 0;

private:
    void FindTopModal();
};
} // namespace GUI

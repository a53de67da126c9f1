/*
 * Picks the dialog's main widget and makes it report its visibility once per call.
 */
#include "simulation/engine/Menus.h"

#include "gui/GUI/Dialog.h"
#include "gui/GUI/Layout.h"
#include "gui/GUI/Vocabulary.h"

namespace LSD
{
void SetMenuVisibility(GUI::Dialog& dialog, bool visible)
{
    GUI::Widget* target = &dialog.Container;
    if (GUI::Layout* layout = dialog.Container.Layout)
        if (auto* item = dynamic_cast<GUI::LayoutWidgetItem*>(layout->ItemAt(0)); item && item->Widget)
            target = item->Widget;
    // Already in that state: the signal is raised by hand so listeners still hear of this call.
    if (target->Visible == visible)
        target->Call(GUI::Vocabulary[GUI::kVisibilityChangedSignal]);
    else
        target->SetVisibility(visible);
}
} // namespace LSD

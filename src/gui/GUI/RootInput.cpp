// How a root turns the GUI's commands and the mouse into widget events.
#include "gui/GUI/Root.h"
#include "gui/GUI/Vocabulary.h"
#include "gui/GUI/WindowHandler.h"
#include "input/Command.h"
#include "input/DeviceManager.h"
#include "input/MouseDevice.h"

#include <algorithm>

namespace GUI
{
namespace
{
// All three are needed: focusable, enabled and visible.
bool CanTakeFocus(const Widget* widget)
{
    return widget->Focusable && widget->IsEnabled() && widget->IsVisible();
}

// The tree in pre-order, the container first.
std::vector<Widget*> TreeOrder(Widget* top)
{
    std::vector<Widget*> order;
    ForEachWidget([&order](Widget* widget) { order.push_back(widget); }, top);
    return order;
}

// The first widget that can take the focus in [first, last), null when none.
template <class Iterator> Widget* FirstFocusable(Iterator first, Iterator last)
{
    const Iterator found = std::find_if(first, last, CanTakeFocus);
    return found == last ? nullptr : *found;
}

// The first widget that can take the focus after from in [first, last), else the first one
// before it (the search wraps); null when none can.
template <class Iterator> Widget* FocusableAfter(Iterator first, Iterator last, const Widget* from)
{
    // A from that is not in the list, or null, makes at equal last. The first range then becomes
    // the whole list and the wrap range is empty. Example: the order is C, A, B, D, only A can
    // take the focus and from is B. D fails, then the wrap searches C and A and returns A. Reverse
    // iterators run the same steps backwards.
    const Iterator at = std::find(first, last, from);
    if (Widget* found = FirstFocusable(at == last ? first : std::next(at), last))
        return found;
    return FirstFocusable(first, at == last ? first : at);
}

// True when ancestor is the widget itself or one of its ancestors.
bool IsWithin(const Widget* widget, const Widget* ancestor)
{
    // A null widget is within nothing, so callers may pass empty pointers.
    for (; widget; widget = widget->Parent)
        if (widget == ancestor)
            return true;
    return false;
}

bool IsPressableAt(Widget* widget, int x, int y)
{
    return widget->Pressable && widget->IsEnabled() && widget->IsVisible() && widget->IsInsideGlobal(x, y);
}

bool IsScrollableAt(Widget* widget, int x, int y)
{
    return widget->Scrollable && widget->IsEnabled() && widget->IsVisible() && widget->IsInsideGlobal(x, y);
}

// Inside start only: the deepest widget below it that passes, the last child first.
Widget* SearchInside(Widget* start, int x, int y, bool (*test)(Widget*, int, int))
{
    // A widget without a child list, or a point outside start, ends the search at this level.
    std::vector<Widget*>* children = start->GetChildren();
    if (!children || !start->IsInsideGlobal(x, y))
        return nullptr;
    // The last child is tried first, so a later sibling wins over an earlier one. Within a child,
    // its deepest match comes before the child itself.
    for (size_t i = children->size(); i-- > 0;)
    {
        Widget* child = (*children)[i];
        if (Widget* found = SearchInside(child, x, y, test))
            return found;
        if (test(child, x, y))
            return child;
    }
    return nullptr;
}

WindowHandler* Handler()
{
    return WindowHandler::InstancePointer();
}
} // namespace

bool Root::BelongsToTree(const Widget* widget) const
{
    return IsWithin(widget, &Container);
}

void Root::HandleKeyboard()
{
    WindowHandler* handler = Handler();
    if (!handler)
        return;
    // The click runs before the focus moves, so it goes to the widget focused at the start of the
    // frame. When both focus commands trigger, only the next one is taken.
    if (Focused && Focused->IsVisible() && (IsTriggered(handler->DefaultCommand) || IsTriggered(handler->ClickCommand)))
        Focused->Click();
    if (IsTriggered(handler->NextFocus))
        FocusNextOrFirst();
    else if (IsTriggered(handler->PreviousFocus))
        FocusPreviousOrFirst();
}

void Root::FocusFirst()
{
    const std::vector<Widget*> order = TreeOrder(&Container);
    // Starts one past the first entry, since tree order always begins with the container itself.
    if (Widget* first = FirstFocusable(order.begin() + 1, order.end()))
        ChangeFocus(first);
}

void Root::FocusNext(Widget* from)
{
    const std::vector<Widget*> order = TreeOrder(&Container);
    if (Widget* next = FocusableAfter(order.begin(), order.end(), from))
        ChangeFocus(next);
}

void Root::FocusPrevious(Widget* from)
{
    // Reverse pre-order: children in reverse list order, each subtree before its root.
    const std::vector<Widget*> order = TreeOrder(&Container);
    if (Widget* previous = FocusableAfter(order.rbegin(), order.rend(), from))
        ChangeFocus(previous);
}

void Root::FocusNextOrFirst()
{
    if (Focused)
        FocusNext(Focused);
    else
        FocusFirst();
}

void Root::FocusPreviousOrFirst()
{
    if (Focused)
        FocusPrevious(Focused);
    else
        FocusFirst();
}

void Root::ChangeFocus(Widget* widget)
{
    // The old widget is unfocused only if its own flag is still set; widget must not be null.
    if (Focused)
    {
        if (Focused->Focused)
            Focused->SetFocus(false);
        Focused = nullptr;
    }
    widget->SetFocus(true);
    Focused = widget;
}

void Root::SetFocusedWidget(Widget* widget)
{
    if (widget)
        ChangeFocus(widget);
}

void Root::OnChildGrabFocus(Widget* widget)
{
    // Grabbing the already focused widget changes nothing.
    if (widget == Focused)
        return;
    if (Focused)
        Focused->SetFocus(false);
    GrabFocus(widget);
}

void Root::GrabFocus(Widget* widget)
{
    if (widget)
    {
        // A widget of another tree, or one that cannot take the focus, is ignored and the current
        // focus stays.
        if (BelongsToTree(widget) && CanTakeFocus(widget))
            ChangeFocus(widget);
        return;
    }
    // A null widget drops the focus.
    if (!Focused)
        return;
    if (Focused->Focused)
        Focused->SetFocus(false);
    Focused = nullptr;
}

void Root::UpdateHoverTargets()
{
    Container.UpdateHover(MouseX, MouseY);
    // Both searches start at the container and give the deepest passing widget under the mouse, or
    // null.
    HoveredPressable = FindDeepestWidget(&Container, MouseX, MouseY, IsPressableAt);
    HoveredScrollable = FindDeepestWidget(&Container, MouseX, MouseY, IsScrollableAt);
}

Widget* Root::FindDeepestWidget(Widget* start, int x, int y, bool (*test)(Widget*, int, int))
{
    if (Widget* found = SearchInside(start, x, y, test))
        return found;
    return test(start, x, y) ? start : nullptr;
}

void Root::HandleMouse()
{
    IPT::DeviceManager* devices = IPT::DeviceManager::Get();
    WindowHandler* handler = Handler();
    if (!devices || !handler)
        return;
    const SPM::V2d mouse = devices->GetMouse()->GetPosition();
    const int x = static_cast<int>(mouse.x);
    const int y = static_cast<int>(mouse.y);
    // Hover and drag are updated only on movement. dx and dy are the step since the last frame:
    // moving from 100,40 to 104,38 gives 4,-2.
    if (x != MouseX || y != MouseY)
    {
        const int dx = x - MouseX;
        const int dy = y - MouseY;
        MouseX = x;
        MouseY = y;
        UpdateHoverTargets();
        if (HoveredPressable)
            HoveredPressable->MouseMove(x, y);
        // A drag slot may stop dragging or remove widgets: each is asked only while still dragged.
        const std::set<Widget*> dragged = DraggedWidgets;
        for (Widget* widget : dragged)
            if (DraggedWidgets.count(widget))
                widget->CallXY(Vocabulary[kDragSignal], dx, dy);
    }
    if (PressedWidget)
    {
        if (IsTriggered(handler->LeftReleased))
        {
            // Released before a new press is checked, and hover is recomputed because a release
            // slot may change the tree.
            SetPressedWidget(nullptr, x, y);
            UpdateHoverTargets();
        }
        else
            IsTriggered(handler->LeftOn);
    }
    if (HoveredPressable && IsTriggered(handler->LeftPressed))
        SetPressedWidget(HoveredPressable, x, y);
    // Only the vertical axis scrolls, and a zero value does nothing.
    if (HoveredScrollable && handler->ScrollCommand)
        if (const float value = handler->ScrollCommand->GetValue(); value != 0.0f)
            HoveredScrollable->Scroll(0.0f, value);
}

void Root::SetPressedWidget(Widget* widget, int x, int y)
{
    if (Widget* released = PressedWidget)
    {
        // Press positions are local to the widget: mouse x 150 on a widget at global x 100 gives
        // 50. The released widget also stops being dragged.
        released->SetPressed(false, x - released->GlobalPositionX(), y - released->GlobalPositionY());
        DraggedWidgets.erase(released);
    }
    PressedWidget = widget;
    if (!widget)
        return;
    // The widget is focused before its press is reported.
    widget->SetFocus(true);
    widget->SetPressed(true, x - widget->GlobalPositionX(), y - widget->GlobalPositionY());
    // A "pressed()" slot may have taken the widget out of the tree.
    if (PressedWidget == widget)
        DraggedWidgets.insert(widget);
}

void Root::StartDragging(Widget* widget)
{
    // Null and widgets of other trees are not dragged.
    if (widget && BelongsToTree(widget))
        DraggedWidgets.insert(widget);
}

void Root::StopDragging(Widget* widget)
{
    DraggedWidgets.erase(widget);
}

void Root::OnAddChild(Widget* widget)
{
    // A widget added while pressed becomes the pressed and dragged one when nothing else is
    // pressed. Otherwise it is released and taken out of the dragged set.
    if (widget->Pressed && !PressedWidget)
    {
        PressedWidget = widget;
        DraggedWidgets.insert(widget);
        return;
    }
    widget->SetPressed(false, MouseX, MouseY);
    DraggedWidgets.erase(widget);
}

void Root::OnRemoveChild(Widget* widget)
{
    // Every reference into the removed subtree is cleared, descendants included, because IsWithin
    // walks up the parents.
    if (IsWithin(HoveredPressable, widget))
        HoveredPressable = nullptr;
    if (IsWithin(HoveredScrollable, widget))
        HoveredScrollable = nullptr;
    if (IsWithin(PressedWidget, widget))
        PressedWidget = nullptr;
    // erase returns the following iterator, so the loop goes on after each removal.
    for (auto dragged = DraggedWidgets.begin(); dragged != DraggedWidgets.end();)
        dragged = IsWithin(*dragged, widget) ? DraggedWidgets.erase(dragged) : std::next(dragged);
    if (IsWithin(Focused, widget))
    {
        if (Focused->Focused)
            Focused->SetFocus(false);
        Focused = nullptr;
    }
}
} // namespace GUI

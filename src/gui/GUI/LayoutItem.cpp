/*
 * Implements the axis-independent parts of layout items and the item that wraps a widget. The
 * width, height and geometry entry points forward to ComputeLength and Place with a Direction
 * whose member pointers pick one axis's fields, so each override serves both axes. A
 * LayoutWidgetItem and its widget point at each other. SetWidget, the destructor and SetParent
 * keep that pairing and add the widget to the parent layout's container once both are known. Place
 * sizes the widget first and then aligns the length it actually took within the room.
 */
#include "gui/GUI/LayoutItem.h"

#include "gui/GUI/Container.h"
#include "gui/GUI/Direction.h"
#include "gui/GUI/Layout.h"

namespace GUI
{
unsigned LayoutItem::ResolveAlignment(const Direction& direction) const
{
    // Up to a top layout, which is its own parent.
    for (const LayoutItem* item = this; item; item = item->Parent == item ? nullptr : item->Parent)
        if (item->*direction.Alignment)
            return item->*direction.Alignment;
    return 2;
}

int32_t LayoutItem::AlignmentOffset(const Direction& direction, int32_t available, int32_t actual) const
{
    // An unset alignment is never returned, because a value of 0 fails the test in
    // ResolveAlignment. Example: with 100 available and 60 actual, 1 gives 0, 3 gives 40, and 2 or
    // any other value gives 20.
    switch (ResolveAlignment(direction))
    {
    case 1:
        return 0;
    case 3:
        return available - actual;
    default:
        return (available - actual) / 2;
    }
}

int32_t LayoutItem::ComputeWidth()
{
    return ComputeLength(Horizontal);
}

int32_t LayoutItem::ComputeHeight()
{
    return ComputeLength(Vertical);
}

void LayoutItem::SetHorizontalGeometry(int32_t position, int32_t length)
{
    Place(Horizontal, position, length);
}

void LayoutItem::SetVerticalGeometry(int32_t position, int32_t length)
{
    Place(Vertical, position, length);
}

LayoutWidgetItem::~LayoutWidgetItem()
{
    // The widget's back-pointer is cleared so that it does not keep pointing at this deleted item.
    if (Widget)
        Widget->LayoutItem = nullptr;
}

void LayoutWidgetItem::Animate(float seconds)
{
    if (Widget)
        Widget->Animate(seconds);
}

unsigned LayoutWidgetItem::GetHorizontalStretch() const
{
    return Widget ? Widget->HorizontalStretch : 0;
}

unsigned LayoutWidgetItem::GetVerticalStretch() const
{
    return Widget ? Widget->VerticalStretch : 0;
}

int32_t LayoutWidgetItem::ComputeLength(const Direction& direction)
{
    // The axis's preferred field is reset before the widget is asked, so an item without a widget
    // stores and answers 0.
    int32_t& preferred = this->*direction.Preferred;
    preferred = 0;
    if (Widget)
    {
        (Widget->*direction.UpdateLength)();
        // The widget recomputes its own length first, and the length of its resulting rectangle
        // becomes the preference.
        preferred = Widget->GetRect().*direction.Length;
    }
    return preferred;
}

void LayoutWidgetItem::Place(const Direction& direction, int32_t position, int32_t length)
{
    if (!Widget)
        return;
    (Widget->*direction.SetLength)(length);
    // The offset uses the widget's length after SetLength. Example: room at 10 with length 100, a
    // widget 60 long, centred: 10 + 20 = 30.
    Widget->Rect.*direction.Position =
        position + AlignmentOffset(direction, length, Widget->GetRect().*direction.Length);
}

void LayoutWidgetItem::SetParent(Layout* layout)
{
    Parent = layout;
    JoinContainer();
}

void LayoutWidgetItem::SetWidget(GUI::Widget* widget)
{
    if (Widget)
        Widget->LayoutItem = nullptr;
    Widget = widget;
    if (!widget)
        return;
    // A widget has at most one item: the previous holder forgets it, so two items do not both
    // place the same widget.
    if (LayoutWidgetItem* previous = widget->LayoutItem)
        previous->Widget = nullptr;
    widget->LayoutItem = this;
    JoinContainer();
}

void LayoutWidgetItem::JoinContainer()
{
    // The widget is appended after the last child. Both SetWidget and SetParent call this, so
    // whichever of them runs second performs the join.
    if (Widget && Parent && Parent->Container)
        Parent->Container->AddChild(static_cast<unsigned>(Parent->Container->Children.size()), Widget);
}
} // namespace GUI

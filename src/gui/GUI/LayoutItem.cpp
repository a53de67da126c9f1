#include "gui/GUI/LayoutItem.h"

#include "gui/GUI/Container.h"
#include "gui/GUI/Layout.h"

namespace GUI
{
namespace
{
constexpr unsigned kCentred = 2;

int32_t AlignmentOffset(unsigned alignment, int32_t available, int32_t actual)
{
    switch (alignment)
    {
    case 1:
        return 0;
    case 3:
        return available - actual;
    default:
        return (available - actual) / 2;
    }
}

template <uint8_t LayoutItem::*Alignment> unsigned Resolve(const LayoutItem* item)
{
    for (;; item = item->Parent)
    {
        if (item->*Alignment)
            return item->*Alignment;
        if (!item->Parent || item->Parent == item)
            return kCentred;
    }
}
} // namespace

unsigned LayoutItem::ResolveHorizontalAlignment() const
{
    return Resolve<&LayoutItem::HorizontalAlignment>(this);
}

unsigned LayoutItem::ResolveVerticalAlignment() const
{
    return Resolve<&LayoutItem::VerticalAlignment>(this);
}

int32_t LayoutItem::HorizontalAlignmentOffset(int32_t available, int32_t actual) const
{
    return AlignmentOffset(ResolveHorizontalAlignment(), available, actual);
}

int32_t LayoutItem::VerticalAlignmentOffset(int32_t available, int32_t actual) const
{
    return AlignmentOffset(ResolveVerticalAlignment(), available, actual);
}

LayoutWidgetItem::~LayoutWidgetItem()
{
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

int32_t LayoutWidgetItem::ComputeWidth()
{
    PreferredWidth = 0;
    if (Widget)
    {
        Widget->UpdateWidth();
        PreferredWidth = Widget->GetRect().width;
    }
    return PreferredWidth;
}

int32_t LayoutWidgetItem::ComputeHeight()
{
    PreferredHeight = 0;
    if (Widget)
    {
        Widget->UpdateHeight();
        PreferredHeight = Widget->GetRect().height;
    }
    return PreferredHeight;
}

void LayoutWidgetItem::SetHorizontalGeometry(int32_t position, int32_t length)
{
    if (!Widget)
        return;
    Widget->SetWidth(length);
    Widget->Rect.x = position + HorizontalAlignmentOffset(length, Widget->GetRect().width);
}

void LayoutWidgetItem::SetVerticalGeometry(int32_t position, int32_t length)
{
    if (!Widget)
        return;
    Widget->SetHeight(length);
    Widget->Rect.y = position + VerticalAlignmentOffset(length, Widget->GetRect().height);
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
    if (LayoutWidgetItem* previous = widget->LayoutItem)
        previous->Widget = nullptr;
    widget->LayoutItem = this;
    JoinContainer();
}

void LayoutWidgetItem::JoinContainer()
{
    if (Widget && Parent && Parent->Container)
        Parent->Container->AddChild(static_cast<unsigned>(Parent->Container->Children.size()), Widget);
}
} // namespace GUI

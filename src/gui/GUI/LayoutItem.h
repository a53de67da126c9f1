#pragma once

#include "core/XML/DomElementFwd.h"

#include <boost/noncopyable.hpp>
#include <cstdint>
#include <gc/gc_cpp.h>

namespace GUI
{
class Layout;
class ParsedXML;
struct Direction;
class Widget;

// One thing a layout places: a widget, an empty spacer or a nested layout. A
// layout pass computes the preferred length of each axis (Compute*), then places
// the item in the room it is given (Set*Geometry), widths before heights; the
// positions are in the container's child coordinates. Collected objects that
// their layout deletes.
class LayoutItem : public gc, private boost::noncopyable
{
public:
    static constexpr int32_t kDefaultMaxSize = 6666;

    virtual ~LayoutItem() { Parent = nullptr; }

    virtual void Animate(float seconds) = 0;
    // The weight of the item's share of spare room: 0 keeps its preferred length.
    virtual unsigned GetHorizontalStretch() const = 0;
    virtual unsigned GetVerticalStretch() const = 0;
    virtual void BeginRead(ParsedXML*, const xercesc::DOMElement*) {}
    virtual void EndRead(ParsedXML*, const xercesc::DOMElement*) {}
    // The preferred length along the direction, stored in PreferredWidth or PreferredHeight and answered.
    virtual int32_t ComputeLength(const Direction& direction) = 0;
    // The room the item is given along the direction.
    virtual void Place(const Direction&, int32_t, int32_t) {}
    virtual void SetParent(Layout* layout) { Parent = layout; }

    int32_t ComputeWidth();
    int32_t ComputeHeight();
    void SetHorizontalGeometry(int32_t position, int32_t length);
    void SetVerticalGeometry(int32_t position, int32_t length);

    // The item's alignment, else its layouts'; centred when none has one.
    unsigned ResolveAlignment(const Direction& direction) const;
    // Where a length sits in the room available: 0 left or top, all the rest right or
    // bottom, half of it centred. Negative when it does not fit.
    int32_t AlignmentOffset(const Direction& direction, int32_t available, int32_t actual) const;

    int32_t PreferredWidth = 0;
    int32_t PreferredHeight = 0;
    // Set by a spacer's "sizeMax"; no layout reads them.
    int32_t MaxWidth = kDefaultMaxSize;
    int32_t MaxHeight = kDefaultMaxSize;
    // The layout holding the item; a container's top layout is its own.
    Layout* Parent = nullptr;
    // 0 inherited, 1 left or top, 2 centre, 3 right or bottom.
    uint8_t HorizontalAlignment = 0;
    uint8_t VerticalAlignment = 0;
};

// The item of one widget, which it does not own; the two point at each other.
class LayoutWidgetItem : public LayoutItem
{
public:
    explicit LayoutWidgetItem(GUI::Widget* widget) { SetWidget(widget); }
    // The widget is released, not destroyed.
    ~LayoutWidgetItem() override;

    void Animate(float seconds) override;
    unsigned GetHorizontalStretch() const override;
    unsigned GetVerticalStretch() const override;
    int32_t ComputeLength(const Direction& direction) override;
    // Resizes the widget only in a direction it stretches in, and aligns it in the room.
    void Place(const Direction& direction, int32_t position, int32_t length) override;
    // In a layout with a container, the widget joins the container's children.
    void SetParent(Layout* layout) override;

    // Takes the widget from any item that held it.
    void SetWidget(GUI::Widget* widget);

    GUI::Widget* Widget = nullptr;

private:
    void JoinContainer();
};
} // namespace GUI

#pragma once

#include "gui/GUI/LayoutItem.h"
#include "gui/GUI/XMLRegister.h"

#include <vector>

struct lua_State;

namespace LuaPlus
{
class LuaObject;
}

namespace GUI
{
class Container;

// What a container's layout places: items (widgets, spacers, nested layouts) it
// owns and deletes, the last first. Margin is an empty border inside its room,
// Spacing the gap between neighbours. Published to Lua as a layout while it lives.
class Layout : public LayoutItem
{
public:
    using LuaPublishedClass = Layout;

    Layout(uint8_t horizontalStretch, uint8_t verticalStretch);
    ~Layout() override;

    // Every item's.
    void Animate(float seconds) override;
    unsigned GetHorizontalStretch() const override { return HorizontalStretch; }
    unsigned GetVerticalStretch() const override { return VerticalStretch; }
    void EndRead(ParsedXML* document, const xercesc::DOMElement* element) override { ReadItems(document, element); }
    // The items follow the layout into the parent's container.
    void SetParent(Layout* layout) override;

    virtual unsigned Count() const = 0;
    // Null at or past Count.
    virtual LayoutItem* ItemAt(unsigned index) const = 0;
    // Owned from now on; told its parent before it is stored.
    virtual void AddItem(LayoutItem* item) = 0;
    // Every occurrence, not destroyed. The item forgets this layout, which may go first.
    virtual void RemoveItem(LayoutItem* item) = 0;
    // Each "item" child that makes an item, in document order, to AddItem.
    virtual void ReadItems(ParsedXML* document, const xercesc::DOMElement* element);
    // The methods every layout table has.
    virtual void RegisterLuaMethods(const LuaPlus::LuaObject& table);

    // Moves the widget out of its layout and container into a new item of the layout,
    // when the layout can hold it.
    static void AttachWidget(Widget* widget, Layout* layout);
    // Destroys the first item of the layout wrapping the widget; the widget stays a
    // child of its container.
    static void DetachWidget(Layout* layout, Widget* widget);
    // A new table of the layout in that state.
    static LuaPlus::LuaObject NewLuaObject(Layout* layout, lua_State* state);
    // False, with a report, for a widget that holds the layout's container: a widget
    // cannot be placed inside itself.
    bool CanHold(const Widget* widget) const;
    // A widget that is a child of another container leaves it (and its layout) first.
    void TakeFromOtherContainer(Widget* widget);

    int32_t Margin = 0;
    int32_t Spacing = 0;
    GUI::Container* Container = nullptr;
    uint8_t HorizontalStretch;
    uint8_t VerticalStretch;

protected:
    void ForgetLayout(LayoutItem* item) const;
};

// A layout keeping its items in one ordered list: boxes and circles.
class ItemListLayout : public Layout
{
public:
    using Layout::Layout;
    ~ItemListLayout() override;

    unsigned Count() const override { return static_cast<unsigned>(Items.size()); }
    LayoutItem* ItemAt(unsigned index) const override { return index < Items.size() ? Items[index] : nullptr; }
    void AddItem(LayoutItem* item) override;
    void RemoveItem(LayoutItem* item) override;

    std::vector<LayoutItem*> Items;
};

template <> XMLRegister<Layout>& XMLRegister<Layout>::Instance();

// The register and factory of a concrete layout C, chained to the "GUI::Layout"
// register; its class name is the ".ui" class name.
template <class C, class Base = XMLRegister<Layout>>
class LayoutRegister : public XMLRegister<C, Base>, public XMLAbstractFactory<Layout>
{
public:
    static LayoutRegister& Instance();

    // The layout with its defaults, its style rules, its properties, then its items.
    Layout* Create(ParsedXML* document, const xercesc::DOMElement* element) override
    {
        C* layout = new C;
        layout->BeginRead(document, element);
        this->ApplyStyles(document, layout, element);
        this->ReadProperties(document, layout, element);
        layout->EndRead(document, element);
        return layout;
    }

protected:
    using XMLRegister<C, Base>::XMLRegister;
};
} // namespace GUI

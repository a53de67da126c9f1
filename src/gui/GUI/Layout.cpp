/*
 * Provides the base of layouts: a tree of items under one container widget, with Lua access and
 * XML properties. Each layout is registered in LUA::LiveObjects for its whole life, and a Lua
 * table refers to it by a light "__object" pointer. AttachWidget moves a widget into a layout. It
 * refuses when the widget encloses the layout's container, takes the widget out of any previous
 * layout and container, and wraps it in a new LayoutWidgetItem. ItemListLayout keeps items in a
 * vector and deletes them when it is destroyed.
 */
#include "gui/GUI/Layout.h"

#include "core/LUA/Binding.h"
#include "core/SYS/Report.h"
#include "gui/GUI/Alignment.h"
#include "gui/GUI/Container.h"
#include "gui/GUI/Direction.h"
#include "gui/GUI/LuaMethodTable.h"
#include "gui/GUI/ParsedXML.h"
#include "gui/GUI/SizePolicy.h"
#include "gui/GUI/WidgetLua.h"
#include "gui/GUI/WidgetProperties.h"

#include <algorithm>

namespace GUI
{
namespace
{
// The item at a Lua index, truncated toward zero; null when negative or past the end.
LayoutItem* ItemAtIndex(const Layout& layout, lua_State* state, int argument)
{
    const int index = LUA::GetCheckedArgument<int>(state, argument);
    // The index goes to ItemAt unchanged, so Lua's 0 is the first item.
    return index < 0 ? nullptr : layout.ItemAt(static_cast<unsigned>(index));
}

bool ReadAlignment(ParsedXML*, Layout* layout, const xercesc::DOMElement* value)
{
    std::string text;
    // Only a "set" value is read; any other tag leaves the alignment as it is.
    if (XML::GetTagName(value) != Vocabulary[kSetTag] || !XML::GetText(value, text))
        return false;
    unsigned horizontal, vertical;
    ParseAlignment(text, horizontal, vertical);
    // A part that ParseAlignment leaves at 0 keeps the current value, so text naming only a
    // horizontal alignment leaves the vertical one alone.
    if (horizontal)
        layout->HorizontalAlignment = static_cast<uint8_t>(horizontal);
    if (vertical)
        layout->VerticalAlignment = static_cast<uint8_t>(vertical);
    return false;
}

void WriteAlignment(Layout* layout, xercesc::DOMElement* element)
{
    // Both axes are written as resolved values joined by "|", even if XML set only one.
    WriteValue(element, kSetTag,
               HorizontalAlignmentName(layout->ResolveAlignment(Horizontal)) + "|" +
                   VerticalAlignmentName(layout->ResolveAlignment(Vertical)));
}

bool ReadLayoutSizePolicy(ParsedXML*, Layout* layout, const xercesc::DOMElement* value)
{
    int32_t horizontal, vertical;
    ReadSizePolicy(value, horizontal, vertical);
    // A negative value leaves the stretch unchanged, and large ones are capped to fit a byte: 300
    // is stored as 255.
    if (horizontal >= 0)
        layout->HorizontalStretch = static_cast<uint8_t>(std::min(horizontal, 255));
    if (vertical >= 0)
        layout->VerticalStretch = static_cast<uint8_t>(std::min(vertical, 255));
    return false;
}

void WriteLayoutSizePolicy(Layout* layout, xercesc::DOMElement* element)
{
    WriteSizePolicy(layout->HorizontalStretch, layout->VerticalStretch, element);
}
} // namespace

Layout::Layout(uint8_t horizontalStretch, uint8_t verticalStretch)
    : HorizontalStretch(horizontalStretch), VerticalStretch(verticalStretch)
{
    // Registered so Lua calls can check that a pointer taken from a table still refers to a live
    // object of this type.
    LUA::LiveObjects::Add(this, LUA::TypeTagOf<Layout>());
}

Layout::~Layout()
{
    // Once removed, stale Lua tables for this layout no longer pass the live-object check.
    LUA::LiveObjects::Remove(this);
}

void Layout::Animate(float seconds)
{
    // ItemAt returns null past the last item, which ends the loop.
    for (unsigned i = 0; LayoutItem* item = ItemAt(i); ++i)
        item->Animate(seconds);
}

void Layout::SetParent(Layout* layout)
{
    Parent = layout;
    // A layout has its parent's container, or none at the top of a tree of layouts.
    Container = layout ? layout->Container : nullptr;
    for (unsigned i = 0; LayoutItem* item = ItemAt(i); ++i)
        item->SetParent(this);
}

void Layout::ReadItems(ParsedXML* document, const xercesc::DOMElement* element)
{
    for (const xercesc::DOMElement* item = XML::FindChildElement(element, Vocabulary[kItemTag]); item;
         item = XML::FindNextSiblingElement(item, Vocabulary[kItemTag]))
        if (LayoutItem* created = document->CreateItem(item))
            AddItem(created);
}

void Layout::AttachWidget(Widget* widget, Layout* layout)
{
    // The order matters: cycles are refused first, then the old wrapper is deleted, the widget
    // leaves its container, and a new wrapper is added.
    if (!layout->CanHold(widget))
        return;
    if (widget->LayoutItem && widget->LayoutItem->Parent)
        DetachWidget(widget->LayoutItem->Parent, widget);
    if (widget->Parent)
        widget->Parent->RemoveChild(widget);
    layout->AddItem(new LayoutWidgetItem(widget));
}

void Layout::DetachWidget(Layout* layout, Widget* widget)
{
    // Only the first wrapper of the widget is removed and deleted; the widget itself is kept.
    // Without a match, nothing changes.
    for (unsigned i = 0; LayoutItem* item = layout->ItemAt(i); ++i)
    {
        auto* widgetItem = dynamic_cast<LayoutWidgetItem*>(item);
        if (widgetItem && widgetItem->Widget == widget)
        {
            layout->RemoveItem(item);
            delete item;
            return;
        }
    }
}

bool Layout::CanHold(const Widget* widget) const
{
    // Example: putting a window into a layout inside that same window would make the window hold
    // itself, so it is reported and refused.
    if (!Container || !widget->Encloses(Container))
        return true;
    SYS::Report(SYS::Error, 0, "GUI: the layout of %s cannot hold %s, which holds it", Container->Name.c_str(),
                widget->Name.c_str());
    return false;
}

void Layout::ForgetLayout(LayoutItem* item) const
{
    // Only a parent that still points here is cleared, so an item already moved to another layout
    // keeps its new parent.
    if (item && item->Parent == this)
        item->Parent = nullptr;
}

void Layout::TakeFromOtherContainer(Widget* widget)
{
    // A widget already in this layout's container stays in it.
    if (widget->Parent && widget->Parent != Container)
        widget->Parent->RemoveChild(widget);
}

LuaPlus::LuaObject Layout::NewLuaObject(Layout* layout, lua_State* state)
{
    LuaPlus::LuaObject table;
    table.AssignNewTable(LuaPlus::LuaState::CastState(state));
    table.SetLightUserData("__object", layout);
    // Methods are chosen by the object's dynamic type, so a derived layout's table gets that
    // class's methods.
    SetClassMethods(table, typeid(*layout),
                    [layout](const LuaPlus::LuaObject& methods) { layout->RegisterLuaMethods(methods); });
    return table;
}

void Layout::RegisterLuaMethods(const LuaPlus::LuaObject& table)
{
    using LUA::RegisterObjectFunction;
    RegisterObjectFunction<Layout>(table, "AddWidget",
                                   [](Layout& self, lua_State* state)
                                   {
                                       if (Widget* widget = GetWidgetFromLua(state, 2))
                                       {
                                           AttachWidget(widget, &self);
                                           // A collapsed widget skips the relayout.
                                           if (!widget->IsCollapsed())
                                               widget->RecomputeTreeLayout();
                                       }
                                       return 0;
                                   });
    RegisterObjectFunction<Layout>(table, "RemoveWidget",
                                   [](Layout& self, lua_State* state)
                                   {
                                       if (LayoutItem* item = ItemAtIndex(self, state, 2))
                                           self.RemoveItem(item);
                                       return 0;
                                   });
    RegisterObjectFunction<Layout>(table, "DeleteWidget",
                                   [](Layout&, lua_State* state)
                                   {
                                       // Detached from its layout and container as it goes.
                                       if (lua_type(state, 2) == LUA_TTABLE)
                                       {
                                           lua_getfield(state, 2, "__object");
                                           void* object = lua_touserdata(state, -1);
                                           lua_pop(state, 1);
                                           // Only an object still registered as a live Widget is
                                           // deleted; stale or foreign tables are ignored.
                                           if (LUA::LiveObjects::Contains(object, LUA::TypeTagOf<Widget>()))
                                               delete static_cast<Widget*>(object);
                                       }
                                       return 0;
                                   });
    RegisterObjectFunction<Layout>(
        table, "GetWidget",
        [](Layout& self, lua_State* state)
        {
            auto* item = dynamic_cast<LayoutWidgetItem*>(ItemAtIndex(self, state, 2));
            // An index past the end, or an item that is not a widget, returns no value to Lua.
            if (!item || !item->Widget)
                return 0;
            Widget::NewLuaObject(item->Widget, LuaPlus::LuaState::CastState(state)).Push(state);
            return 1;
        });
    RegisterObjectFunction<Layout>(table, "GetLayout",
                                   [](Layout& self, lua_State* state)
                                   {
                                       auto* layout = dynamic_cast<Layout*>(ItemAtIndex(self, state, 2));
                                       if (!layout)
                                           return 0;
                                       NewLuaObject(layout, state).Push(state);
                                       return 1;
                                   });
    RegisterObjectFunction<Layout>(table, "GetSize", [](Layout& self) { return self.Count(); });
    RegisterObjectFunction<Layout>(table, "GetMargin", [](Layout& self) { return self.Margin; });
    RegisterObjectFunction<Layout>(table, "GetSpacing", [](Layout& self) { return self.Spacing; });
    RegisterObjectFunction<Layout>(table, "SetMargin", [](Layout& self, int margin) { self.Margin = margin; });
    RegisterObjectFunction<Layout>(table, "SetSpacing", [](Layout& self, int spacing) { self.Spacing = spacing; });
}

ItemListLayout::~ItemListLayout()
{
    // Each item is taken off the list before it is deleted, so the list never holds a pointer to
    // an item being destroyed.
    while (!Items.empty())
    {
        LayoutItem* last = Items.back();
        Items.pop_back();
        delete last;
    }
}

void ItemListLayout::AddItem(LayoutItem* item)
{
    // The parent is set before the item is stored, so the item knows its layout when it joins the
    // list.
    item->SetParent(this);
    Items.push_back(item);
}

void ItemListLayout::RemoveItem(LayoutItem* item)
{
    // Removes every copy of the pointer. An item that is not in the list changes nothing except
    // through ForgetLayout.
    Items.erase(std::remove(Items.begin(), Items.end(), item), Items.end());
    ForgetLayout(item);
}

template <> XMLRegister<Layout>& XMLRegister<Layout>::Instance()
{
    // Built once on first use and kept for the program's life. These properties are registered
    // under the layout class name.
    static XMLRegister* instance = []
    {
        auto* level = new XMLRegister(Vocabulary[kLayoutClass]);
        level->RegisterProperty(Vocabulary[kMarginProperty], &ReadNumberProperty<&Layout::Margin>,
                                &WriteNumberProperty<&Layout::Margin>);
        level->RegisterProperty(Vocabulary[kSpacingProperty], &ReadNumberProperty<&Layout::Spacing>,
                                &WriteNumberProperty<&Layout::Spacing>);
        level->RegisterProperty(Vocabulary[kAlignmentProperty], &ReadAlignment, &WriteAlignment);
        level->RegisterProperty(Vocabulary[kSizePolicyProperty], &ReadLayoutSizePolicy, &WriteLayoutSizePolicy);
        return level;
    }();
    return *instance;
}
} // namespace GUI

/*
 * Implements the container. Children are owned, and they are drawn, hovered and animated in list
 * order. Sizing runs in two passes per direction: UpdateLength measures and SetLength hands out
 * room. The layout sizes the children it holds, while free children are sized from their own
 * position. Adding or removing a child emits a signal on the container and on each ancestor.
 * Containers are also built from ".ui" elements: the factory may make a background frame from the
 * element's own appearance, then the container, then reads the widget children and the layout.
 */
#include "gui/GUI/Container.h"

#include "core/LUA/Binding.h"
#include "core/SYS/Report.h"
#include "gui/GUI/Direction.h"
#include "gui/GUI/Frame.h"
#include "gui/GUI/Layout.h"
#include "gui/GUI/ParsedXML.h"
#include "gui/GUI/WidgetLua.h"
#include "gui/GUI/WidgetProperties.h"
#include "gui/GUI/WindowHandler.h"

#include <algorithm>

namespace GUI
{
Container::Container()
{
    DisabledColor = 0xFFFFFFFF;
    // Colours are refreshed after the disabled colour is set, so the effective colour reflects it
    // from construction.
    RefreshColors();
}

Container::~Container()
{
    // The layout is deleted and nulled before the children go. DeleteChildren relies on each child
    // taking itself out of the list.
    delete Layout;
    Layout = nullptr;
    DeleteChildren();
}

int Container::ChildOriginX() const
{
    // Sums the offsets up the parent chain. A child offset of 10 inside a parent whose child
    // origin is 100 gives 110.
    return ChildOffsetX() + (Parent ? Parent->ChildOriginX() : 0);
}

int Container::ChildOriginY() const
{
    return ChildOffsetY() + (Parent ? Parent->ChildOriginY() : 0);
}

void Container::Draw()
{
    const GUI::Rect& rect = GetRect();
    // The children are clipped to a rectangle of the container's size at its global child origin,
    // and the same rectangle serves as the viewport.
    const GUI::Rect content{ChildOriginX(), ChildOriginY(), rect.width, rect.height};
    DrawChildren(content, content);
}

void Container::DrawChildren(const GUI::Rect& clip, const GUI::Rect& viewport)
{
    WindowHandler* handler = WindowHandler::InstancePointer();
    if (!handler)
        return;
    // The previous clip is kept and restored at the end, so each nested container's clip is undone
    // on the way out.
    const GUI::Rect savedClip = handler->SetClipRect(clip);
    // Drawn only from a drawn container, so no ancestor is collapsed.
    const auto drawChildren = [this]
    {
        for (size_t i = 0; i < Children.size(); ++i)
            Children[i]->DrawIfShown(false);
    };
    if (!HardwareViewport)
        drawChildren();
    else
    {
        const GUI::Rect savedViewport = handler->PushViewport(viewport);
        // Children are drawn and the viewport is popped only when the returned viewport has area,
        // so every pop pairs with such a push.
        if (savedViewport.width != 0 && savedViewport.height != 0)
        {
            drawChildren();
            handler->PopViewport(savedViewport);
        }
    }
    handler->RestoreClipRect(savedClip);
}

void Container::UpdateHoverBelow(int x, int y, bool ancestorsShown)
{
    const bool wasHovered = Hovered;
    // Widget's version decides this container's hover. Its children are tested only while it is
    // hovered, in coordinates relative to the child offset. For example, x 150 with ChildOffsetX
    // 100 reaches the children as 50.
    Widget::UpdateHoverBelow(x, y, ancestorsShown);
    if (Hovered)
    {
        // A hovered container is shown, so its children's ancestors are.
        const int childX = x - ChildOffsetX(), childY = y - ChildOffsetY();
        for (size_t i = 0; i < Children.size(); ++i)
            Children[i]->UpdateHoverBelow(childX, childY, true);
    }
    else if (wasHovered)
        ForEachWidget([](Widget* widget) { widget->SetHovered(false); }, this);
}

void Container::AnimateChildren(float seconds)
{
    // The layout animates the children it holds. The loop then handles only free children and
    // skips hidden or disabled ones.
    if (Layout)
        Layout->Animate(seconds);
    for (size_t i = 0; i < Children.size(); ++i)
    {
        Widget* child = Children[i];
        if (child->LayoutItem || !child->Visible || !child->Enabled)
            continue;
        if (child->Animated)
            child->AnimateSelf(seconds);
        // Visible and Enabled are tested again because AnimateSelf may have hidden or disabled the
        // child.
        if (child->Visible && child->Enabled)
            child->AnimateChildren(seconds);
    }
}

void Container::UpdateWidth()
{
    UpdateLength(Horizontal);
}

void Container::UpdateHeight()
{
    UpdateLength(Vertical);
}

void Container::SetWidth(int width)
{
    SetLength(Horizontal, width);
}

void Container::SetHeight(int height)
{
    SetLength(Vertical, height);
}

void Container::UpdateLength(const Direction& direction)
{
    // This is the measure pass. It starts from the layout's length, with a negative length taken
    // as 0. Each free child first measures itself and then contributes its far edge, position plus
    // length; the largest value wins. A free child at x 20 with width 50 needs 70. The result is
    // clamped to Minimum, then Maximum, so Maximum wins if they cross.
    int32_t length = Layout ? std::max(Layout->ComputeLength(direction), 0) : 0;
    for (Widget* child : Children)
        if (!child->LayoutItem)
        {
            (child->*direction.UpdateLength)();
            length = std::max(length, child->GetRect().*direction.Length + child->Rect.*direction.Position);
        }
    Rect.*direction.Length = static_cast<int32_t>(
        std::min(std::max(this->*direction.Minimum, static_cast<uint32_t>(length)), this->*direction.Maximum));
}

void Container::SetLength(const Direction& direction, int length)
{
    // Only a stretching container takes the offered length; otherwise it keeps what the measure
    // pass gave. Free children then get the room from their position to the far edge: room 200 and
    // x 20 give 180. The layout places its items from 0 over the whole room.
    if (this->*direction.Stretch)
        (this->*direction.ClampLength)(static_cast<unsigned>(length));
    const int32_t room = GetRect().*direction.Length;
    for (Widget* child : Children)
        if (!child->LayoutItem)
            (child->*direction.SetLength)(room - child->Rect.*direction.Position);
    if (Layout)
        Layout->Place(direction, 0, room);
}

void Container::Refresh()
{
    UpdateColor();
    for (Widget* child : Children)
        child->Refresh();
}

void Container::RefreshColors()
{
    UpdateColor();
    for (Widget* child : Children)
        child->RefreshColors();
}

void Container::AddChild(unsigned index, Widget* widget)
{
    // A null widget or a current child is ignored, so adding one again never reorders it.
    if (!widget || widget->Parent == this)
        return;
    // Accepting a widget that already holds this container would make the tree loop back on
    // itself.
    if (widget->Encloses(this))
    {
        SYS::Report(SYS::Error, 0, "GUI: %s cannot hold %s, which holds it", Name.c_str(), widget->Name.c_str());
        return;
    }
    // The old parent lets go of the widget before it is inserted here.
    if (widget->Parent)
        widget->Detach();
    // The index clamps to the end: AddChild(99, w) on 3 children appends at position 3.
    Children.insert(Children.begin() + std::min<size_t>(index, Children.size()), widget);
    widget->Parent = this;
    EmitAddChild(widget);
}

void Container::RemoveChild(Widget* widget)
{
    if (!widget || widget->Parent != this)
        return;
    // A laid-out child leaves its layout before it leaves the child list.
    if (widget->LayoutItem && widget->LayoutItem->Parent)
        Layout::DetachWidget(widget->LayoutItem->Parent, widget);
    // The parent check above means find always succeeds here, so erase never receives end().
    Children.erase(std::find(Children.begin(), Children.end(), widget));
    widget->Parent = nullptr;
    EmitRemoveChild(widget);
}

void Container::HideOtherChildren(Widget* shown)
{
    for (size_t i = 0; i < Children.size(); ++i)
        if (Children[i] != shown)
            Children[i]->SetVisibility(false);
}

void Container::BringChildToTop(Widget* widget)
{
    const auto found = std::find(Children.begin(), Children.end(), widget);
    // Rotating moves the widget to the end, the top of the drawing order, and keeps the others'
    // order: [a,b,c] with a gives [b,c,a].
    if (found != Children.end())
        std::rotate(found, found + 1, Children.end());
}

void Container::DeleteChildren()
{
    // Each child takes itself out of the list as it goes.
    while (!Children.empty())
        delete Children.back();
}

void Container::EmitOnAncestors(int word, Widget* argument)
{
    for (Container* container = this; container; container = container->Parent)
        container->Emit(Vocabulary[word], argument);
}

void Container::EmitChildGrabFocus(Widget* focused)
{
    EmitOnAncestors(kChildGrabFocusSignal, focused);
}

void Container::EmitAddChild(Widget* child)
{
    EmitOnAncestors(kAddChildSignal, child);
}

void Container::EmitRemoveChild(Widget* child)
{
    EmitOnAncestors(kRemoveChildSignal, child);
}

void Container::ReadChildren(ParsedXML* document, const xercesc::DOMElement* element)
{
    bool visibleSeen = false;
    for (const xercesc::DOMElement* child = XML::FindChildElement(element, Vocabulary[kWidgetTag]); child;
         child = XML::FindNextSiblingElement(child, Vocabulary[kWidgetTag]))
    {
        Widget* widget = document->CreateWidgetFromElement(child);
        if (!widget)
            continue;
        // With ExclusiveContent, only the first visible child read stays visible; later visible
        // ones are hidden as they are read.
        if (ExclusiveContent && visibleSeen && widget->Visible)
            widget->SetVisibility(false);
        visibleSeen = visibleSeen || widget->Visible;
        // Children are appended in document order, so later widgets draw on top.
        AddChild(static_cast<unsigned>(Children.size()), widget);
    }
    if (const xercesc::DOMElement* layout = XML::FindChildElement(element, Vocabulary[kLayoutTag]))
        InstallLayout(document->CreateLayoutFromElement(layout));
}

void Container::InstallLayout(GUI::Layout* layout)
{
    // A second, different layout is refused. Installing the same layout again just reruns the two
    // assignments below.
    if (!layout || (Layout && Layout != layout))
        return;
    Layout = layout;
    layout->Container = this;
    layout->SetParent(layout);
}

void Container::RegisterLuaMethods(const LuaPlus::LuaObject& table)
{
    LUA::RegisterObjectFunction<Container>(table, "GetLayout",
                                           [](Container& self, lua_State* state)
                                           {
                                               // Lua gets no result when there is no layout, and
                                               // otherwise one new Lua object wrapping it.
                                               if (!self.Layout)
                                                   return 0;
                                               GUI::Layout::NewLuaObject(self.Layout, state).Push(state);
                                               return 1;
                                           });
    LUA::RegisterObjectFunction<Container>(table, "Add",
                                           [](Container& self, lua_State* state)
                                           {
                                               if (Widget* widget = GetWidgetFromLua(state, 2))
                                               {
                                                   self.AddChild(static_cast<unsigned>(self.Children.size()), widget);
                                                   // The Lua Add and Remove functions relayout the
                                                   // whole tree after the change, which AddChild and
                                                   // RemoveChild themselves never do.
                                                   self.RecomputeTreeLayout();
                                               }
                                               return 0;
                                           });
    LUA::RegisterObjectFunction<Container>(table, "Remove",
                                           [](Container& self, lua_State* state)
                                           {
                                               if (Widget* widget = GetWidgetFromLua(state, 2))
                                               {
                                                   self.RemoveChild(widget);
                                                   self.RecomputeTreeLayout();
                                               }
                                               return 0;
                                           });
    // Clear deletes the children rather than only removing them.
    LUA::RegisterObjectFunction<Container>(table, "Clear", [](Container& self) { self.DeleteChildren(); });
}

// The container class's register, built once, with the exclusive-content and hardware-viewport
// properties read and written as booleans.
template <> XMLFactory<Container, XMLRegister<Widget>>& XMLFactory<Container, XMLRegister<Widget>>::Instance()
{
    static XMLFactory* instance = []
    {
        auto* factory = new XMLFactory(Vocabulary[kQWidget]);
        factory->RegisterProperty(Vocabulary[kExclusiveContentProperty],
                                  &ReadBoolProperty<&Container::ExclusiveContent>,
                                  &WriteBoolProperty<&Container::ExclusiveContent>);
        factory->RegisterProperty(Vocabulary[kHardwareViewportProperty],
                                  &ReadBoolProperty<&Container::HardwareViewport>,
                                  &WriteBoolProperty<&Container::HardwareViewport>);
        return factory;
    }();
    return *instance;
}

void ContainerFactory::Register(WindowHandler& handler)
{
    // The two factories differ only in class name and share Create, so both element classes build
    // the same container. The static pointers make repeated registration reuse them.
    static ContainerFactory* const widgetFactory = new ContainerFactory(Vocabulary[kQWidget]);
    static ContainerFactory* const dialogFactory = new ContainerFactory(Vocabulary[kQDialog]);
    handler.WidgetFactories[widgetFactory->ClassName] = widgetFactory;
    handler.WidgetFactories[dialogFactory->ClassName] = dialogFactory;
}

Container* ContainerFactory::CreateWrapper(ParsedXML* document, Widget* wrapped)
{
    auto* wrapper = new Container;
    wrapper->Document = document;
    XMLFactory<Container, XMLRegister<Widget>>::Instance().ApplyNamedStyles(document, wrapper, std::string());
    // The wrapper takes the wrapped widget's position, and the widget moves to 0,0 inside it, so
    // once added it appears where the document put it.
    wrapper->SetPosition(wrapped->GetRect().x, wrapped->GetRect().y);
    wrapped->SetPosition(0, 0);
    return wrapper;
}

Widget* ContainerFactory::Create(ParsedXML* document, const xercesc::DOMElement* element)
{
    // The element's own colour or texture makes a background frame, null when it would draw nothing.
    Widget* background = FrameFactory::Instance().Create(document, element);
    // An element with an appearance but no layout and no widget children becomes just the frame,
    // with no container around it.
    if (background && !XML::FindChildElement(element, Vocabulary[kLayoutTag]) &&
        !XML::FindChildElement(element, Vocabulary[kWidgetTag]))
        return background;
    Widget* created = XMLFactory<Container, XMLRegister<Widget>>::Instance().Create(document, element);
    auto* container = static_cast<Container*>(created);
    // If no container is made, the background frame is returned alone, and that result may be
    // null.
    if (!container)
        return background;
    if (background)
    {
        // The frame loses the name it got from the shared element, so that name identifies only
        // the container.
        background->Name.clear();
        // It fills the container from its origin, wherever the element placed the container.
        background->SetPosition(0, 0);
        // Index 0 puts the background first, under every child read afterwards.
        container->AddChild(0, background);
    }
    container->ReadChildren(document, element);
    return container;
}
} // namespace GUI

#pragma once

#include "gui/GUI/Widget.h"
#include "gui/GUI/XMLRegister.h"

namespace GUI
{
class Layout;
struct Direction;

// The widget that holds widgets: an ordered list of owned children, drawn and
// hovered in that order (later children on top), and at most one owned layout
// that places the children it holds; the others are free, placed by their own
// position. A container draws nothing itself.
class Container : public Widget
{
public:
    Container();
    ~Container() override;

    std::vector<Widget*>* GetChildren() override { return &Children; }
    void Draw() override;
    void AnimateChildren(float seconds) override;
    void UpdateWidth() override;
    void UpdateHeight() override;
    void SetWidth(int width) override;
    void SetHeight(int height) override;
    void Refresh() override;
    void RefreshColors() override;
    void RegisterLuaMethods(const LuaPlus::LuaObject& table) override;
    // Where the children's origin sits in the parent's child coordinates: Rect's
    // corner here; a class that moves its content (scrolling) shifts it.
    virtual int ChildOffsetX() const { return Rect.x; }
    virtual int ChildOffsetY() const { return Rect.y; }

    // The global position of the children's origin.
    int ChildOriginX() const;
    int ChildOriginY() const;

    // Inserts at min(index, count): a widget of another container moves here, one
    // already here stays where it is. Neither laid out nor relaid. A widget that
    // holds this container is refused with a report.
    void AddChild(unsigned index, Widget* widget);
    // Out of the list (and its layout item), not destroyed.
    void RemoveChild(Widget* widget);
    void HideOtherChildren(Widget* shown);
    void BringChildToTop(Widget* widget);
    // The last child first.
    void DeleteChildren();
    // Children drawn with clip as the clip rectangle, inside viewport when HardwareViewport is set.
    void DrawChildren(const GUI::Rect& clip, const GUI::Rect& viewport);
    // Emit the signal with the widget on this container and then on each ancestor.
    void EmitChildGrabFocus(Widget* focused);
    void EmitAddChild(Widget* child);
    void EmitRemoveChild(Widget* child);
    // The element's "widget" children as children, its "layout" as the layout.
    void ReadChildren(ParsedXML* document, const xercesc::DOMElement* element);
    // Makes the layout this container's top layout when it has none yet.
    void InstallLayout(GUI::Layout* layout);

    GUI::Layout* Layout = nullptr;
    std::vector<Widget*> Children;
    bool ExclusiveContent = false;
    bool HardwareViewport = false;

protected:
    void UpdateHoverBelow(int x, int y, bool ancestorsShown) override;
    // The two layout passes along one direction.
    void UpdateLength(const Direction& direction);
    void SetLength(const Direction& direction, int length);

private:
    void EmitOnAncestors(int word, Widget* argument);
};

template <> XMLFactory<Container, XMLRegister<Widget>>& XMLFactory<Container, XMLRegister<Widget>>::Instance();

// ".ui" "QWidget" and "QDialog": a container built from the element with its
// children and layout.
class ContainerFactory : public XMLRegister<Container, XMLRegister<Widget>>, public XMLAbstractFactory<Widget>
{
public:
    // Makes both instances once and enters them in the handler's widget factories.
    static void Register(WindowHandler& handler);
    // An empty container with the container class's style rules, standing where the document placed
    // the widget it will hold; the widget moves to the container's origin.
    static Container* CreateWrapper(ParsedXML* document, Widget* wrapped);

    Widget* Create(ParsedXML* document, const xercesc::DOMElement* element) override;

private:
    using XMLRegister::XMLRegister;
};
} // namespace GUI

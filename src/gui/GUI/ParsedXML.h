#pragma once

#include "core/XML/NamedElementMap.h"

#include <gc/gc_cpp.h>
#include <string>

namespace GUI
{
class Container;
class Layout;
class LayoutItem;
class Widget;

// A parsed ".ui" document: its "widget" elements indexed by name, and the
// creation of widgets, layouts and layout items from its elements through the
// window handler's factories. A collected object: every widget made from it
// points to it, and the last holder gone, its finalizer releases the document.
class ParsedXML : public gc_cleanup
{
public:
    // Takes the document over.
    ParsedXML(const std::string& path, xercesc::DOMDocument* document);
    ~ParsedXML() override;

    // The first "widget" element of that name in document order, or null.
    xercesc::DOMElement* FindWidgetElement(const std::string& name) const;
    // Null for an element without "class" or whose class has no factory.
    Widget* CreateWidgetFromElement(const xercesc::DOMElement* element);
    GUI::Layout* CreateLayoutFromElement(const xercesc::DOMElement* element);
    // An "item"'s first child element as a widget item, a nested layout or a spacer.
    GUI::LayoutItem* CreateItem(const xercesc::DOMElement* item);
    // The named widget, appended to the parent when one is given; a tree with a
    // root is laid out again.
    Widget* CreateWidget(Container* parent, const std::string& name);

    std::string Path;
    // The folder of Path, empty when the path cannot be analysed.
    std::string Directory;
    XML::NamedElementMap Widgets;
};
} // namespace GUI

#pragma once

#include "core/XML/NamedElementMap.h"
#include "platform/lua/LuaObject.h"

#include <functional>
#include <gc/gc_cpp.h>
#include <string>
#include <vector>

namespace GUI
{
class Container;
class Dialog;
class Layout;
class LayoutItem;
class Widget;
class XMLResourceContainer;

// The version a ".ui" document must match, and the document's own.
struct UiVersion
{
    std::string Supported;
    std::string File;
};

// True when the file's version rounds up to the supported one (5.0 reads 4.1 to
// 5.0); a refused, missing or malformed version is reported with the path.
bool CheckUiVersion(const UiVersion& version, const std::string& path);
bool VersionsMatch(float a, float b);

// A parsed ".ui" document: its "widget" elements indexed by name, its included
// resource files, and the creation of widgets, layouts and layout items from its
// elements through the window handler's factories, with the Lua slots its
// connections name. A collected object: every widget made from it points to it,
// and the last holder gone, its finalizer releases the document.
class ParsedXML : public gc_cleanup
{
public:
    // Takes the document over and reads its includes.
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
    // root is laid out again and gets the document's Lua slots in the root's state.
    Widget* CreateWidget(Container* parent, const std::string& name);
    // The named widget without parent, its slots connected in the state when given.
    Widget* LoadWidget(const std::string& name, LuaPlus::LuaState* state);
    // The named widget as the dialog's content (see Dialog); null when the document lacks it.
    Widget* LoadIntoDialog(Dialog& dialog, const std::string& name);
    // A nameless container of this document with the style rules of "QWidget".
    Container* CreateStyledContainer(const std::string& name);

    // The document's Lua connections whose sender matches widgets of w's subtree,
    // then "loaded()" on the whole subtree.
    void ConnectSignals(LuaPlus::LuaState* state, Widget* widget);
    // The function a slot text returns, run confined with the document's folder on
    // the module path; nil (reported) when it does not compile, fails or returns none.
    LuaPlus::LuaObject CompileLuaSlot(LuaPlus::LuaState* state, const std::string& sender, const std::string& signal,
                                      const std::string& slot);

    // Hands apply the rule elements of every included file that select the class name
    // and the name: files in document order, each file's rules in file order.
    void ApplyIncludes(const std::string& className, const std::string& name,
                       const std::function<void(const xercesc::DOMElement* rule)>& apply) const;

    std::string Path;
    // The folder of Path, empty when the path cannot be analysed.
    std::string Directory;
    XML::NamedElementMap Widgets;
    std::vector<XMLResourceContainer*> Includes;

private:
    void LoadIncludes();
};
} // namespace GUI

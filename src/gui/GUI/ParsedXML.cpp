#include "gui/GUI/ParsedXML.h"

#include "core/XML/Dom.h"
#include "gui/GUI/Container.h"
#include "gui/GUI/Layout.h"
#include "gui/GUI/LayoutSpacerItem.h"
#include "gui/GUI/WindowHandler.h"
#include "platform/window/TextEncoding.h"

#include <boost/filesystem/path.hpp>

namespace GUI
{
namespace
{
// The factory of the element's "class" in the map, or null.
template <class Factories> auto FactoryOf(const Factories& factories, const xercesc::DOMElement* element)
{
    using Factory = typename Factories::mapped_type;
    std::string className;
    if (!XML::GetAttribute(element, Vocabulary[kClassAttribute], className))
        return Factory(nullptr);
    const auto found = factories.find(className);
    return found == factories.end() ? Factory(nullptr) : found->second;
}
} // namespace

ParsedXML::ParsedXML(const std::string& path, xercesc::DOMDocument* document)
    : Path(path), Widgets(document, Vocabulary[kWidgetTag])
{
    try
    {
        Directory = boost::filesystem::path(Path).parent_path().string();
    }
    catch (const std::exception&)
    {
        Directory.clear();
    }
}

ParsedXML::~ParsedXML()
{
    Widgets.Release();
}

xercesc::DOMElement* ParsedXML::FindWidgetElement(const std::string& name) const
{
    const XML::NamedElementMap::Elements& elements = Widgets.GetElements(Win::Utf8FromLatin1(name));
    return elements.empty() ? nullptr : elements.front();
}

Widget* ParsedXML::CreateWidgetFromElement(const xercesc::DOMElement* element)
{
    const WindowHandler* handler = WindowHandler::InstancePointer();
    XMLAbstractFactory<Widget>* factory = handler ? FactoryOf(handler->WidgetFactories, element) : nullptr;
    Widget* widget = factory ? factory->Create(this, element) : nullptr;
    if (widget)
        widget->Document = this;
    return widget;
}

GUI::Layout* ParsedXML::CreateLayoutFromElement(const xercesc::DOMElement* element)
{
    const WindowHandler* handler = WindowHandler::InstancePointer();
    XMLAbstractFactory<GUI::Layout>* factory = handler ? FactoryOf(handler->LayoutFactories, element) : nullptr;
    return factory ? factory->Create(this, element) : nullptr;
}

GUI::LayoutItem* ParsedXML::CreateItem(const xercesc::DOMElement* item)
{
    const xercesc::DOMElement* content = XML::FirstChildElement(item);
    const std::string tag = XML::GetTagName(content);
    if (tag == Vocabulary[kWidgetTag])
    {
        Widget* widget = CreateWidgetFromElement(content);
        return widget ? new LayoutWidgetItem(widget) : nullptr;
    }
    if (tag == Vocabulary[kLayoutTag])
        return CreateLayoutFromElement(content);
    if (tag == Vocabulary[kSpacerTag])
        return XMLFactory<LayoutSpacerItem>::Instance().Create(this, content);
    return nullptr;
}

Widget* ParsedXML::CreateWidget(Container* parent, const std::string& name)
{
    Widget* widget = CreateWidgetFromElement(FindWidgetElement(name));
    if (!widget || !parent)
        return widget;
    parent->AddChild(static_cast<unsigned>(parent->Children.size()), widget);
    if (parent->GetRoot())
        parent->RecomputeTreeLayout();
    return widget;
}
} // namespace GUI

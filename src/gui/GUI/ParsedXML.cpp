/*
 * Turns a parsed ".ui" document into widgets, layouts and layout items through the factories
 * registered with the WindowHandler, then wires the document's Lua connections to widget signals.
 * Construction records the document's folder and resolves its include elements into resource
 * containers, whose style rules ApplyIncludes hands out. CreateWidget, LoadWidget and
 * LoadIntoDialog find the named widget element, create it and call ConnectSignals. ConnectSignals
 * compiles each slot with CompileLuaSlot under a temporary SlotSearchPath, connects it and then
 * signals "loaded". NamedStyleScope pushes onto the file-wide activeStyles stack so that a style
 * naming itself is not applied again.
 */
#include "gui/GUI/ParsedXML.h"

#include "core/LUA/ConfinedEnvironment.h"
#include "core/SYS/ErrorBox.h"
#include "core/SYS/Report.h"
#include "core/XML/Dom.h"
#include "gui/GUI/Container.h"
#include "gui/GUI/Dialog.h"
#include "gui/GUI/FilePaths.h"
#include "gui/GUI/Layout.h"
#include "gui/GUI/LayoutBox.h"
#include "gui/GUI/LayoutSpacerItem.h"
#include "gui/GUI/LuaSlots.h"
#include "gui/GUI/ResourceFile.h"
#include "gui/GUI/Root.h"
#include "gui/GUI/WindowHandler.h"
#include "platform/lua/LuaAutoBlock.h"
#include "platform/window/TextEncoding.h"

#include <boost/filesystem/path.hpp>
#include <boost/lexical_cast.hpp>
#include <cmath>
#include <xercesc/dom/DOMDocument.hpp>

namespace GUI
{
namespace
{
// The factory of the element's "class" in the map, or null.
template <class Factories> auto FactoryOf(const Factories& factories, const xercesc::DOMElement* element)
{
    using Factory = typename Factories::mapped_type;
    std::string className;
    // A missing "class" attribute and a class with no registered factory both yield a null
    // factory.
    if (!XML::GetAttribute(element, Vocabulary[kClassAttribute], className))
        return Factory(nullptr);
    const auto found = factories.find(className);
    return found == factories.end() ? Factory(nullptr) : found->second;
}

// The module search of a slot chunk: Lua 5.1's package.path and the global
// "LUA_PATH" gain the document's folder, both given back their values afterwards.
class SlotSearchPath
{
public:
    SlotSearchPath(lua_State* state, const std::string& folder) : state_(state)
    {
        // A LUA_PATH that is not a string is saved as an empty string.
        lua_getglobal(state_, "LUA_PATH");
        savedGlobal_ = lua_isstring(state_, -1) ? lua_tostring(state_, -1) : "";
        lua_getglobal(state_, "package");
        if (lua_istable(state_, -1))
        {
            lua_getfield(state_, -1, "path");
            savedPackage_ = lua_isstring(state_, -1) ? lua_tostring(state_, -1) : "";
            lua_pop(state_, 1);
        }
        // Pops the package value and the LUA_PATH value, leaving the stack as it was.
        lua_pop(state_, 2);
        // With no folder the paths stay untouched, but the destructor still writes the saved
        // values back.
        if (folder.empty())
            return;
        // Folder "ui" appends ";ui/?;ui/?.lua" to both search paths.
        const std::string added = ";" + folder + "/?;" + folder + "/?.lua";
        Set(savedGlobal_ + added, savedPackage_ + added);
    }
    // The saved paths are written back when the scope ends, including on the early returns of
    // CompileLuaSlot.
    ~SlotSearchPath() { Set(savedGlobal_, savedPackage_); }
    SlotSearchPath(const SlotSearchPath&) = delete;
    SlotSearchPath& operator=(const SlotSearchPath&) = delete;

private:
    // package.path is written only while package is a table; the final pop removes whatever the
    // global held.
    void Set(const std::string& global, const std::string& package)
    {
        lua_pushstring(state_, global.c_str());
        lua_setglobal(state_, "LUA_PATH");
        lua_getglobal(state_, "package");
        if (lua_istable(state_, -1))
        {
            lua_pushstring(state_, package.c_str());
            lua_setfield(state_, -2, "path");
        }
        lua_pop(state_, 1);
    }

    lua_State* state_;
    std::string savedGlobal_;
    std::string savedPackage_;
};

// The named styles being applied, innermost last.
std::vector<std::string> activeStyles;

std::string ChildText(const xercesc::DOMElement* element, int tag)
{
    std::string text;
    XML::GetText(XML::FindChildElement(element, Vocabulary[tag]), text);
    // The element text is read as UTF-8 and returned as Latin-1.
    return Win::Latin1FromUtf8(text);
}
} // namespace

NamedStyleScope::NamedStyleScope(const std::string& style)
    : entered_(std::find(activeStyles.begin(), activeStyles.end(), style) == activeStyles.end())
{
    if (entered_)
        activeStyles.push_back(style);
    else
        SYS::Report(SYS::Warning, 0, "GUI: the style '%s' names itself while it is applied; not applied again",
                    style.c_str());
}

NamedStyleScope::~NamedStyleScope()
{
    // Only a scope that pushed pops, which keeps the stack balanced when a style was refused.
    if (entered_)
        activeStyles.pop_back();
}

void ApplyStyleRules(const ParsedXML* document, const std::string& className, const std::string& name,
                     const std::function<void(const xercesc::DOMElement* rule)>& apply)
{
    // Without a document no rules are applied.
    if (document)
        document->ApplyIncludes(className, name, apply);
}

bool VersionsMatch(float a, float b)
{
    // Versions match when they round up to the same integer: 4.1 and 5.0 both give 5, while 5.0
    // and 5.1 give 5 and 6.
    return std::ceil(a) == std::ceil(b);
}

bool CheckUiVersion(const UiVersion& version, const std::string& path)
{
    float file = 0.0f;
    float supported = 0.0f;
    try
    {
        // Both strings must parse as floats; an empty or non-numeric string throws, and the report
        // quotes the file's version text either way.
        file = boost::lexical_cast<float>(version.File);
        supported = boost::lexical_cast<float>(version.Supported);
    }
    catch (const boost::bad_lexical_cast&)
    {
        SYS::Report(SYS::Error, 0, "GUI: '%s' has no readable version ('%s'); the document is not read", path.c_str(),
                    version.File.c_str());
        return false;
    }
    if (VersionsMatch(file, supported))
        return true;
    SYS::Report(SYS::Error, 0, "GUI: '%s' has version '%s', not %s; the document is not read", path.c_str(),
                version.File.c_str(), version.Supported.c_str());
    return false;
}

ParsedXML::ParsedXML(const std::string& path, xercesc::DOMDocument* document)
    : Path(path), Widgets(document, Vocabulary[kWidgetTag])
{
    try
    {
        // For "menus/main.ui" the folder is "menus"; a bare file name gives an empty folder.
        Directory = boost::filesystem::path(Path).parent_path().string();
    }
    catch (const std::exception&)
    {
        Directory.clear();
    }
    // Includes are resolved once, against the resource handler that exists at construction time.
    LoadIncludes();
}

void ParsedXML::LoadIncludes()
{
    xercesc::DOMDocument* document = Widgets.GetDocument();
    ResourceFileHandler* resources = ResourceFileHandler::InstancePointer();
    if (!document || !resources)
        return;
    const xercesc::DOMElement* list = XML::FindChildElement(document->getDocumentElement(), Vocabulary[kResourcesTag]);
    for (const xercesc::DOMElement* include = XML::FindChildElement(list, Vocabulary[kIncludeTag]); include;
         include = XML::FindNextSiblingElement(include, Vocabulary[kIncludeTag]))
    {
        std::string location;
        if (!XML::GetAttribute(include, Vocabulary[kLocationAttribute], location))
            continue;
        // Locations are joined to the document's folder, and any the handler cannot supply are
        // skipped without a report.
        if (XMLResourceContainer* container = resources->Get(JoinPath(Directory, location)))
            Includes.push_back(container);
    }
}

void ParsedXML::ApplyIncludes(const std::string& className, const std::string& name,
                              const std::function<void(const xercesc::DOMElement* rule)>& apply) const
{
    for (const XMLResourceContainer* container : Includes)
        container->ApplyStyles(className, name, apply);
}

ParsedXML::~ParsedXML()
{
    // The XML document is released in the finalizer, so every element pointer handed out becomes
    // unusable once the collector runs it.
    Widgets.Release();
}

xercesc::DOMElement* ParsedXML::FindWidgetElement(const std::string& name) const
{
    // Names are looked up in their UTF-8 form.
    const XML::NamedElementMap::Elements& elements = Widgets.GetElements(Win::Utf8FromLatin1(name));
    return elements.empty() ? nullptr : elements.front();
}

Widget* ParsedXML::CreateWidgetFromElement(const xercesc::DOMElement* element)
{
    const WindowHandler* handler = WindowHandler::InstancePointer();
    // No window handler means no factories, so nothing is created.
    XMLAbstractFactory<Widget>* factory = handler ? FactoryOf(handler->WidgetFactories, element) : nullptr;
    Widget* widget = factory ? factory->Create(this, element) : nullptr;
    // Only widgets get the back pointer; layouts from CreateLayoutFromElement do not.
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
    // Only the item's first child element counts, and an unknown tag yields null.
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
    // The root is looked up through the parent, so a parent not yet attached to a root gets
    // neither a layout pass nor slots.
    Root* root = parent->GetRoot();
    // The index is the current child count, so the widget goes after all existing children.
    parent->AddChild(static_cast<unsigned>(parent->Children.size()), widget);
    if (root)
    {
        // Layout runs before the slots are connected, so "loaded" handlers run on laid-out
        // widgets.
        root->Container.RecomputeLayout();
        ConnectSignals(root->LuaState, widget);
    }
    return widget;
}

Widget* ParsedXML::LoadWidget(const std::string& name, LuaPlus::LuaState* state)
{
    Widget* widget = CreateWidgetFromElement(FindWidgetElement(name));
    if (widget && state)
        ConnectSignals(state, widget);
    return widget;
}

Container* ParsedXML::CreateStyledContainer(const std::string& name)
{
    // The rules are those selected by the Container factory's class name and the given name, read
    // into the container by that factory.
    auto& level = XMLFactory<Container, XMLRegister<Widget>>::Instance();
    auto* container = new Container;
    container->Document = this;
    container->Name = name;
    ApplyIncludes(level.ClassName, name,
                  [&](const xercesc::DOMElement* rule) { level.ReadProperties(this, container, rule); });
    return container;
}

Widget* ParsedXML::LoadIntoDialog(Dialog& dialog, const std::string& name)
{
    // A dialog whose content has no layout item loads nothing and returns its own container.
    LayoutWidgetItem* item = dialog.Content->LayoutItem;
    Widget* widget = nullptr;
    if (item)
    {
        // An empty styled wrapper replaces the old content in the layout item before the old
        // content is deleted.
        Container* wrapper = CreateStyledContainer(std::string());
        item->SetWidget(wrapper);
        delete dialog.Content;
        dialog.Content = wrapper;
        dialog.EnsureContentLayout();
        // Loading into the wrapper gives the widget layout and Lua slots from the dialog's root,
        // if it has one.
        widget = CreateWidget(wrapper, name);
        // A loaded container is detached from its layout and parent and becomes the content
        // itself, and the now unused wrapper is deleted.
        if (auto* content = dynamic_cast<Container*>(widget))
        {
            if (content->LayoutItem && content->LayoutItem->Parent)
                Layout::DetachWidget(content->LayoutItem->Parent, content);
            if (content->Parent)
                content->Parent->RemoveChild(content);
            item->SetWidget(content);
            dialog.Content = content;
            delete wrapper;
        }
        else if (widget)
        {
            // Otherwise the wrapper stays in place and takes the widget's stretch, so the dialog
            // sizes it as it would the widget.
            wrapper->SetHorizontalStretch(widget->HorizontalStretch);
            wrapper->SetVerticalStretch(widget->VerticalStretch);
        }
    }
    dialog.OnContentLoaded();
    dialog.Container.RecomputeLayout();
    // When the named widget cannot be created the result is null even though the wrapper was
    // installed.
    return item ? widget : &dialog.Container;
}

void ParsedXML::ConnectSignals(LuaPlus::LuaState* state, Widget* widget)
{
    xercesc::DOMDocument* document = Widgets.GetDocument();
    const xercesc::DOMElement* connections =
        document ? XML::FindChildElement(document->getDocumentElement(), Vocabulary[kConnectionsTag]) : nullptr;
    // A null state skips every connection, but "loaded" is still sent.
    for (const xercesc::DOMElement* connection = XML::FindChildElement(connections, Vocabulary[kConnectionTag]);
         connection && state; connection = XML::FindNextSiblingElement(connection, Vocabulary[kConnectionTag]))
    {
        const xercesc::DOMElement* receiver = XML::FindChildElement(connection, Vocabulary[kReceiverTag]);
        std::string receiverText;
        // Only connections whose receiver text is exactly "LUA" are handled here.
        if (!XML::GetText(receiver, receiverText) || receiverText != "LUA")
            continue;
        if (!XML::FindChildElement(connection, Vocabulary[kSenderTag]))
            continue;
        const std::string sender = ChildText(connection, kSenderTag);
        // Senders are matched by name within the widget's subtree, so connections naming widgets
        // outside it are skipped.
        const std::vector<Widget*> senders = FindWidgetsByName(widget, sender);
        if (senders.empty() || !XML::FindChildElement(connection, Vocabulary[kSignalTag]) ||
            !XML::FindChildElement(connection, Vocabulary[kSlotTag]))
            continue;
        const std::string signal = ChildText(connection, kSignalTag);
        // The slot is compiled once per connection and the same function is shared by every
        // matching sender.
        const LuaPlus::LuaObject function = CompileLuaSlot(state, sender, signal, ChildText(connection, kSlotTag));
        if (!function.IsFunction())
            continue;
        const SYS::Symbol name(signal);
        for (Widget* connected : senders)
        {
            // The animate signal passes elapsed seconds, XY-named signals pass coordinates, and
            // every other signal passes only the widget.
            if (signal == Vocabulary[kAnimateSignal])
                connected->ConnectAnimateSignal(CallLuaTimeSlot(connected, function, name));
            else if (IsXYSignalName(signal))
                connected->ConnectXYSignal(name, CallLuaXYSlot(connected, function, name));
            else
                connected->ConnectSignal(name, CallLuaSlot(connected, function, name));
        }
    }
    // Every widget of the subtree receives "loaded", whether or not anything was connected to it.
    ForEachWidget([](Widget* loaded) { loaded->Call(Vocabulary[kLoadedSignal]); }, widget);
}

LuaPlus::LuaObject ParsedXML::CompileLuaSlot(LuaPlus::LuaState* state, const std::string& sender,
                                             const std::string& signal, const std::string& slot)
{
    LuaPlus::LuaObject result(state);
    lua_State* lua = state->GetCState();
    const LuaPlus::LuaAutoBlock restoreStack(lua);
    // A document without a path adds no folder to the module search.
    const SlotSearchPath searchPath(lua, Path.empty() ? std::string() : Directory);
    // A leading "=" makes Lua use the rest verbatim as the chunk name, for example "=menu.ui: Ok
    // clicked".
    const std::string chunkName = "=" + Path + ": " + sender + " " + signal;
    if (state->LoadBuffer(slot.data(), slot.size(), chunkName.c_str()) != 0)
    {
        SYS::Report(SYS::Error, 0, "GUI: the slot of %s %s in '%s' does not compile: %s", sender.c_str(),
                    signal.c_str(), Path.c_str(), LuaPlus::ErrorText(lua).c_str());
        return result;
    }
    // The confined environment is set on the compiled chunk, still at the stack top, before the
    // chunk runs.
    LUA::SetConfinedEnvironment(lua, -1);
    // The chunk runs with no arguments and must return the slot, as in "return function(w) end".
    if (state->ProtectedCall(0, 1) != 0)
    {
        SYS::Report(SYS::Error, 0, "GUI: the slot of %s %s in '%s' fails: %s", sender.c_str(), signal.c_str(),
                    Path.c_str(), LuaPlus::ErrorText(lua).c_str());
        return result;
    }
    // The function is taken from the stack top before restoreStack unwinds the stack.
    if (lua_isfunction(lua, -1))
        return LuaPlus::LuaObject(state, -1);
    SYS::Report(SYS::Error, 0, "GUI: the slot of %s %s in '%s' returns no function", sender.c_str(), signal.c_str(),
                Path.c_str());
    char text[1024];
    // snprintf cuts the message at 1023 characters, so a long script is truncated in the box.
    std::snprintf(text, sizeof text, "Sender: %s\nSignal: %s\nScript:\n%s\n", sender.c_str(), signal.c_str(),
                  slot.c_str());
    SYS::ShowErrorBoxWhenEnabled(text, "LUA Slot does not return a function");
    return result;
}
} // namespace GUI

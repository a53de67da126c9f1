/*
 * Turns an XML command file, first passed through an XSLT style sheet with the given parameters,
 * into input configuration. Parsing defines the file's modifiers in the device manager's shared
 * table at once, writes each use_modifiers default into its command groups and runs the file's Lua
 * script in the target manager's state. The command groups themselves are only indexed by name.
 * Each later CreateCategory call reads the matching groups into a new category, building binary,
 * analogic and axis commands and binding them to device controls resolved by name. The document
 * must therefore stay indexed while categories are created.
 */
#include "input/CommandParser.h"

#include "core/SYS/Paths.h"
#include "core/SYS/Report.h"
#include "core/XML/Dom.h"
#include "core/XML/Interpret.h"
#include "core/XML/NamedElementMap.h"
#include "core/XML/Platform.h"
#include "input/Command.h"
#include "input/CommandCategory.h"
#include "input/CommandManager.h"
#include "input/ControlAdapters.h"
#include "input/Device.h"
#include "input/DeviceManager.h"
#include "platform/lua/LuaState.h"

#include <cfloat>
#include <charconv>
#include <xalanc/XalanTransformer/XalanTransformer.hpp>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMException.hpp>

namespace IPT
{
namespace
{
// What atof and atoi read of a text, whatever the user's locale: leading
// blanks, an optional sign and the longest number; 0 when there is none.
template <class Number> Number LeadingNumber(const std::string& text)
{
    const char* begin = text.c_str();
    const char* end = begin + text.size();
    // Skips the characters isspace accepts in the C locale: space, and tab through carriage
    // return.
    while (begin != end && (*begin == ' ' || (*begin >= '\t' && *begin <= '\r')))
        ++begin;
    // from_chars rejects a leading plus, which atof and atoi accept, so it is skipped here; a
    // minus sign is left for from_chars.
    if (begin != end && *begin == '+')
        ++begin;
    Number value = 0;
    // On failure from_chars leaves value untouched, hence the 0. It stops at the first character
    // that cannot continue the number, so "  +2.5s" gives 2.5 as a float and "7.9" gives 7 as an
    // int.
    std::from_chars(begin, end, value);
    return value;
}

// The attribute's leading number, or the fallback when the attribute is absent.
template <class Number>
Number NumberAttribute(const xercesc::DOMElement* element, const char* name, Number fallback)
{
    std::string text;
    // A present but non-numeric attribute gives 0, not the fallback: weight="x" reads as 0, while
    // an absent weight reads as 1.
    return XML::GetAttribute(element, name, text) ? LeadingNumber<Number>(text) : fallback;
}

std::string TextAttribute(const xercesc::DOMElement* element, const char* name)
{
    std::string text;
    // An absent attribute and an empty one both give an empty text.
    XML::GetAttribute(element, name, text);
    return text;
}

// Calls visit on each child element of the tag, in document order.
template <class Visit> void ForEachChild(const xercesc::DOMNode* parent, const char* tag, Visit visit)
{
    for (xercesc::DOMElement* child = XML::FindChildElement(parent, tag); child;
         child = XML::FindNextSiblingElement(child, tag))
        visit(child);
}

template <class Visit> void ForEachChild(const xercesc::DOMNode* parent, Visit visit)
{
    for (xercesc::DOMElement* child = XML::FirstChildElement(parent); child; child = XML::NextSiblingElement(child))
        visit(child);
}

// Whether a ","-separated list of names holds the name; pieces are not trimmed.
bool ListsName(const std::string& list, const std::string& name)
{
    size_t start = 0;
    // start passes the size after the last piece, which ends the loop; an empty list checks one
    // empty piece and returns false.
    while (start <= list.size())
    {
        // find returns npos after the last comma, clamped to the size so the last piece ends at
        // the string's end.
        const size_t comma = std::min(list.find(',', start), list.size());
        // Empty pieces are skipped by comma > start, and compare must match the whole piece. For
        // the list "A,COMMON" and the name "COMMON", the piece "A" fails, then start is 2 and the
        // piece from 2 to 8 matches.
        if (comma > start && list.compare(start, comma - start, name) == 0)
            return true;
        start = comma + 1;
    }
    return false;
}

DeviceManager& Devices()
{
    // Dereferences without a check, so the device manager must exist before any parsing.
    return *DeviceManager::Get();
}
} // namespace

// Maps each event tag of a binary command to the Control_ABC member that gives the binary control
// for that event; ReadBinaryCommand calls that member through the pointer.
CommandParser::CommandParser()
    : events_{{"binary_on", &Control_ABC::GetOn},
              {"binary_pressed", &Control_ABC::GetPressed},
              {"binary_released", &Control_ABC::GetReleased},
              {"binary_doubleclicked", &Control_ABC::GetDoubleClicked}}
{
}

// Delegates first so the event table exists before parsing. The file is parsed before any style
// sheet parameter can be set, so this form always runs with none.
CommandParser::CommandParser(const std::string& fileName, CommandManager* manager) : CommandParser()
{
    manager_ = manager;
    Parse(fileName);
}

CommandParser::~CommandParser()
{
    if (groups_)
        groups_->Release();
}

bool CommandParser::Parse(const std::string& fileName)
{
    // An empty name fails before the old groups are released, so the previous document's groups
    // stay usable.
    if (fileName.empty())
        return false;
    if (groups_)
        groups_->Release();
    // From here on a failure leaves no groups, and CreateCategory then returns empty categories.
    groups_.reset();
    // Scripts name command files: they stay inside the data and home folders.
    std::string path;
    if (!SYS::ResolveDataPath(fileName, path))
        return false;
    xalanc::XalanTransformer transformer;
    // Parameters must be set on the transformer before it interprets the file.
    for (const auto& [name, expression] : styleSheetParameters)
        transformer.setStylesheetParam(name.c_str(), expression.c_str());
    return ParseDocument(XML::InterpretWithTransformer(path, transformer));
}

bool CommandParser::ParseDocument(xercesc::DOMDocument* document)
{
    if (groups_)
        groups_->Release();
    // The group index replaces the previous one even when the document turns out to have no root.
    groups_ = std::make_unique<XML::NamedElementMap>(document, "command_group");
    const xercesc::DOMElement* root = document ? document->getDocumentElement() : nullptr;
    if (!root)
        return false;
    try
    {
        // Order matters: modifiers exist and group defaults are written into the DOM before the
        // script runs and before any CreateCategory reads the groups.
        ReadModifiers(root);
        ApplyDefaultModifiers(root);
        ReadScript(root);
    }
    catch (const xercesc::DOMException& exception)
    {
        // What was read stays: modifiers defined and groups indexed.
        XML::ReportError("Command file: " + XML::GetExceptionMessage(exception));
        return false;
    }
    return true;
}

void CommandParser::SetCommandManager(CommandManager* manager)
{
    manager_ = manager;
    // The script already read is sent to the new manager and run in its state; an empty script is
    // not sent, so the new manager's script text stays as it was.
    if (!script_.empty())
        RunScript();
}

CommandCategory* CommandParser::CreateCategory(const std::string& name)
{
    auto* category = new CommandCategory(name);
    if (manager_)
        category->SetCommandManager(manager_);
    if (!groups_)
        return category;
    // A group element is read once for each name list that matches. With a group named "A,B" and
    // another named "B", category "B" reads both groups.
    for (const std::string& names : groups_->GetNames())
        if (ListsName(names, name))
            for (const xercesc::DOMElement* group : groups_->GetElements(names))
                ReadGroup(group, *category);
    return category;
}

CommandManager& CommandParser::TargetManager() const
{
    // Resolved at each use, so a null manager follows whatever the device manager's default is at
    // that time.
    return manager_ ? *manager_ : Devices().GetDefaultCommandManager();
}

void CommandParser::RunScript()
{
    CommandManager& target = TargetManager();
    // The text is stored even without a state or when it is empty, so the manager holds the last
    // script sent to it.
    target.script = script_;
    // The file's script runs for its effects; a failing one leaves the commands usable.
    if (target.luaState && !script_.empty())
        target.luaState->DoString(script_.c_str());
}

void CommandParser::ReadModifiers(const xercesc::DOMElement* root)
{
    ModifierManager& table = Devices().GetModifierTable();
    ForEachChild(root, "modifier",
                 [&](const xercesc::DOMElement* element)
                 {
                     std::string name;
                     // A name already defined keeps its controls, the predefined ones included.
                     if (!XML::GetAttribute(element, "name", name) || table.HasModifier(name))
                         return;
                     // Every child element, whatever its tag, is read as a binary hardware control
                     // of this modifier.
                     Modifier* modifier = table.GetOrCreateModifier(name);
                     ForEachChild(element,
                                  [&](const xercesc::DOMElement* child)
                                  {
                                      modifier->AddControl(static_cast<BinaryControl_ABC*>(
                                          ReadHardwareControl(child, true, "Modifier", name)));
                                  });
                 });
}

void CommandParser::ApplyDefaultModifiers(const xercesc::DOMElement* root)
{
    ForEachChild(root, "use_modifiers",
                 [&](const xercesc::DOMElement* element)
                 {
                     // Both texts are transcoded once per use_modifiers element, outside the group
                     // loop, because setAttribute takes the parser's wide strings.
                     const XML::TranscodedString modifiers(TextAttribute(element, "modifiers"));
                     const XML::TranscodedString attribute("modifiers");
                     ForEachChild(element, "command_group",
                                  [&](xercesc::DOMElement* group)
                                  {
                                      // Only a group whose modifiers attribute is missing or empty
                                      // takes the default; groups outside a use_modifiers element
                                      // are left untouched.
                                      if (TextAttribute(group, "modifiers").empty())
                                          group->setAttribute(attribute.Get(), modifiers.Get());
                                  });
                 });
}

void CommandParser::ReadScript(const xercesc::DOMElement* root)
{
    ForEachChild(root, "lua",
                 [&](const xercesc::DOMElement* element)
                 {
                     std::string text;
                     // Each lua element with text replaces the previous one, so the last one wins.
                     // script_ is not cleared between documents, so a file without lua text runs
                     // the script read before.
                     if (XML::GetText(element, text))
                         script_ = text;
                 });
    // Runs once per parsed document, even when no lua element was found.
    RunScript();
}

void CommandParser::ReadGroup(const xercesc::DOMElement* group, CommandCategory& category)
{
    // The group's modifier names, resolved in the shared table, join the category's modifiers.
    category.GetModifiers().AddModifiers(Devices().GetModifierTable(), TextAttribute(group, "modifiers"));
    // All binary commands are read before the analogic ones and those before the axis ones,
    // whatever their order in the group.
    ForEachChild(group, "binary_command", [&](const xercesc::DOMElement* e) { ReadBinaryCommand(e, category); });
    ForEachChild(group, "analogic_command", [&](const xercesc::DOMElement* e) { ReadAnalogicCommand(e, category); });
    ForEachChild(group, "axis_command", [&](const xercesc::DOMElement* e) { ReadAxisCommand(e, category); });
}

void CommandParser::ReadBinaryCommand(const xercesc::DOMElement* element, CommandCategory& category)
{
    std::string name;
    if (!XML::GetAttribute(element, "name", name))
        return;
    BinaryCommand* command = category.AddBinaryCommand(name);
    ForEachChild(element,
                 [&](const xercesc::DOMElement* event)
                 {
                     // Children whose tag is no known event, such as a lua element, are skipped
                     // here; ConnectLua reads those.
                     const auto operation = events_.find(XML::GetTagName(event));
                     if (operation == events_.end())
                         return;
                     // The modifiers belong to the event element and apply to every control inside
                     // it.
                     const std::string modifiers = TextAttribute(event, "modifiers");
                     ForEachChild(event,
                                  [&](const xercesc::DOMElement* child)
                                  {
                                      Control_ABC* control = ReadControl(child, "Command", name);
                                      if (!control)
                                          return;
                                      // Calls the event's member on the control, giving the
                                      // control that fires on that event.
                                      BinaryControl_ABC* bound = (control->*operation->second)();
                                      // When the bound control has this type, its pressed-time
                                      // window comes from the event element and defaults to
                                      // FLT_MAX and 0; max_pressed_time="0.3" with no minimum
                                      // gives the window 0 to 0.3.
                                      if (auto* released = dynamic_cast<BinaryControlReleased*>(bound))
                                      {
                                          released->SetMaxPressedTime(
                                              NumberAttribute(event, "max_pressed_time", FLT_MAX));
                                          released->SetMinPressedTime(
                                              NumberAttribute(event, "min_pressed_time", 0.0f));
                                      }
                                      command->AddControl(bound, &category, modifiers);
                                  });
                 });
    ConnectLua(element, *command, category);
}

void CommandParser::ReadAnalogicCommand(const xercesc::DOMElement* element, CommandCategory& category)
{
    std::string name;
    if (!XML::GetAttribute(element, "name", name))
        return;
    AnalogicCommand* command = category.AddAnalogicCommand(name);
    // Bindings start with no modifiers; nested modifiers elements supply them.
    ReadBindings(element, std::string(), name,
                 [&](Control_ABC* control, const std::string& modifiers, const xercesc::DOMElement*)
                 { command->AddControl(control->GetAnalogic(), modifiers, &category); });
    ConnectLua(element, *command, category);
}

void CommandParser::ReadAxisCommand(const xercesc::DOMElement* element, CommandCategory& category)
{
    std::string name;
    if (!XML::GetAttribute(element, "name", name))
        return;
    // Without a maxspeed attribute the limit is FLT_MAX.
    AxisCommand* command = category.AddAxisCommand(name, NumberAttribute(element, "maxspeed", FLT_MAX));
    ReadBindings(element, std::string(), name,
                 [&](Control_ABC* control, const std::string& modifiers, const xercesc::DOMElement* controlElement)
                 {
                     // Each control element carries its own weight, 1 when the attribute is
                     // absent.
                     command->AddWeightedControl(control->GetAnalogic(),
                                                 NumberAttribute(controlElement, "weight", 1.0f), modifiers,
                                                 &category);
                 });
    ConnectLua(element, *command, category);
}

template <class Bind>
void CommandParser::ReadBindings(const xercesc::DOMElement* element, const std::string& modifiers,
                                 const std::string& name, Bind bind)
{
    // Recurses into modifiers elements to any depth, and the innermost text applies: <modifiers
    // modifiers="Shift"><analogic_control .../></modifiers> binds that control with "Shift". Other
    // children go through ReadControl, which gives null for tags it does not know, such as lua, so
    // they are skipped.
    ForEachChild(element,
                 [&](const xercesc::DOMElement* child)
                 {
                     // An inner modifiers text replaces the outer one.
                     if (XML::GetTagName(child) == "modifiers")
                         ReadBindings(child, TextAttribute(child, "modifiers"), name, bind);
                     else if (Control_ABC* control = ReadControl(child, "Command", name))
                         bind(control, modifiers, child);
                 });
}

void CommandParser::ConnectLua(const xercesc::DOMElement* element, Command& command, CommandCategory& category)
{
    ForEachChild(element, "lua",
                 [&](const xercesc::DOMElement* lua)
                 {
                     std::string code;
                     // Every lua child with text is connected, each to the category's manager
                     // rather than the parser's.
                     if (XML::GetText(lua, code))
                         command.ConnectLuaCode(category.GetCommandManager(), code);
                 });
}

Control_ABC* CommandParser::ReadControl(const xercesc::DOMElement* element, const char* context,
                                        const std::string& name)
{
    const std::string tag = XML::GetTagName(element);
    // Adapters nest through recursion, so a waitfordoubleclic may hold an all_control; the context
    // only changes the error messages.
    if (tag == "binary_control" || tag == "analogic_control")
        return ReadHardwareControl(element, tag == "binary_control", context, name);
    if (tag == "waitfordoubleclic")
    {
        // Only the first child that yields a control is used and later ones are ignored; when none
        // yields one, the result is null.
        for (const xercesc::DOMElement* child = XML::FirstChildElement(element); child;
             child = XML::NextSiblingElement(child))
            if (Control_ABC* control = ReadControl(child, "ControlOnDoubleClick", std::string()))
                return Devices().CreateOnDoubleClickAdapter(control->GetOn());
        return nullptr;
    }
    if (tag == "all_control")
    {
        // The adapter is created before its children are read, so an all_control with no readable
        // child still returns an empty adapter.
        AllBinaryControl* all = Devices().CreateAllBinaryControl();
        ForEachChild(element,
                     [&](const xercesc::DOMElement* child)
                     {
                         if (Control_ABC* control = ReadControl(child, "AllControl", std::string()))
                             all->Add(control->GetOn());
                     });
        return all;
    }
    return nullptr;
}

Control_ABC* CommandParser::ReadHardwareControl(const xercesc::DOMElement* element, bool binary,
                                                const char* context, const std::string& name)
{
    // Failures return the shared empty control of the requested kind rather than null, so callers
    // still get a control to bind.
    Control_ABC* const empty =
        binary ? static_cast<Control_ABC*>(&EmptyBinaryControl::Shared()) : &EmptyAnalogicControl::Shared();
    std::string deviceName;
    std::string controlName;
    if (!XML::GetAttribute(element, "device", deviceName))
    {
        SYS::Report(SYS::Error, 0, "Parse XML [%s] [%s] missing DeviceName tag", context, name.c_str());
        return empty;
    }
    if (!XML::GetAttribute(element, "name", controlName))
    {
        SYS::Report(SYS::Error, 0, "Parse XML [%s] [%s] missing ControlName tag", context, name.c_str());
        return empty;
    }
    // A negative number would wrap to a huge index: no such joypad either way.
    const int number = NumberAttribute(element, "device_num", 0);
    Device* device = Devices().GetDevice(static_cast<uint32_t>(number), deviceName);
    if (!device)
    {
        SYS::Report(SYS::Error, 0, "Parse XML [%s] [%s] unknown device [%s]", context, name.c_str(),
                    deviceName.c_str());
        return empty;
    }
    if (binary)
        return device->GetBinaryControl(controlName);
    return device->GetAnalogicControl(controlName);
}
} // namespace IPT

#pragma once

#include <map>
#include <memory>
#include <string>
#include <xercesc/util/XercesDefs.hpp>

XERCES_CPP_NAMESPACE_BEGIN
class DOMDocument;
class DOMElement;
XERCES_CPP_NAMESPACE_END

namespace XML
{
class NamedElementMap;
}

namespace IPT
{
class BinaryControl_ABC;
class Command;
class CommandCategory;
class CommandManager;
class Control_ABC;

// Reads a command file: defines its modifiers at once, keeps its command
// groups by name and builds categories of them on request. Short-lived: the
// categories and commands it makes outlive it.
class CommandParser
{
public:
    CommandParser();
    // Sets the manager, then parses the file.
    CommandParser(const std::string& fileName, CommandManager* manager);
    virtual ~CommandParser();
    CommandParser(const CommandParser&) = delete;
    CommandParser& operator=(const CommandParser&) = delete;

    // The file, inside the data or home folder, through the style sheet it
    // names; true when a document with a document element was read.
    bool Parse(const std::string& fileName);
    // The same reading of a document already loaded, which the parser takes over.
    bool ParseDocument(xercesc::DOMDocument* document);
    // Null means the device manager's default manager. The file's script, when
    // there is one, goes to the manager and runs in its Lua state.
    void SetCommandManager(CommandManager* manager);
    // A new category, owned by the caller, with the commands of every group
    // whose name list holds the name.
    CommandCategory* CreateCategory(const std::string& name);

    // Name and XPath expression of each parameter handed to the style sheet.
    std::map<std::string, std::string> styleSheetParameters;

private:
    using Event = BinaryControl_ABC* (Control_ABC::*)();

    CommandManager& TargetManager() const;
    void RunScript();
    void ReadModifiers(const xercesc::DOMElement* root);
    void ApplyDefaultModifiers(const xercesc::DOMElement* root);
    void ReadScript(const xercesc::DOMElement* root);
    void ReadGroup(const xercesc::DOMElement* group, CommandCategory& category);
    void ReadBinaryCommand(const xercesc::DOMElement* element, CommandCategory& category);
    void ReadAnalogicCommand(const xercesc::DOMElement* element, CommandCategory& category);
    void ReadAxisCommand(const xercesc::DOMElement* element, CommandCategory& category);
    template <class Bind>
    void ReadBindings(const xercesc::DOMElement* element, const std::string& modifiers, const std::string& name,
                      Bind bind);
    void ConnectLua(const xercesc::DOMElement* element, Command& command, CommandCategory& category);
    Control_ABC* ReadControl(const xercesc::DOMElement* element, const char* context, const std::string& name);
    Control_ABC* ReadHardwareControl(const xercesc::DOMElement* element, bool binary, const char* context,
                                     const std::string& name);

    std::unique_ptr<XML::NamedElementMap> groups_;
    std::map<std::string, Event> events_;
    CommandManager* manager_ = nullptr;
    std::string script_;
};
} // namespace IPT

/*
 * Loads animation keyword definitions from XML into named groups and evaluates their Lua
 * conditions. LoadKeywords reads an optional file under an external root, then the base file, and
 * merges both into the same definitions. Each anim element gets its word and either a condition
 * symbol or its text compiled as a Lua chunk, which CallKeywordFunction runs later. SplitKeywords
 * turns a name into keyword symbols.
 */
#include "simulation/animation/Keywords.h"

#include "core/SYS/File.h"
#include "core/SYS/Report.h"
#include "core/XML/Dom.h"
#include "core/XML/Interpret.h"
#include "platform/lua/LuaState.h"

#include <boost/regex.hpp>
#include <filesystem>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMException.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLString.hpp>

namespace LSD
{
namespace
{
std::string KeywordExceptionMessage(const XMLCh* message)
{
    // The transcoded copy belongs to the caller and is released here; a null transcode gives an
    // empty message.
    char* text = xercesc::XMLString::transcode(message);
    std::string result = text ? text : "";
    xercesc::XMLString::release(&text);
    return result;
}
} // namespace

void SplitKeywords(const std::string& name, KeywordSet& keywords)
{
    // Each keyword is a run of uppercase letters, then lowercase letters, then digits.
    // WalkFastLeft2 gives Walk, Fast and Left2. Leading lowercase letters are dropped, so
    // idleStand gives only Stand.
    static const boost::regex keyword("\\u+\\l*\\d*", boost::regex::perl);
    for (boost::sregex_iterator match(name.begin(), name.end(), keyword), end; match != end; ++match)
        keywords.insert(SYS::Symbol(match->str()));
}

void ReadKeywordGroup(KeywordDefinitions& definitions, const xercesc::DOMElement* element, const std::string& name,
                      LuaPlus::LuaState& lua)
{
    KeywordGroup& group = definitions.GetOrCreateGroup(name);
    for (const xercesc::DOMElement* anim = XML::FindChildElement(element, "anim"); anim;
         anim = XML::FindNextSiblingElement(anim, "anim"))
    {
        SYS::Symbol word;
        if (!XML::GetAttributeAsSymbol(anim, "word", word))
            continue;
        // Entries are keyed by word, so a repeated word, in the same or a later file, updates the
        // earlier entry instead of adding one.
        AnimKeyword& keyword = group[word];
        keyword.word = word;
        SYS::Symbol condition;
        // A condition attribute wins; the element's text is compiled only when that attribute is
        // absent.
        if (XML::GetAttributeAsSymbol(anim, "condition", condition))
            keyword.condition = condition;
        else
        {
            std::string body;
            XML::GetText(anim, body);
            CompileKeywordCondition(body, keyword, lua);
        }
    }
}

void ReadKeywordGroups(KeywordDefinitions& definitions, const xercesc::DOMElement* root, LuaPlus::LuaState& lua)
{
    // The root's own anim children fill the default group, and a group element without a name adds
    // to that group too.
    ReadKeywordGroup(definitions, root, "default", lua);
    for (const xercesc::DOMElement* group = XML::FindChildElement(root, "group"); group;
         group = XML::FindNextSiblingElement(group, "group"))
    {
        std::string name = "default";
        XML::GetAttribute(group, "name", name);
        ReadKeywordGroup(definitions, group, name, lua);
    }
}

const KeywordGroup* KeywordDefinitions::FindGroup(const std::string& name) const
{
    const auto found = groups_.find(name);
    return found == groups_.end() ? nullptr : &found->second;
}

void LoadKeywordFile(const std::string& path, KeywordDefinitions& definitions, LuaPlus::LuaState& lua)
{
    SYS::Report(SYS::Message, 0, "Loading keywords definitions: %s", path.c_str());
    xercesc::XercesDOMParser parser;
    // Xerces errors are reported and not passed on; whatever was read before the error stays in
    // definitions.
    try
    {
        const xercesc::DOMDocument* document = XML::LoadFile(parser, path);
        if (document)
            ReadKeywordGroups(definitions, document->getDocumentElement(), lua);
    }
    catch (const xercesc::DOMException& error)
    {
        SYS::Report(SYS::Error, 0, "Error loading keywords XML (%s)",
                    KeywordExceptionMessage(error.getMessage()).c_str());
    }
    catch (const xercesc::XMLException& error)
    {
        SYS::Report(SYS::Error, 0, "Error loading keywords XML (%s)",
                    KeywordExceptionMessage(error.getMessage()).c_str());
    }
}

void LoadKeywords(KeywordDefinitions& definitions, const std::string& path, const std::string& externalRoot,
                  LuaPlus::LuaState& lua)
{
    if (!externalRoot.empty())
    {
        // The external copy is read first and the base file second, so for a word in both files
        // the base file's anim is applied last.
        const std::string external = (std::filesystem::path(externalRoot) / path).generic_string();
        if (SYS::FileExists(external))
            LoadKeywordFile(external, definitions, lua);
    }
    if (SYS::FileExists(path))
        LoadKeywordFile(path, definitions, lua);
}

void CompileKeywordCondition(const std::string& text, AnimKeyword& keyword, LuaPlus::LuaState& lua)
{
    // Loading pushes either the compiled chunk or an error message, so exactly one slot is popped
    // either way. On failure, function keeps its earlier value.
    if (lua.LoadString(text.c_str()) == 0)
        keyword.function = LuaPlus::LuaObject(&lua, -1);
    lua_pop(lua.GetCState(), 1);
}

bool CallKeywordFunction(const AnimKeyword& keyword)
{
    if (!keyword.function.IsFunction())
        return false;
    LuaPlus::LuaState* lua = keyword.function.GetState();
    lua_State* state = lua->GetCState();
    keyword.function.Push(state);
    // The chunk runs with no arguments and one result. A failed call leaves its error message on
    // the stack, so both cases pop one slot. Only a result Lua treats as true, neither nil nor
    // false, makes the keyword active.
    const bool active = lua->ProtectedCall(0, 1) == 0 && lua_toboolean(state, -1) != 0;
    lua_pop(state, 1);
    return active;
}
} // namespace LSD

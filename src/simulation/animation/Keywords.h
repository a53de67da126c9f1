#pragma once

#include "core/SYS/Symbol.h"
#include "platform/lua/LuaObject.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <xercesc/util/XercesDefs.hpp>

XERCES_CPP_NAMESPACE_BEGIN
class DOMElement;
XERCES_CPP_NAMESPACE_END

namespace LSD
{
// An element's animation keywords, ordered by symbol index (interning order).
using KeywordSet = std::set<SYS::Symbol>;

// One keyword definition: its word joins an element's set when the named attribute is not 0
// or, without a condition, when its compiled Lua function answers true.
struct AnimKeyword
{
    SYS::Symbol word;
    SYS::Symbol condition;
    LuaPlus::LuaObject function;
};

// Adds the keywords of a name written in capitalised words: each match of "\u+\l*\d*" in turn
// (WalkFast2 gives Walk and Fast2, TVOn one keyword, walk none); other characters are skipped.
void SplitKeywords(const std::string& name, KeywordSet& keywords);

// Keyword definitions by word, visited in symbol order.
using KeywordGroup = std::map<SYS::Symbol, AnimKeyword>;

// Named keyword groups; "default" applies to every element, the others to the elements that
// asked for them.
class KeywordDefinitions
{
public:
    const KeywordGroup* FindGroup(const std::string& name) const;
    KeywordGroup& GetOrCreateGroup(const std::string& name) { return groups_[name]; }
    void Clear() { groups_.clear(); }

    // The definitions elements compute their keywords from: the engine's, or a test's.
    static const KeywordDefinitions* Current() { return current_; }
    static void SetCurrent(const KeywordDefinitions* definitions) { current_ = definitions; }

private:
    std::map<std::string, KeywordGroup> groups_;
    static inline const KeywordDefinitions* current_ = nullptr;
};

// Reads one keyword file into the definitions, merging over what they hold: the document
// element's "anim" children go to "default", each "group"'s to the group it names. Lua bodies
// compile once, here, in lua.
void LoadKeywordFile(const std::string& path, KeywordDefinitions& definitions, LuaPlus::LuaState& lua);
// ExternalRoot joined with path first when that file exists, then path itself when it exists.
void LoadKeywords(KeywordDefinitions& definitions, const std::string& path, const std::string& externalRoot,
                  LuaPlus::LuaState& lua);
// The "anim" children of the document element into "default", then those of each "group" into
// the group it names ("default" without a name).
void ReadKeywordGroups(KeywordDefinitions& definitions, const xercesc::DOMElement* root, LuaPlus::LuaState& lua);
// The "anim" children of element into the named group (made when missing); an "anim" without
// "word" is skipped; its "condition", else its text as a Lua body, merges over the keyword.
void ReadKeywordGroup(KeywordDefinitions& definitions, const xercesc::DOMElement* element, const std::string& name,
                      LuaPlus::LuaState& lua);
// The keyword's function becomes the compiled text; a text that does not compile changes nothing.
void CompileKeywordCondition(const std::string& text, AnimKeyword& keyword, LuaPlus::LuaState& lua);
// The truth of the keyword's function called in protected mode; false on an error or when it
// is no function.
bool CallKeywordFunction(const AnimKeyword& keyword);

// Whether the keyword holds for an element (anything with FindAttribute and GetLuaObject).
template <class Element> bool IsKeywordActive(const Element& element, const AnimKeyword& keyword)
{
    if (keyword.condition != SYS::Symbol())
    {
        const auto* attribute = element.FindAttribute(keyword.condition);
        return attribute && attribute->value != 0.0f;
    }
    return !element.GetLuaObject().IsNil() && CallKeywordFunction(keyword);
}

// Adds the words of the group's keywords that hold for the element; nothing for a group that
// does not exist.
template <class Element>
void EvaluateKeywordGroup(const KeywordDefinitions& definitions, const std::string& group, const Element& element,
                          KeywordSet& keywords)
{
    if (const KeywordGroup* keywordGroup = definitions.FindGroup(group))
        for (const auto& [word, keyword] : *keywordGroup)
            if (IsKeywordActive(element, keyword))
                keywords.insert(keyword.word);
}

// An element's set made afresh: the Lua global "elt" is the element's table (nil without one;
// it is left set), then "default" and the element's extra groups in ascending order.
template <class Element>
void CollectKeywords(const KeywordDefinitions& definitions, const Element& element,
                     const std::set<std::string>& extraGroups, KeywordSet& keywords, LuaPlus::LuaState& lua)
{
    keywords.clear();
    lua_State* state = lua.GetCState();
    if (element.GetLuaObject().IsNil())
        lua_pushnil(state);
    else
        element.GetLuaObject().Push(state);
    lua_setglobal(state, "elt");
    EvaluateKeywordGroup(definitions, "default", element, keywords);
    for (const std::string& group : extraGroups)
        EvaluateKeywordGroup(definitions, group, element, keywords);
}
} // namespace LSD

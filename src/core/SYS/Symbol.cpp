/*
 * Texts are interned into a deque that never moves its strings, with a hash map keyed by views of
 * those stored strings. Symbol and FindSymbol reach the table through Get.
 */
#include "core/SYS/Symbol.h"

#include <algorithm>

namespace SYS
{
SymbolManager::SymbolManager()
{
    // Interned first, the empty text gets index 0, the index of a default Symbol.
    Intern("");
}

uint32_t SymbolManager::Intern(std::string_view text)
{
    const std::size_t hash = std::hash<std::string_view>{}(text);
    const auto found = indexOfText_.find({text, hash});
    if (found != indexOfText_.end())
        return found->second;
    const uint32_t index = Count();
    // The key views the deque's copy, not the caller's text, which need not outlive the call.
    const std::string& stored = texts_.emplace_back(text);
    indexOfText_.emplace(HashedText{stored, hash}, index);
    return index;
}

SymbolManager& SymbolManager::Get()
{
    // Instance is called only when no manager exists, so repeated Get calls add no references.
    SymbolManager* manager = InstancePointer();
    return manager ? *manager : Instance();
}

Symbol FindSymbol(const std::vector<Symbol>& symbols, const std::string& text)
{
    const Symbol wanted(text);
    const bool listed = std::find(symbols.begin(), symbols.end(), wanted) != symbols.end();
    return listed ? wanted : Symbol();
}
} // namespace SYS

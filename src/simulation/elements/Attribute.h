#pragma once

#include "core/SYS/Symbol.h"

#include <functional>
#include <limits>
#include <unordered_map>

namespace LSD
{
// A named number of an element or a definition, kept inside its range.
struct Attribute
{
    // The value clamped into [minimum, maximum]; NaN fails both comparisons and is stored.
    void SetValue(float newValue);

    float value = 0.0f;
    float minimum = std::numeric_limits<float>::lowest();
    float maximum = std::numeric_limits<float>::max();
};

struct SymbolHash
{
    std::size_t operator()(SYS::Symbol symbol) const noexcept { return symbol.Index(); }
};

// Attributes by name; nothing depends on the iteration order.
using AttributeMap = std::unordered_map<SYS::Symbol, Attribute, SymbolHash>;

// The words of a name written in capitalised words: the successive matches of "\u+\l*"
// (TVSet is one word; digits and punctuation end a word and are skipped).
void ForEachNameWord(const std::string& name, const std::function<void(const std::string&)>& visit);
} // namespace LSD

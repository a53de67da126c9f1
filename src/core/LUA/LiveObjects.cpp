/*
 * Keeps a map from each published object's hidden address to the type tags it was added under. Add
 * records a tag once, Contains needs both the address and the tag, and Remove drops every tag of
 * the address together.
 */
#include "core/LUA/LiveObjects.h"

#include <algorithm>
#include <cstdint>
#include <gc/gc.h>
#include <unordered_map>
#include <vector>

namespace LUA::LiveObjects
{
namespace
{
// Addresses are kept hidden from the collector: being published must not keep
// an object alive.
using HiddenAddress = uintptr_t;

std::unordered_map<HiddenAddress, std::vector<TypeTag>>& Registry()
{
    // Allocated once and never freed, so it still answers while other statics are being destroyed.
    static auto* registry = new std::unordered_map<HiddenAddress, std::vector<TypeTag>>;
    return *registry;
}

HiddenAddress Hide(const void* object)
{
    return GC_HIDE_POINTER(const_cast<void*>(object));
}
} // namespace

void Add(const void* object, TypeTag type)
{
    std::vector<TypeTag>& types = Registry()[Hide(object)];
    // A repeated tag is skipped, so adding the same object and class twice leaves one entry.
    if (std::find(types.begin(), types.end(), type) == types.end())
        types.push_back(type);
}

bool Contains(const void* object, TypeTag type)
{
    const auto& registry = Registry();
    const auto found = registry.find(Hide(object));
    return found != registry.end() &&
           std::find(found->second.begin(), found->second.end(), type) != found->second.end();
}

void Remove(const void* object)
{
    Registry().erase(Hide(object));
}
} // namespace LUA::LiveObjects

/*
 * Keeps named modifiers and lists of them. A Modifier is on while any of its controls is on, and a
 * ModifierManager is a plain vector of modifier pointers searched by name or by identity. A lookup
 * by name that finds nothing falls back to one shared modifier that is never on, so callers always
 * get a usable pointer. Only DeleteModifiers frees anything, and it frees exactly what its list
 * holds.
 */
#include "input/Modifier.h"

#include "input/Control.h"

#include <algorithm>

namespace IPT
{
namespace
{
// The answer for an absent name: no controls, never on.
Modifier& EmptyModifier()
{
    // Built on first use and shared by every failed lookup; since it sits in no list,
    // DeleteModifiers never frees it.
    static Modifier empty("Empty");
    return empty;
}
} // namespace

bool Modifier::IsOn() const
{
    return std::any_of(controls_.begin(), controls_.end(), [](const BinaryControl_ABC* c) { return c->IsOn(); });
}

bool Modifier::HoldsControl(const Control_ABC* control) const
{
    return std::find(controls_.begin(), controls_.end(), control) != controls_.end();
}

bool ModifierManager::HasModifier(const std::string& name) const
{
    return std::any_of(modifiers_.begin(), modifiers_.end(), [&](const Modifier* m) { return m->GetName() == name; });
}

Modifier* ModifierManager::FindModifier(const std::string& name) const
{
    const auto found =
        std::find_if(modifiers_.begin(), modifiers_.end(), [&](const Modifier* m) { return m->GetName() == name; });
    // When two listed modifiers share a name, the first one listed wins.
    return found == modifiers_.end() ? &EmptyModifier() : *found;
}

void ModifierManager::AddModifier(Modifier* modifier)
{
    if (!Contains(modifier))
        modifiers_.push_back(modifier);
}

Modifier* ModifierManager::GetOrCreateModifier(const std::string& name)
{
    if (HasModifier(name))
        return FindModifier(name);
    // "ANY" is the one name that gets the always-on subclass.
    Modifier* modifier = name == "ANY" ? new ModifierAny : new Modifier(name);
    AddModifier(modifier);
    return modifier;
}

void ModifierManager::AddModifiers(const ModifierManager& table, const std::string& text)
{
    size_t start = 0;
    while (start < text.size())
    {
        // Example: "SHFT, CTRL" splits into "SHFT" and " CTRL", and the leading space stops the
        // second piece from matching. A trailing comma just ends the loop, because start then
        // equals the size.
        const size_t comma = text.find(',', start);
        const size_t end = comma == std::string::npos ? text.size() : comma;
        const std::string piece = text.substr(start, end - start);
        if (table.HasModifier(piece))
            AddModifier(table.FindModifier(piece));
        start = end + 1;
    }
}

bool ModifierManager::AllOn() const
{
    // An empty list counts as all on.
    return std::all_of(modifiers_.begin(), modifiers_.end(), [](const Modifier* m) { return m->IsOn(); });
}

bool ModifierManager::IsOtherModifierOn(const ModifierManager& required) const
{
    return std::any_of(modifiers_.begin(), modifiers_.end(),
                       [&](const Modifier* m) { return !required.Contains(m) && m->IsOn(); });
}

Modifier* ModifierManager::FindModifierOfControl(const Control_ABC* control) const
{
    const auto found = std::find_if(modifiers_.begin(), modifiers_.end(),
                                    [&](const Modifier* m) { return m->HoldsControl(control); });
    return found == modifiers_.end() ? nullptr : *found;
}

bool ModifierManager::Contains(const Modifier* modifier) const
{
    return std::find(modifiers_.begin(), modifiers_.end(), modifier) != modifiers_.end();
}

void ModifierManager::DeleteModifiers()
{
    for (Modifier*& modifier : modifiers_)
    {
        delete modifier;
        // Each entry is nulled before the clear, so no pointer to a freed modifier stays in the
        // vector, even briefly.
        modifier = nullptr;
    }
    modifiers_.clear();
}
} // namespace IPT

#pragma once

#include <string>
#include <vector>

namespace IPT
{
class BinaryControl_ABC;
class Control_ABC;

// A named group of controls, such as "SHFT" for the two shift keys: on while
// any of them is on.
class Modifier
{
public:
    explicit Modifier(const std::string& name) : name_(name) {}
    virtual ~Modifier() = default;
    Modifier(const Modifier&) = delete;
    Modifier& operator=(const Modifier&) = delete;

    virtual bool IsOn() const;

    const std::string& GetName() const { return name_; }
    void AddControl(BinaryControl_ABC* control) { controls_.push_back(control); }
    bool HoldsControl(const Control_ABC* control) const;

private:
    std::string name_;
    std::vector<BinaryControl_ABC*> controls_;
};

// "ANY": always on, so a binding that requires it ignores its category's modifiers.
class ModifierAny : public Modifier
{
public:
    ModifierAny() : Modifier("ANY") {}

    bool IsOn() const override { return true; }
};

// A list of modifiers, not owned: the device manager's table of all modifiers,
// a category's excluding modifiers and a binding's required ones. Names compare
// exactly.
class ModifierManager
{
public:
    ModifierManager() = default;
    virtual ~ModifierManager() = default;

    bool HasModifier(const std::string& name) const;
    // The never-on "Empty" modifier when the name is not listed.
    Modifier* FindModifier(const std::string& name) const;
    // Appends unless this very modifier is listed.
    void AddModifier(Modifier* modifier);
    Modifier* GetOrCreateModifier(const std::string& name);
    // Adds the modifiers of the table named in a ","-separated text; pieces are
    // not trimmed and unknown or empty ones are skipped.
    void AddModifiers(const ModifierManager& table, const std::string& text);
    bool AllOn() const;
    // Whether a listed modifier that required does not hold is on.
    bool IsOtherModifierOn(const ModifierManager& required) const;
    Modifier* FindModifierOfControl(const Control_ABC* control) const;
    bool Contains(const Modifier* modifier) const;

    const std::vector<Modifier*>& GetModifiers() const { return modifiers_; }
    // Deletes the listed modifiers: only the table that made them does this.
    void DeleteModifiers();

private:
    std::vector<Modifier*> modifiers_;
};
} // namespace IPT

#pragma once

#include "input/Control.h"
#include "input/Modifier.h"

namespace IPT
{
class CommandCategory;

// A binding of a command: one control with the modifiers it requires and the
// category whose declared modifiers exclude it.
class ControlModifiers_ABC
{
public:
    ControlModifiers_ABC() = default;
    virtual ~ControlModifiers_ABC() = default;
    ControlModifiers_ABC(const ControlModifiers_ABC&) = delete;
    ControlModifiers_ABC& operator=(const ControlModifiers_ABC&) = delete;

    virtual bool IsControlConsumed() const = 0;
    virtual void ConsumeControl() = 0;

    ModifierManager& GetRequiredModifiers() { return required_; }
    CommandCategory* GetCategory() const { return category_; }
    void SetCategory(CommandCategory* category) { category_ = category; }

protected:
    // Every required modifier is on and, unless "ANY" is required, no other
    // modifier of the category is.
    bool ModifiersAllow() const;
    // The value when it is not 0 and the modifiers allow it, else 0.
    float AllowedValue(float value) const { return value != 0.0f && ModifiersAllow() ? value : 0.0f; }

private:
    ModifierManager required_;
    CommandCategory* category_ = nullptr;
};

// A binding over one control, which it consumes.
template <class Control> class ControlBinding : public ControlModifiers_ABC
{
public:
    explicit ControlBinding(Control* control) : control_(control) {}

    bool IsControlConsumed() const override { return control_->IsConsumed(); }
    void ConsumeControl() override { control_->Consume(); }

    Control* GetControl() const { return control_; }

protected:
    Control* control_;
};

class BinaryControlModifiers : public ControlBinding<BinaryControl_ABC>
{
public:
    using ControlBinding::ControlBinding;

    bool IsSatisfied() const { return control_->IsOn() && ModifiersAllow(); }
};

class AnalogicControlModifiers : public ControlBinding<AnalogicControl_ABC>
{
public:
    using ControlBinding::ControlBinding;

    float GetValue() const { return AllowedValue(control_->GetValue()); }
};

class AnalogicControlWeight : public ControlBinding<AnalogicControl_ABC>
{
public:
    AnalogicControlWeight(AnalogicControl_ABC* control, float weight) : ControlBinding(control), weight_(weight) {}

    float GetValue() const { return AllowedValue(control_->GetValue() * weight_); }

private:
    float weight_;
};
} // namespace IPT

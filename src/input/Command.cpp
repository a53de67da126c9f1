/*
 * Implements the command kinds. Each command resets and evaluates itself at most once per game
 * clock value. A binary command's trigger, or a value command's value, goes through a signal to
 * its single connected Lua callback. Bindings belong to the BoundCommand that holds them: they are
 * appended with their modifiers and category, deleted with the command or when their category
 * releases it, and consumed together when a command answers with a trigger or a nonzero value.
 * Categories sit in a multimap keyed by name, so categories sharing a name are told apart by
 * address.
 */
#include "input/Command.h"

#include "core/SYS/Clock.h"
#include "input/CommandCategory.h"
#include "input/CommandManager.h"
#include "input/ControlModifiers.h"
#include "input/DeviceManager.h"
#include "platform/lua/LuaObject.h"

#include <algorithm>

namespace IPT
{
namespace
{
// A command runs at most one Lua callback: connecting replaces the earlier one.
template <class Signal, class Slot> void ReplaceSlot(Signal& signal, Slot slot)
{
    signal.disconnect_all_slots();
    signal.connect(slot);
}
} // namespace

template <class Base, class Binding> BoundCommand<Base, Binding>::~BoundCommand()
{
    // The command owns each binding, so deleting the command frees all of them.
    for (Binding* binding : bindings_)
        delete binding;
}

template <class Base, class Binding> void BoundCommand<Base, Binding>::Consume()
{
    // Every binding marks its control consumed before the command marks itself; IsTriggered and
    // GetValue skip bindings whose controls are consumed.
    for (Binding* binding : bindings_)
        binding->ConsumeControl();
    Base::Consume();
}

template <class Base, class Binding>
void BoundCommand<Base, Binding>::RemoveBindingsOf(const CommandCategory& category)
{
    // Other categories' bindings stay at the front in their order, which JoinControlNames keeps.
    // Example: [A(cat1), B(cat2), C(cat1)] without cat1 becomes [B, A, C] with kept at A; A and C
    // are deleted and erased, leaving [B].
    const auto kept = std::stable_partition(bindings_.begin(), bindings_.end(), [&](const Binding* binding)
                                            { return binding->GetCategory() != &category; });
    for (auto binding = kept; binding != bindings_.end(); ++binding)
        delete *binding;
    bindings_.erase(kept, bindings_.end());
}

template <class Base, class Binding>
void BoundCommand<Base, Binding>::Append(Binding* binding, const std::string& modifiers, CommandCategory* category)
{
    bindings_.push_back(binding);
    // Empty modifier text adds nothing, so any modifier the binding already requires stays, such
    // as the one BinaryCommand::AddControl adds first.
    if (!modifiers.empty())
        binding->GetRequiredModifiers().AddModifiers(DeviceManager::Get()->GetModifierTable(), modifiers);
    binding->SetCategory(category);
}

template <class Base, class Binding>
std::string BoundCommand<Base, Binding>::JoinControlNames(const char* separator) const
{
    std::string text;
    std::string name;
    for (size_t i = 0; i < bindings_.size(); ++i)
        text += (i ? separator : "") + bindings_[i]->GetControl()->GetName(name);
    return text;
}

// Explicit instantiations for the three binding kinds the derived commands use, since the
// template's members are defined only here.
template class BoundCommand<Command, BinaryControlModifiers>;
template class BoundCommand<ValueCommand, AnalogicControlModifiers>;
template class BoundCommand<ValueCommand, AnalogicControlWeight>;

void Command::Update()
{
    const uint32_t now = SYS::GameClock.GetCurrentTime();
    // A second update at the same clock value changes nothing, so consumption from the first stays
    // and callbacks fire at most once. The stamp is set before Evaluate so CanAnswer passes inside
    // it.
    if (stamp_ == now)
        return;
    Reset();
    stamp_ = now;
    Evaluate();
}

void Command::AddCategory(CommandCategory& category)
{
    // Adding the same category twice enters it once.
    if (!IsInCategory(category))
        categories_.emplace(category.GetName(), &category);
}

bool Command::IsInCategory(const CommandCategory& category) const
{
    const auto [first, last] = categories_.equal_range(category.GetName());
    return std::any_of(first, last, [&](const auto& entry) { return entry.second == &category; });
}

void Command::RemoveCategory(const CommandCategory& category)
{
    auto [entry, last] = categories_.equal_range(category.GetName());
    // Only the first entry with this address is erased, and the loop returns at once because erase
    // invalidates the iterator.
    for (; entry != last; ++entry)
        if (entry->second == &category)
        {
            categories_.erase(entry);
            return;
        }
}

bool Command::CanAnswer() const
{
    const DeviceManager* manager = DeviceManager::Get();
    // A missing device manager blocks nothing. A command polled before its Update at this clock
    // value answers false or 0.
    return !(manager && manager->IsInputBlocked()) && stamp_ == SYS::GameClock.GetCurrentTime();
}

std::string BinaryCommand::GetControlsText() const
{
    return JoinControlNames("");
}

void BinaryCommand::ConnectLuaFunction(CommandManager* manager, const LuaPlus::LuaObject& function)
{
    ReplaceSlot(triggered_, [this, manager, function] { manager->CallLuaFunction(*this, function, 0.0f); });
}

void BinaryCommand::ConnectLuaCode(CommandManager* manager, const std::string& code)
{
    ReplaceSlot(triggered_, [this, manager, code] { manager->RunLuaCode(*this, code, 0.0f); });
}

void BinaryCommand::Evaluate()
{
    // IsTriggered consumes on success, so the callback runs at most once per update.
    if (!triggered_.empty() && IsTriggered())
        triggered_();
}

void BinaryCommand::AddControl(BinaryControl_ABC* control, CommandCategory* category, const std::string& modifiers)
{
    auto* binding = new BinaryControlModifiers(control);
    // A command bound to a modifier's own key requires that modifier, so the
    // category's declaration of it does not exclude the command.
    if (Modifier* own = DeviceManager::Get()->GetModifierTable().FindModifierOfControl(control))
        binding->GetRequiredModifiers().AddModifier(own);
    Append(binding, modifiers, category);
}

bool BinaryCommand::IsTriggered()
{
    if (!CanAnswer())
        return false;
    // The search stops at the first satisfied binding, but Consume then marks the controls of all
    // bindings.
    const bool triggered = std::any_of(bindings_.begin(), bindings_.end(), [](const BinaryControlModifiers* binding)
                                       { return !binding->IsControlConsumed() && binding->IsSatisfied(); });
    if (triggered)
        Consume();
    return triggered;
}

BinaryCommand& BinaryCommand::Default()
{
    // Made on first call and shared by every caller.
    static BinaryCommand command("DefaultBinaryCommand");
    return command;
}

void ValueCommand::ConnectLuaFunction(CommandManager* manager, const LuaPlus::LuaObject& function)
{
    ReplaceSlot(value_, [this, manager, function](float value) { manager->CallLuaFunction(*this, function, value); });
}

void ValueCommand::ConnectLuaCode(CommandManager* manager, const std::string& code)
{
    ReplaceSlot(value_, [this, manager, code](float value) { manager->RunLuaCode(*this, code, value); });
}

void ValueCommand::Evaluate()
{
    // A connected callback gets the value at every update, 0 included.
    if (!value_.empty())
        value_(GetValue());
}

std::string AnalogicCommand::GetControlsText() const
{
    return JoinControlNames(", ");
}

float AnalogicCommand::GetValue()
{
    if (!CanAnswer())
        return 0.0f;
    // Negative values never win: the largest positive binding value, or 0.
    float result = 0.0f;
    // Example: values 0.4 and -0.9 give 0.4; -0.9 alone gives 0 and consumes nothing.
    for (const AnalogicControlModifiers* binding : bindings_)
        if (!binding->IsControlConsumed())
            result = std::max(result, binding->GetValue());
    if (result != 0.0f)
        Consume();
    return result;
}

void AnalogicCommand::AddControl(AnalogicControl_ABC* control, const std::string& modifiers,
                                 CommandCategory* category)
{
    Append(new AnalogicControlModifiers(control), modifiers, category);
}

float AxisCommand::GetValue()
{
    if (!CanAnswer())
        return 0.0f;
    float sum = 0.0f;
    for (const AnalogicControlWeight* binding : bindings_)
        if (!binding->IsControlConsumed())
            sum += binding->GetValue();
    // Clamped to [-maxSpeed, maxSpeed]: weighted values 0.8 and 0.5 with maxSpeed 1 sum to 1.3 and
    // give 1. A sum of zero consumes nothing.
    sum = std::min(std::max(sum, -maxSpeed_), maxSpeed_);
    if (sum != 0.0f)
        Consume();
    return sum;
}

void AxisCommand::AddWeightedControl(AnalogicControl_ABC* control, float weight, const std::string& modifiers,
                                     CommandCategory* category)
{
    Append(new AnalogicControlWeight(control, weight), modifiers, category);
}
} // namespace IPT

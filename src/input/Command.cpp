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
template <class Binding> void DeleteBindings(std::vector<Binding*>& bindings)
{
    for (Binding* binding : bindings)
        delete binding;
    bindings.clear();
}

template <class Binding> void ConsumeControls(const std::vector<Binding*>& bindings)
{
    for (Binding* binding : bindings)
        binding->ConsumeControl();
}

template <class Binding> void EraseBindingsOf(std::vector<Binding*>& bindings, const CommandCategory& category)
{
    const auto kept = std::stable_partition(bindings.begin(), bindings.end(), [&](const Binding* binding)
                                            { return binding->GetCategory() != &category; });
    for (auto binding = kept; binding != bindings.end(); ++binding)
        delete *binding;
    bindings.erase(kept, bindings.end());
}

// Appends the binding with the named modifiers of the device manager's table
// and the category that excludes it.
template <class Binding>
void Append(std::vector<Binding*>& bindings, Binding* binding, const std::string& modifiers,
            CommandCategory* category)
{
    bindings.push_back(binding);
    if (!modifiers.empty())
        binding->GetRequiredModifiers().AddModifiers(DeviceManager::Get()->GetModifierTable(), modifiers);
    binding->SetCategory(category);
}

template <class Binding> std::string JoinControlNames(const std::vector<Binding*>& bindings, const char* separator)
{
    std::string text;
    std::string name;
    for (size_t i = 0; i < bindings.size(); ++i)
        text += (i ? separator : "") + bindings[i]->GetControl()->GetName(name);
    return text;
}

// A command runs at most one Lua callback: connecting replaces the earlier one.
template <class Signal, class Slot> void ReplaceSlot(Signal& signal, Slot slot)
{
    signal.disconnect_all_slots();
    signal.connect(slot);
}
} // namespace

void Command::Update()
{
    const uint32_t now = SYS::GameClock.GetCurrentTime();
    if (stamp_ == now)
        return;
    Reset();
    stamp_ = now;
    Evaluate();
}

void Command::AddCategory(CommandCategory& category)
{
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
    return !(manager && manager->IsInputBlocked()) && stamp_ == SYS::GameClock.GetCurrentTime();
}

BinaryCommand::~BinaryCommand()
{
    DeleteBindings(bindings_);
}

std::string BinaryCommand::GetControlsText() const
{
    return JoinControlNames(bindings_, "");
}

void BinaryCommand::Consume()
{
    ConsumeControls(bindings_);
    Command::Consume();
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
    if (!triggered_.empty() && IsTriggered())
        triggered_();
}

void BinaryCommand::RemoveBindingsOf(const CommandCategory& category)
{
    EraseBindingsOf(bindings_, category);
}

void BinaryCommand::AddControl(BinaryControl_ABC* control, CommandCategory* category, const std::string& modifiers)
{
    auto* binding = new BinaryControlModifiers(control);
    // A command bound to a modifier's own key requires that modifier, so the
    // category's declaration of it does not exclude the command.
    if (Modifier* own = DeviceManager::Get()->GetModifierTable().FindModifierOfControl(control))
        binding->GetRequiredModifiers().AddModifier(own);
    Append(bindings_, binding, modifiers, category);
}

bool BinaryCommand::IsTriggered()
{
    if (!CanAnswer())
        return false;
    const bool triggered = std::any_of(bindings_.begin(), bindings_.end(), [](const BinaryControlModifiers* binding)
                                       { return !binding->IsControlConsumed() && binding->IsSatisfied(); });
    if (triggered)
        Consume();
    return triggered;
}

BinaryCommand& BinaryCommand::Default()
{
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
    if (!value_.empty())
        value_(GetValue());
}

AnalogicCommand::~AnalogicCommand()
{
    DeleteBindings(bindings_);
}

std::string AnalogicCommand::GetControlsText() const
{
    return JoinControlNames(bindings_, ", ");
}

void AnalogicCommand::Consume()
{
    ConsumeControls(bindings_);
    Command::Consume();
}

void AnalogicCommand::RemoveBindingsOf(const CommandCategory& category)
{
    EraseBindingsOf(bindings_, category);
}

float AnalogicCommand::GetValue()
{
    if (!CanAnswer())
        return 0.0f;
    // Negative values never win: the largest positive binding value, or 0.
    float result = 0.0f;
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
    Append(bindings_, new AnalogicControlModifiers(control), modifiers, category);
}

AxisCommand::~AxisCommand()
{
    DeleteBindings(bindings_);
}

void AxisCommand::Consume()
{
    ConsumeControls(bindings_);
    Command::Consume();
}

void AxisCommand::RemoveBindingsOf(const CommandCategory& category)
{
    EraseBindingsOf(bindings_, category);
}

float AxisCommand::GetValue()
{
    if (!CanAnswer())
        return 0.0f;
    float sum = 0.0f;
    for (const AnalogicControlWeight* binding : bindings_)
        if (!binding->IsControlConsumed())
            sum += binding->GetValue();
    sum = std::min(std::max(sum, -maxSpeed_), maxSpeed_);
    if (sum != 0.0f)
        Consume();
    return sum;
}

void AxisCommand::AddWeightedControl(AnalogicControl_ABC* control, float weight, const std::string& modifiers,
                                     CommandCategory* category)
{
    Append(bindings_, new AnalogicControlWeight(control, weight), modifiers, category);
}
} // namespace IPT

#pragma once

#include "input/ControlModifiers.h"

#include <boost/signals2/signal.hpp>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace LuaPlus
{
class LuaObject;
}

namespace IPT
{
class CommandCategory;
class CommandManager;

// A named input action that game code asks about instead of keys: polled, or
// firing its Lua callback when its category updates it. A command is evaluated
// at most once per game clock value.
class Command
{
public:
    explicit Command(const std::string& name) : name_(name) {}
    virtual ~Command() = default;
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;

    virtual const std::string& GetName() const { return name_; }
    // Display text of the bound controls.
    virtual std::string GetControlsText() const { return std::string(); }
    virtual void Consume() { consumed_ = true; }
    // Connecting replaces the command's earlier Lua callback.
    virtual void ConnectLuaFunction(CommandManager* manager, const LuaPlus::LuaObject& function) = 0;
    virtual void ConnectLuaCode(CommandManager* manager, const std::string& code) = 0;
    virtual void Reset() { consumed_ = false; }
    virtual void Evaluate() = 0;
    // Takes out the bindings made for a category that lets the command go.
    virtual void RemoveBindingsOf(const CommandCategory& category) = 0;

    // Resets and evaluates once per game clock value.
    void Update();
    void AddCategory(CommandCategory& category);
    bool IsInCategory(const CommandCategory& category) const;
    void RemoveCategory(const CommandCategory& category);
    bool HasCategories() const { return !categories_.empty(); }

protected:
    // False while input is blocked or when the command was not updated at the
    // current clock value.
    bool CanAnswer() const;

private:
    bool consumed_ = false;
    std::string name_;
    uint32_t stamp_ = 0;
    std::multimap<std::string, CommandCategory*> categories_;
};

// A command kind with its bindings: owned, consumed together, and taken out
// for a category that lets the command go.
template <class Base, class Binding> class BoundCommand : public Base
{
public:
    using Base::Base;
    ~BoundCommand() override;

    void Consume() override;
    void RemoveBindingsOf(const CommandCategory& category) override;

protected:
    // Appends the binding with the named modifiers of the device manager's
    // table and the category that excludes it.
    void Append(Binding* binding, const std::string& modifiers, CommandCategory* category);
    std::string JoinControlNames(const char* separator) const;

    std::vector<Binding*> bindings_;
};

class BinaryCommand : public BoundCommand<Command, BinaryControlModifiers>
{
public:
    explicit BinaryCommand(const std::string& name) : BoundCommand(name) {}

    std::string GetControlsText() const override;
    void ConnectLuaFunction(CommandManager* manager, const LuaPlus::LuaObject& function) override;
    void ConnectLuaCode(CommandManager* manager, const std::string& code) override;
    void Evaluate() override;

    void AddControl(BinaryControl_ABC* control, CommandCategory* category, const std::string& modifiers);
    // True once per use: a trigger consumes the controls of every binding.
    bool IsTriggered();

    // The command that stands for any command a command file lacks: never triggered.
    static BinaryCommand& Default();

private:
    boost::signals2::signal<void()> triggered_;
};

class ValueCommand : public Command
{
public:
    using Command::Command;

    void ConnectLuaFunction(CommandManager* manager, const LuaPlus::LuaObject& function) override;
    void ConnectLuaCode(CommandManager* manager, const std::string& code) override;
    // Emits the value at every update, 0 included, when a callback is connected.
    void Evaluate() override;

    virtual float GetValue() = 0;

private:
    boost::signals2::signal<void(float)> value_;
};

// The largest positive value among the bindings.
class AnalogicCommand : public BoundCommand<ValueCommand, AnalogicControlModifiers>
{
public:
    explicit AnalogicCommand(const std::string& name) : BoundCommand(name) {}

    std::string GetControlsText() const override;
    float GetValue() override;

    void AddControl(AnalogicControl_ABC* control, const std::string& modifiers, CommandCategory* category);
};

// The sum of the weighted bindings, clamped to the maximum speed.
class AxisCommand : public BoundCommand<ValueCommand, AnalogicControlWeight>
{
public:
    AxisCommand(const std::string& name, float maxSpeed) : BoundCommand(name), maxSpeed_(maxSpeed) {}

    float GetValue() override;

    void AddWeightedControl(AnalogicControl_ABC* control, float weight, const std::string& modifiers,
                            CommandCategory* category);
    float GetMaxSpeed() const { return maxSpeed_; }

private:
    float maxSpeed_;
};
} // namespace IPT

#pragma once

#include <map>
#include <string>

namespace LuaPlus
{
class LuaObject;
class LuaState;
} // namespace LuaPlus

namespace IPT
{
class AnalogicCommand;
class AxisCommand;
class BinaryCommand;
class Command;
class CommandCategory;

// Owns commands by name, makes them on demand, deletes those no category holds
// any more, and runs their Lua callbacks in its Lua state.
class CommandManager
{
public:
    CommandManager() = default;
    virtual ~CommandManager();
    CommandManager(const CommandManager&) = delete;
    CommandManager& operator=(const CommandManager&) = delete;

    // Reports "IPT Lua Error: " and the message.
    virtual void OnError(const std::string& message);

    // The command of that name, made when absent, with the category recorded in
    // it; the caller enters it in the category's map.
    BinaryCommand* CreateBinaryCommand(const std::string& name, CommandCategory* category);
    AnalogicCommand* CreateAnalogicCommand(const std::string& name, CommandCategory* category);
    // The maximum speed is used only when the command is made.
    AxisCommand* CreateAxisCommand(const std::string& name, float maxSpeed, CommandCategory* category);
    void DeleteOrphanCommands();

    // The global table "IPT" with the "Mouse" and "Keyboard" tables of the devices.
    void RegisterLuaTable();
    // Runs a command's code string; each Lua state compiles a text once and
    // keeps the chunk, or the error of compiling it, which is reported at every run.
    void RunLuaCode(const Command& command, const std::string& code, float value);
    // Calls the function with the globals "value" and "command" set, cleared afterwards.
    void CallLuaFunction(const Command& command, const LuaPlus::LuaObject& function, float value);

    const std::map<std::string, BinaryCommand*>& GetBinaryCommands() const { return binaryCommands_; }
    const std::map<std::string, AnalogicCommand*>& GetAnalogicCommands() const { return analogicCommands_; }
    const std::map<std::string, AxisCommand*>& GetAxisCommands() const { return axisCommands_; }

    // Not owned; without a state Lua callbacks do nothing.
    LuaPlus::LuaState* luaState = nullptr;
    // Lua source of the last command file read for this manager.
    std::string script;

private:
    // Pushes the function on the state's stack and calls it, reporting a failure.
    void CallPushedFunction(const Command& command, float value);

    std::map<std::string, BinaryCommand*> binaryCommands_;
    std::map<std::string, AnalogicCommand*> analogicCommands_;
    std::map<std::string, AxisCommand*> axisCommands_;
};
} // namespace IPT

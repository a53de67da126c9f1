#pragma once

#include "input/Modifier.h"

#include <lua.hpp>
#include <map>
#include <string>
#include <vector>

namespace LuaPlus
{
class LuaObject;
}

namespace IPT
{
class AnalogicCommand;
class AxisCommand;
class BinaryCommand;
class BinaryControl_ABC;
class Command;
class CommandManager;

// A named set of commands that one owner updates together once per frame,
// with the modifiers that exclude its bindings.
class CommandCategory
{
public:
    // Takes its commands from the device manager's default command manager.
    explicit CommandCategory(const std::string& name);
    // The same with the named modifiers declared.
    CommandCategory(const std::string& name, const std::string& modifiers);
    // Lets its commands go: their bindings made for this category go with it,
    // and commands no other category holds are deleted.
    virtual ~CommandCategory();
    CommandCategory(const CommandCategory&) = delete;
    CommandCategory& operator=(const CommandCategory&) = delete;

    // Updates the binary, then the analogic, then the axis commands, each in name order.
    void Update();
    void RemoveCommand(const std::string& name);
    // The binary command of exactly that name, else the shared default command, which never triggers.
    BinaryCommand* BinaryCommandOrDefault(const std::string& name) const;

    // Gets or makes the command in the manager and enters it in this category.
    BinaryCommand* AddBinaryCommand(const std::string& name);
    AnalogicCommand* AddAnalogicCommand(const std::string& name);
    AxisCommand* AddAxisCommand(const std::string& name, float maxSpeed);

    BinaryCommand* CreateKeyCodeCmdPressed(const std::string& name, int keyCode, const std::string& modifiers);
    BinaryCommand* CreateMouseLeftCmdOn(const std::string& name, const std::string& modifiers);
    BinaryCommand* CreateMouseLeftCmdPressed(const std::string& name);
    BinaryCommand* CreateMouseLeftCmdReleased(const std::string& name, const std::string& modifiers = std::string());

    // Publishes the category under the table's "__object" with its Lua methods.
    void RegisterLuaMethods(const LuaPlus::LuaObject& table);

    const std::string& GetName() const { return name_; }
    ModifierManager& GetModifiers() { return modifiers_; }
    const ModifierManager& GetModifiers() const { return modifiers_; }
    CommandManager* GetCommandManager() const { return manager_; }
    void SetCommandManager(CommandManager* manager) { manager_ = manager; }

    // Read by name by the owners of the category; not owned.
    std::map<std::string, BinaryCommand*> binaryCommands;
    std::map<std::string, AnalogicCommand*> analogicCommands;
    std::map<std::string, AxisCommand*> axisCommands;

private:
    enum class KeyEvent
    {
        Pressed,
        Released,
        On,
    };

    // Lua: (self, name, callback, keys).
    int CreateKeyCmdPressed(lua_State* state);
    int CreateKeyCmdReleased(lua_State* state);
    int CreateKeyCmdOn(lua_State* state);
    int CreateKeyCmd(lua_State* state, KeyEvent event);
    void BindKey(BinaryCommand& command, const std::string& keyText, KeyEvent event);
    BinaryCommand* AddBoundCommand(const std::string& name, BinaryControl_ABC* control, const std::string& modifiers);
    // Takes this category and its bindings out of the command.
    void Release(Command& command);
    void RemoveNow(const std::string& name);

    std::string name_;
    ModifierManager modifiers_;
    CommandManager* manager_;
    // A callback may remove commands of the category that is updating it: those
    // removals wait for the end of the walk.
    bool updating_ = false;
    std::vector<std::string> pendingRemovals_;
};
} // namespace IPT

/*
 * Implements command categories. A category gets named commands from the manager it holds and
 * enters them in three maps by kind. It binds keys or the left mouse button to binary commands
 * under its own name, so it can take those bindings back later. Letting a command go, on removal
 * or destruction, removes this category's bindings and membership from it and then asks the
 * manager to delete orphan commands. Update walks the maps with a flag set, so removals asked for
 * from callbacks during the walk are queued and applied afterwards.
 */
#include "input/CommandCategory.h"

#include "core/LUA/Binding.h"
#include "input/Command.h"
#include "input/CommandManager.h"
#include "input/ControlAdapters.h"
#include "input/DeviceManager.h"
#include "input/KeyboardDevice.h"
#include "input/MouseDevice.h"
#include "platform/lua/LuaObject.h"

namespace IPT
{
namespace
{
template <class C> void UpdateAll(const std::map<std::string, C*>& commands)
{
    for (const auto& entry : commands)
        entry.second->Update();
}
} // namespace

CommandCategory::CommandCategory(const std::string& name)
    : name_(name), manager_(&DeviceManager::Get()->GetDefaultCommandManager())
{
}

CommandCategory::CommandCategory(const std::string& name, const std::string& modifiers) : CommandCategory(name)
{
    // The delegating constructor has already set the manager before the modifiers are declared.
    modifiers_.AddModifiers(DeviceManager::Get()->GetModifierTable(), modifiers);
}

CommandCategory::~CommandCategory()
{
    LUA::LiveObjects::Remove(this);
    // Every command of every kind is released first, and then one orphan sweep covers all of them;
    // the maps are left as they are.
    for (const auto& entry : binaryCommands)
        Release(*entry.second);
    for (const auto& entry : analogicCommands)
        Release(*entry.second);
    for (const auto& entry : axisCommands)
        Release(*entry.second);
    manager_->DeleteOrphanCommands();
}

void CommandCategory::Update()
{
    updating_ = true;
    UpdateAll(binaryCommands);
    UpdateAll(analogicCommands);
    UpdateAll(axisCommands);
    updating_ = false;
    // Queued names are removed after all three walks, in request order. A name queued twice is
    // removed once, since RemoveNow ignores names it no longer finds.
    for (const std::string& name : pendingRemovals_)
        RemoveNow(name);
    pendingRemovals_.clear();
}

BinaryCommand* CommandCategory::BinaryCommandOrDefault(const std::string& name) const
{
    const auto found = binaryCommands.find(name);
    // Never null: an unknown name gives the shared default command.
    return found != binaryCommands.end() ? found->second : &BinaryCommand::Default();
}

void CommandCategory::RemoveCommand(const std::string& name)
{
    if (updating_)
        pendingRemovals_.push_back(name);
    else
        RemoveNow(name);
}

void CommandCategory::RemoveNow(const std::string& name)
{
    // A name may sit in more than one kind's map, and each entry found is released and erased.
    const auto remove = [&](auto& commands)
    {
        const auto found = commands.find(name);
        if (found == commands.end())
            return;
        Release(*found->second);
        commands.erase(found);
    };
    remove(binaryCommands);
    remove(analogicCommands);
    remove(axisCommands);
    // The sweep runs even when the name was found in no map.
    manager_->DeleteOrphanCommands();
}

void CommandCategory::Release(Command& command)
{
    command.RemoveBindingsOf(*this);
    command.RemoveCategory(*this);
}

BinaryCommand* CommandCategory::AddBinaryCommand(const std::string& name)
{
    // The manager's result replaces any entry of that name in this map.
    return binaryCommands[name] = manager_->CreateBinaryCommand(name, this);
}

AnalogicCommand* CommandCategory::AddAnalogicCommand(const std::string& name)
{
    return analogicCommands[name] = manager_->CreateAnalogicCommand(name, this);
}

AxisCommand* CommandCategory::AddAxisCommand(const std::string& name, float maxSpeed)
{
    return axisCommands[name] = manager_->CreateAxisCommand(name, maxSpeed, this);
}

BinaryCommand* CommandCategory::CreateKeyCodeCmdPressed(const std::string& name, int keyCode,
                                                        const std::string& modifiers)
{
    return AddBoundCommand(name, DeviceManager::Get()->GetKeyboard()->CreatePressed(keyCode), modifiers);
}

BinaryCommand* CommandCategory::CreateMouseLeftCmdOn(const std::string& name, const std::string& modifiers)
{
    // The mouse button's state control is bound directly, while the Pressed and Released variants
    // bind controls created for the call. The Pressed variant takes no modifiers.
    return AddBoundCommand(name, DeviceManager::Get()->GetMouse()->GetBinaryControlAt(MouseDevice::ButtonLeft),
                           modifiers);
}

BinaryCommand* CommandCategory::CreateMouseLeftCmdPressed(const std::string& name)
{
    return AddBoundCommand(name, DeviceManager::Get()->GetMouse()->CreatePressed(MouseDevice::ButtonLeft),
                           std::string());
}

BinaryCommand* CommandCategory::CreateMouseLeftCmdReleased(const std::string& name, const std::string& modifiers)
{
    return AddBoundCommand(name, DeviceManager::Get()->GetMouse()->CreateReleased(MouseDevice::ButtonLeft), modifiers);
}

BinaryCommand* CommandCategory::AddBoundCommand(const std::string& name, BinaryControl_ABC* control,
                                                const std::string& modifiers)
{
    BinaryCommand* command = AddBinaryCommand(name);
    // Bound under this category, so the binding leaves when the category lets the command go.
    command->AddControl(control, this, modifiers);
    return command;
}

void CommandCategory::RegisterLuaMethods(const LuaPlus::LuaObject& table)
{
    LUA::PublishObject(table, this);
    LUA::RegisterMethod<CommandCategory>(table, "GetName", &CommandCategory::GetName);
    LUA::RegisterMethod<CommandCategory>(table, "RemoveCommand", &CommandCategory::RemoveCommand);
    LUA::RegisterMethod<CommandCategory>(table, "CreateKeyCmdPressed", &CommandCategory::CreateKeyCmdPressed);
    LUA::RegisterMethod<CommandCategory>(table, "CreateKeyCmdReleased", &CommandCategory::CreateKeyCmdReleased);
    LUA::RegisterMethod<CommandCategory>(table, "CreateKeyCmdOn", &CommandCategory::CreateKeyCmdOn);
}

int CommandCategory::CreateKeyCmdPressed(lua_State* state)
{
    return CreateKeyCmd(state, KeyEvent::Pressed);
}

int CommandCategory::CreateKeyCmdReleased(lua_State* state)
{
    return CreateKeyCmd(state, KeyEvent::Released);
}

int CommandCategory::CreateKeyCmdOn(lua_State* state)
{
    return CreateKeyCmd(state, KeyEvent::On);
}

int CommandCategory::CreateKeyCmd(lua_State* state, KeyEvent event)
{
    // Arguments: 1 is the category, 2 the name, 3 the callback, and 4 the keys. Without a function
    // at 3, nothing is made. Every path returns no Lua results.
    const std::string name = LUA::GetCheckedArgument<std::string>(state, 2);
    LuaPlus::LuaState* lua = LuaPlus::LuaState::CastState(state);
    if (!lua || lua_type(state, 3) != LUA_TFUNCTION)
        return 0;
    BinaryCommand* command = AddBinaryCommand(name);
    command->ConnectLuaFunction(manager_, LuaPlus::LuaObject(lua, 3));
    // Keys are either one string or a table whose string values are each bound, with other values
    // skipped. With neither, the command keeps its callback and has no bindings.
    if (lua_type(state, 4) == LUA_TSTRING)
        BindKey(*command, lua_tostring(state, 4), event);
    else if (lua_type(state, 4) == LUA_TTABLE)
        for (LuaPlus::LuaTableIterator key(LuaPlus::LuaObject(lua, 4)); key.IsValid(); key.Next())
            if (key.GetValue().IsString())
                BindKey(*command, key.GetValue().GetString(), event);
    return 0;
}

void CommandCategory::BindKey(BinaryCommand& command, const std::string& keyText, KeyEvent event)
{
    // "MODIFIERS+KEY": the text before the first "+" names the modifiers.
    const size_t plus = keyText.find('+');
    // Example: "CTRL+A" gives modifiers "CTRL" and key "A", while "A" gives no modifiers. Only the
    // first "+" splits the text.
    const std::string modifiers = plus == std::string::npos ? std::string() : keyText.substr(0, plus);
    const std::string keyName = plus == std::string::npos ? keyText : keyText.substr(plus + 1);
    DeviceManager* devices = DeviceManager::Get();
    BinaryControl_ABC* key = devices->GetKeyboard()->GetBinaryControl(keyName);
    // An unknown key name yields the shared empty control, and nothing is bound.
    if (key == &EmptyBinaryControl::Shared())
        return;
    BinaryControl_ABC* bound = key;
    // On binds the key's state itself; Pressed and Released wrap it in adapters from the device
    // manager.
    if (event == KeyEvent::Pressed)
        bound = devices->CreatePressedAdapter(key);
    else if (event == KeyEvent::Released)
        bound = devices->CreateReleasedAdapter(key);
    command.AddControl(bound, this, modifiers);
}
} // namespace IPT

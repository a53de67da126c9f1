/*
 * Bridges widget signals and Lua. LuaSlot::Run calls a connected Lua function with a fresh table
 * for the widget followed by its numbers, and reports errors instead of throwing. LuaConnection
 * wraps a signals2 connection for Lua use. NewLuaObject publishes a new instance into a table that
 * shares the per-type method table, and the destructor takes the instance out of the live-object
 * list.
 */
#include "gui/GUI/LuaSlots.h"

#include "core/LUA/Binding.h"
#include "core/SYS/Report.h"
#include "gui/GUI/LuaMethodTable.h"
#include "gui/GUI/Widget.h"
#include "platform/lua/LuaAutoBlock.h"

namespace GUI
{
void LuaSlot::Run(std::initializer_list<double> numbers) const
{
    LuaPlus::LuaState* state = function_.GetState();
    lua_State* lua = state->GetCState();
    // The auto block resets the stack on return, which discards the call's result or its error
    // message.
    const LuaPlus::LuaAutoBlock restoreStack(lua);
    function_.Push(lua);
    Widget::NewLuaObject(widget_, state).Push(lua);
    for (double number : numbers)
        lua_pushnumber(lua, number);
    // The argument count is the widget table plus each number; one result is requested and then
    // dropped.
    if (state->ProtectedCall(1 + static_cast<int>(numbers.size()), 1) != 0)
        SYS::Report(SYS::Error, 0, "Lua slot of %s: %s", signal_.GetString().c_str(), LuaPlus::ErrorText(lua).c_str());
}

LuaConnection::LuaConnection(const boost::signals2::connection& connection) : connection_(connection) {}

LuaConnection::~LuaConnection()
{
    LUA::LiveObjects::Remove(this);
}

LuaPlus::LuaObject LuaConnection::NewLuaObject(const boost::signals2::connection& connection, LuaPlus::LuaState* state)
{
    LuaPlus::LuaObject table;
    table.AssignNewTable(state);
    LUA::PublishObject(table, new LuaConnection(connection));
    SetClassMethods(table, typeid(LuaConnection),
                    [](const LuaPlus::LuaObject& methods)
                    {
                        LUA::RegisterMethod<LuaConnection>(methods, "disconnect", &LuaConnection::Disconnect);
                        LUA::RegisterMethod<LuaConnection>(methods, "connected", &LuaConnection::Connected);
                        LUA::RegisterMethod<LuaConnection>(methods, "block", &LuaConnection::Block);
                        LUA::RegisterMethod<LuaConnection>(methods, "unblock", &LuaConnection::Unblock);
                        LUA::RegisterMethod<LuaConnection>(methods, "blocked", &LuaConnection::Blocked);
                    });
    return table;
}

void LuaConnection::Block(bool blocked)
{
    // Unblocking before any block exists does nothing; an existing block is kept for reuse.
    if (!blocked)
    {
        if (block_)
            block_->unblock();
        return;
    }
    // The block object is created on the first request and blocks on construction; later requests
    // re-block the same object.
    if (block_)
        block_->block();
    else
        block_.emplace(connection_);
}
} // namespace GUI

#pragma once

struct lua_State;

namespace LuaPlus
{
class LuaObject;
}

namespace GUI
{
class Widget;

// The live widget under a table's "__widget"; null for anything else, and for the
// table of a widget that is gone.
Widget* GetWidgetFromLua(const LuaPlus::LuaObject& value);
Widget* GetWidgetFromLua(lua_State* state, int index);
// Pushes an iterator over the widget's children, looked up anew at each call; their tables
// take the root table at rootTableIndex (0: each child's own root).
int PushChildIterator(lua_State* state, Widget* widget, int rootTableIndex);
} // namespace GUI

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
} // namespace GUI

#pragma once

#include <functional>
#include <typeinfo>

namespace LuaPlus
{
class LuaObject;
}

namespace GUI
{
// Gives the table the methods of its native class: one method table a class and a
// Lua state, filled when the class's first table is made there, reached through the
// table's metatable. Handing an object to Lua then makes one small table.
void SetClassMethods(const LuaPlus::LuaObject& table, const std::type_info& type,
                     const std::function<void(const LuaPlus::LuaObject& methods)>& fill);
} // namespace GUI

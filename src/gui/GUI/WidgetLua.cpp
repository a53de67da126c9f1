/*
 * Exposes widgets to Lua as tables that carry the widget's address as light userdata under
 * "__widget" and "__object", a "Root" table, and the class methods attached by SetClassMethods. A
 * registered method receives the calling table at index 1 and its own arguments from index 2 on,
 * and pushes its results. Addresses read back from Lua go through LUA::LiveObjects first, so a
 * table whose widget is gone yields null. Signal connections wrap a Lua function in a slot object
 * and hand a connection table back to Lua. Child iteration is a C closure whose state lives in
 * three upvalues.
 */
#include "gui/GUI/WidgetLua.h"

#include "core/LUA/Binding.h"
#include "core/SYS/Report.h"
#include "display/Color.h"
#include "gui/GUI/AbstractButton.h"
#include "gui/GUI/Container.h"
#include "gui/GUI/LuaMethodTable.h"
#include "gui/GUI/LuaSlots.h"
#include "gui/GUI/ParsedXML.h"
#include "gui/GUI/Root.h"
#include "gui/GUI/Vocabulary.h"
#include "platform/lua/LuaAutoBlock.h"

namespace GUI
{
namespace
{
// The key under which CreateLuaObject stores the widget's address; GetWidgetFromLua and
// IterateChildren read the address back from it.
constexpr const char* kWidgetKey = "__widget";

// Returns the address as a widget only while LiveObjects records it with the Widget type tag, and
// null otherwise.
Widget* LiveWidget(void* address)
{
    return LUA::LiveObjects::Contains(address, LUA::TypeTagOf<Widget>()) ? static_cast<Widget*>(address) : nullptr;
}

LuaPlus::LuaState* StateOf(lua_State* state)
{
    return LuaPlus::LuaState::CastState(state);
}

// Pushes the widget's new table, or nil without a widget.
int PushWidget(lua_State* state, Widget* widget)
{
    // The table comes from NewLuaObject, so its root is the widget's Root table when it has one.
    // One result is pushed in either case.
    if (widget)
        Widget::NewLuaObject(widget, StateOf(state)).Push(state);
    else
        lua_pushnil(state);
    return 1;
}

// Five results: the color's text, then red from bits 16-23, green from bits 8-15, blue from bits
// 0-7, and alpha from the top byte. For example, 0x80FF2010 gives 255, 32, 16, 128.
int PushColor(lua_State* state, uint32_t color)
{
    lua_pushstring(state, DPY::ColorToString(color).c_str());
    lua_pushnumber(state, (color >> 16) & 255u);
    lua_pushnumber(state, (color >> 8) & 255u);
    lua_pushnumber(state, color & 255u);
    lua_pushnumber(state, color >> 24);
    return 5;
}

// The "Root" of the method's own table.
LuaPlus::LuaObject RootTableOf(lua_State* state)
{
    // Uses a raw get on the calling table, so metamethods are bypassed. The object is made from
    // the stack slot before the pop, which leaves the stack as it was.
    lua_pushliteral(state, "Root");
    lua_rawget(state, 1);
    const LuaPlus::LuaObject root(StateOf(state), -1);
    lua_pop(state, 1);
    return root;
}

// The function argument at index bound to a connection of the widget, as a table; nil
// when the argument is no function.
template <class Slot, class Connect>
int ConnectLua(Widget& self, lua_State* state, int index, SYS::Symbol signal, Connect connect)
{
    // A non-function argument makes no connection and returns nil.
    if (lua_type(state, index) != LUA_TFUNCTION)
    {
        lua_pushnil(state);
        return 1;
    }
    const LuaPlus::LuaObject function(StateOf(state), index);
    // The slot holds the widget, the Lua function and the signal symbol; the connect callback
    // decides which of the widget's signals takes it.
    const boost::signals2::connection connection = connect(Slot(&self, function, signal));
    // The connection goes back to Lua wrapped in a LuaConnection table.
    LuaConnection::NewLuaObject(connection, StateOf(state)).Push(state);
    return 1;
}

int Connect(Widget& self, lua_State* state)
{
    // The signal name is argument 2 and the function is argument 3.
    const SYS::Symbol name(LUA::GetCheckedArgument<std::string>(state, 2));
    return ConnectLua<CallLuaSlot>(self, state, 3, name,
                                   [&](const CallLuaSlot& slot) { return self.ConnectSignal(name, slot); });
}

int ConnectXY(Widget& self, lua_State* state)
{
    const SYS::Symbol name(LUA::GetCheckedArgument<std::string>(state, 2));
    return ConnectLua<CallLuaXYSlot>(self, state, 3, name,
                                     [&](const CallLuaXYSlot& slot) { return self.ConnectXYSignal(name, slot); });
}

int ConnectOnAnimate(Widget& self, lua_State* state)
{
    // This method takes no name argument: the function is argument 2, and the slot is tagged with
    // the animate signal's vocabulary name.
    return ConnectLua<CallLuaTimeSlot>(self, state, 2, SYS::Symbol(Vocabulary[kAnimateSignal]),
                                       [&](const CallLuaTimeSlot& slot) { return self.ConnectAnimateSignal(slot); });
}

int Find(Widget& self, lua_State* state)
{
    // Returns nil when FindWidgetByName finds nothing, because PushWidget turns null into nil.
    const std::string pattern = luaL_checkstring(state, 2);
    return PushWidget(state, FindWidgetByName(&self, pattern));
}

// Calls the function argument with the table of each button of the subtree, the widget first; a
// failing call is reported and the walk goes on.
int ButtonIterator(Widget& self, lua_State* state)
{
    // Without a function argument this does nothing and returns no results.
    if (lua_type(state, 2) != LUA_TFUNCTION)
        return 0;
    // Each button's table shares the caller's Root table instead of getting a new one.
    const LuaPlus::LuaObject root = RootTableOf(state);
    ForEachWidget(
        [&](Widget* widget)
        {
            // Widgets that are not AbstractButton are skipped.
            if (!dynamic_cast<AbstractButton*>(widget))
                return;
            // The function is copied onto the stack for each button because lua_pcall consumes the
            // function it calls.
            lua_pushvalue(state, 2);
            Widget::CreateLuaObject(widget, root).Push(state);
            // A failed call leaves its error message on the stack. The message is reported and
            // popped so the stack stays balanced for the next button.
            if (lua_pcall(state, 1, 0, 0) != 0)
            {
                SYS::Report(SYS::Error, 0, "ButtonIterator: %s", LuaPlus::ErrorText(state).c_str());
                lua_pop(state, 1);
            }
        },
        &self);
    return 0;
}

int LoadFromXML(Widget& self, lua_State* state)
{
    // A widget with no Document returns nil.
    if (!self.Document)
    {
        lua_pushnil(state);
        return 1;
    }
    const std::string name = luaL_checkstring(state, 2);
    // The Lua state is passed to LoadWidget; a null result returns nil.
    Widget* widget = self.Document->LoadWidget(name, StateOf(state));
    if (!widget)
    {
        lua_pushnil(state);
        return 1;
    }
    // The new widget's table shares the caller's Root table. The loaded signal is raised on the
    // widget after its table is pushed.
    Widget::CreateLuaObject(widget, RootTableOf(state)).Push(state);
    widget->Call(Vocabulary[kLoadedSignal]);
    return 1;
}

// The iterator's upvalues: the next index, the widget, and the root table its children's
// tables take (nil: each child's own root).
int NextChild(lua_State* state)
{
    // The widget is re-checked on every step, so a destroyed widget ends the loop with nil instead
    // of being read. Children are fetched anew on each call, so changes made between steps are
    // seen.
    Widget* widget = LiveWidget(lua_touserdata(state, lua_upvalueindex(2)));
    std::vector<Widget*>* children = widget ? widget->GetChildren() : nullptr;
    const auto index = static_cast<size_t>(lua_tonumber(state, lua_upvalueindex(1)));
    if (!children || index >= children->size())
    {
        lua_pushnil(state);
        return 1;
    }
    // The next index is stored back into upvalue 1 before the child is pushed. For example, the
    // first call reads 0, stores 1 and returns child 0.
    lua_pushnumber(state, static_cast<double>(index + 1));
    lua_replace(state, lua_upvalueindex(1));
    Widget* child = (*children)[index];
    // A nil root upvalue gives each child its own root through PushWidget and NewLuaObject.
    if (!lua_istable(state, lua_upvalueindex(3)))
        return PushWidget(state, child);
    // Otherwise every child's table takes the stored root table.
    Widget::CreateLuaObject(child, LuaPlus::LuaObject(StateOf(state), lua_upvalueindex(3))).Push(state);
    return 1;
}

int IterateChildren(Widget& self, lua_State* state)
{
    // The iterator is pushed only when the calling table carries this widget under "__widget";
    // otherwise the result is nil. Passing index 0 gives the children their own roots.
    lua_getfield(state, 1, kWidgetKey);
    const bool own = lua_touserdata(state, -1) == &self;
    lua_pop(state, 1);
    if (!own)
    {
        lua_pushnil(state);
        return 1;
    }
    return PushChildIterator(state, &self, 0);
}

int GetFocusedChild(Widget& self, lua_State* state)
{
    // With no focused child, the calling table itself is returned.
    if (Widget* focused = self.FindFocusedChild())
        return PushWidget(state, focused);
    lua_pushvalue(state, 1);
    return 1;
}

void SwitchEnabled(Widget& self)
{
    // The flag is flipped directly rather than through SetEnabled; RefreshColors then updates the
    // shown color to the new state.
    self.Enabled = !self.Enabled;
    self.RefreshColors();
}
} // namespace

Widget* GetWidgetFromLua(const LuaPlus::LuaObject& value)
{
    if (!value.IsTable())
        return nullptr;
    const LuaPlus::LuaObject widget = value.GetByName(kWidgetKey);
    // Anything other than light userdata under "__widget" yields null, as does a dead address.
    return widget.IsLightUserData() ? LiveWidget(widget.GetUserData()) : nullptr;
}

Widget* GetWidgetFromLua(lua_State* state, int index)
{
    if (lua_type(state, index) != LUA_TTABLE)
        return nullptr;
    // Restores the stack top on return, so the field pushed below does not stay on the stack.
    const LuaPlus::LuaAutoBlock restoreStack(state);
    lua_getfield(state, index, kWidgetKey);
    return lua_type(state, -1) == LUA_TLIGHTUSERDATA ? LiveWidget(lua_touserdata(state, -1)) : nullptr;
}

int PushChildIterator(lua_State* state, Widget* widget, int rootTableIndex)
{
    // A negative index is made absolute before the pushes below shift the stack. For example, with
    // 4 values on the stack, -1 becomes 4.
    if (rootTableIndex < 0)
        rootTableIndex = lua_gettop(state) + rootTableIndex + 1;
    // The upvalues are pushed in the order NextChild reads them: 1 is the next index starting at
    // 0, 2 is the widget's address, 3 is the root table or nil.
    lua_pushnumber(state, 0);
    lua_pushlightuserdata(state, widget);
    if (rootTableIndex > 0)
        lua_pushvalue(state, rootTableIndex);
    else
        lua_pushnil(state);
    lua_pushcclosure(state, &NextChild, 3);
    return 1;
}

LuaPlus::LuaObject Widget::CreateLuaObject(Widget* widget, const LuaPlus::LuaObject& rootTable)
{
    LuaPlus::LuaObject table;
    // Space is preallocated for the three named fields set below.
    table.AssignNewTable(rootTable.GetState(), 0, 3);
    table.SetObject("Root", rootTable);
    table.SetLightUserData("__object", widget);
    table.SetLightUserData(kWidgetKey, widget);
    // The widget must not be null, because it is dereferenced for its dynamic type. The methods
    // are keyed by that type, and the callback adds the common methods and then the widget's own.
    SetClassMethods(table, typeid(*widget),
                    [widget](const LuaPlus::LuaObject& methods)
                    {
                        RegisterCommonLuaMethods(methods);
                        widget->RegisterLuaMethods(methods);
                    });
    return table;
}

LuaPlus::LuaObject Widget::NewLuaObject(Widget* widget, LuaPlus::LuaState* state)
{
    // A widget with a Root uses the Root's table; otherwise a fresh empty table serves as the
    // root.
    if (Root* root = widget->GetRoot())
        return CreateLuaObject(widget, root->CreateLuaObject(state));
    LuaPlus::LuaObject rootTable;
    rootTable.AssignNewTable(state);
    return CreateLuaObject(widget, rootTable);
}

// RegisterMethod binds Widget member functions. RegisterObjectFunction binds functions whose first
// parameter is the widget; those taking lua_State* push their own results and return the count.
void Widget::RegisterCommonLuaMethods(const LuaPlus::LuaObject& table)
{
    using LUA::RegisterMethod;
    using LUA::RegisterObjectFunction;
    // Toggles from the current Visible flag through SetVisibility.
    RegisterObjectFunction<Widget>(table, "SwitchVisibility", [](Widget& self) { self.SetVisibility(!self.Visible); });
    RegisterObjectFunction<Widget>(table, "Show", [](Widget& self) { self.SetVisibility(true); });
    RegisterObjectFunction<Widget>(table, "Hide", [](Widget& self) { self.SetVisibility(false); });
    RegisterMethod<Widget>(table, "IsVisible", &Widget::IsVisible);
    RegisterMethod<Widget>(table, "SetVisibility", &Widget::SetVisibility);
    RegisterMethod<Widget>(table, "IsCollapsed", &Widget::IsCollapsed);
    RegisterMethod<Widget>(table, "SetCollapsed", &Widget::SetCollapsed);
    RegisterMethod<Widget>(table, "SwitchCollapsed", &Widget::SwitchCollapsed);
    // Unlike Enable and Disable, which go through SetEnabled, this flips the flag directly and
    // refreshes the colors.
    RegisterObjectFunction<Widget>(table, "SwitchEnabled", &SwitchEnabled);
    RegisterObjectFunction<Widget>(table, "Enable", [](Widget& self) { self.SetEnabled(true); });
    RegisterObjectFunction<Widget>(table, "Disable", [](Widget& self) { self.SetEnabled(false); });
    RegisterMethod<Widget>(table, "IsEnabled", &Widget::IsEnabled);
    RegisterMethod<Widget>(table, "SetEnabled", &Widget::SetEnabled);
    // Color text from Lua is parsed with DPY::StringToColor; the getters below return PushColor's
    // five values.
    RegisterObjectFunction<Widget>(table, "SetEnabledColor",
                                   [](Widget& self, std::string text)
                                   { self.SetEnabledColorValue(DPY::StringToColor(text)); });
    RegisterObjectFunction<Widget>(table, "SetDisabledColor",
                                   [](Widget& self, std::string text)
                                   { self.SetDisabledColorValue(DPY::StringToColor(text)); });
    RegisterObjectFunction<Widget>(table, "GetEnabledColor",
                                   [](Widget& self, lua_State* state) { return PushColor(state, self.EnabledColor); });
    RegisterObjectFunction<Widget>(table, "GetDisabledColor",
                                   [](Widget& self, lua_State* state) { return PushColor(state, self.DisabledColor); });
    RegisterMethod<Widget>(table, "SetName", &Widget::SetName);
    RegisterObjectFunction<Widget>(table, "Name", [](Widget& self) { return self.Name; });
    RegisterObjectFunction<Widget>(table, "IsFocused", [](Widget& self) { return self.Focused; });
    RegisterMethod<Widget>(table, "SetFocused", &Widget::SetFocus);
    RegisterMethod<Widget>(table, "IsAnimated", &Widget::IsAnimated);
    RegisterMethod<Widget>(table, "SetAnimated", &Widget::SetAnimated);
    RegisterMethod<Widget>(table, "Animate", &Widget::Animate);
    RegisterObjectFunction<Widget>(table, "Freeze", [](Widget& self) { self.SetFrozen(true); });
    RegisterObjectFunction<Widget>(table, "Unfreeze", [](Widget& self) { self.SetFrozen(false); });
    RegisterMethod<Widget>(table, "SetPosition", &Widget::SetPosition);
    RegisterMethod<Widget>(table, "Translate", &Widget::Translate);
    RegisterMethod<Widget>(table, "SetSize", &Widget::SetSize);
    RegisterMethod<Widget>(table, "ChangeSize", &Widget::ChangeSize);
    RegisterMethod<Widget>(table, "GlobalPositionX", &Widget::GlobalPositionX);
    RegisterMethod<Widget>(table, "GlobalPositionY", &Widget::GlobalPositionY);
    RegisterMethod<Widget>(table, "IsInsideLocal", &Widget::IsInsideLocal);
    RegisterMethod<Widget>(table, "IsInsideGlobal", &Widget::IsInsideGlobal);
    // Width and Height come from GetRect, while Position below reads the Rect member directly.
    RegisterObjectFunction<Widget>(table, "Width", [](Widget& self) { return self.GetRect().width; });
    RegisterObjectFunction<Widget>(table, "Height", [](Widget& self) { return self.GetRect().height; });
    // A widget without a parent gives an empty string.
    RegisterObjectFunction<Widget>(table, "ParentName",
                                   [](Widget& self) { return self.Parent ? self.Parent->Name : std::string(); });
    RegisterMethod<Widget>(table, "RemoveFromParent", &Widget::RemoveFromParent);
    RegisterMethod<Widget>(table, "BringToTop", &Widget::BringToTop);
    RegisterObjectFunction<Widget>(table, "Find", &Find);
    RegisterObjectFunction<Widget>(table, "ButtonIterator", &ButtonIterator);
    RegisterMethod<Widget>(table, "SetTooltip", &Widget::SetTooltip);
    RegisterObjectFunction<Widget>(table, "Tooltip", [](Widget& self) { return self.Tooltip; });
    RegisterMethod<Widget>(table, "Click", &Widget::Click);
    RegisterMethod<Widget>(table, "RecomputeLayout", &Widget::RecomputeLayout);
    RegisterObjectFunction<Widget>(table, "Connect", &Connect);
    RegisterObjectFunction<Widget>(table, "ConnectXY", &ConnectXY);
    RegisterObjectFunction<Widget>(table, "ConnectOnAnimate", &ConnectOnAnimate);
    // Raise the named signal, or the named XY signal with the two integers, on the widget.
    RegisterObjectFunction<Widget>(table, "Call", [](Widget& self, std::string name) { self.Call(name); });
    RegisterObjectFunction<Widget>(table, "CallXY",
                                   [](Widget& self, std::string name, int x, int y) { self.CallXY(name, x, y); });
    RegisterObjectFunction<Widget>(table, "LoadFromXML", &LoadFromXML);
    RegisterObjectFunction<Widget>(table, "Position",
                                   [](Widget& self, lua_State* state)
                                   {
                                       lua_pushnumber(state, self.Rect.x);
                                       lua_pushnumber(state, self.Rect.y);
                                       return 2;
                                   });
    RegisterObjectFunction<Widget>(table, "GetParent",
                                   [](Widget& self, lua_State* state) { return PushWidget(state, self.Parent); });
    // Returns an iterator for a generic for loop, or nil when it is called on a table that is not
    // this widget's.
    RegisterObjectFunction<Widget>(table, "GetChildren", &IterateChildren);
    RegisterObjectFunction<Widget>(table, "GetFocusedChild", &GetFocusedChild);
}
} // namespace GUI

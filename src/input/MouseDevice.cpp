/*
 * Sets up the shared part of the mouse. This covers its binary and analogic control slots (all
 * null here), the names that map control names to slot indices, and the Lua methods. The two
 * position getters each return x and y as two Lua results.
 */
#include "input/MouseDevice.h"

#include "core/LUA/Binding.h"
#include "platform/lua/LuaObject.h"

namespace IPT
{
MouseDevice::MouseDevice()
{
    // There is one slot per index enum value, and each stays null until a control is put there.
    binaryControls_.resize(kBinaryCount, nullptr);
    analogicControls_.resize(kAnalogicCount, nullptr);
    binaryNames_ = {{"BUTTON_LEFT", ButtonLeft}, {"BUTTON_MIDDLE", ButtonMiddle}, {"BUTTON_RIGHT", ButtonRight},
                    {"BUTTON_X1", ButtonX1},     {"BUTTON_X2", ButtonX2},         {"WHEEL_UP", WheelUp},
                    {"WHEEL_DOWN", WheelDown}};
    analogicNames_ = {{"X_LEFT", XLeft}, {"X_RIGHT", XRight}, {"Y_UP", YUp}, {"Y_DOWN", YDown}};
}

MouseDevice::~MouseDevice()
{
    // Pairs with the PublishObject call made in RegisterLuaMethods.
    LUA::LiveObjects::Remove(this);
}

void MouseDevice::RegisterLuaMethods(const LuaPlus::LuaObject& table)
{
    LUA::PublishObject(table, this);
    LUA::RegisterMethod<MouseDevice>(table, "GetPos", &MouseDevice::GetPos);
    LUA::RegisterMethod<MouseDevice>(table, "GetDeltaPos", &MouseDevice::GetDeltaPos);
    LUA::RegisterMethod<MouseDevice>(table, "SetRelativeMode", &MouseDevice::SetRelativeMode);
    LUA::RegisterMethod<MouseDevice>(table, "IsInRelativeMode", &MouseDevice::IsInRelativeMode);
    LUA::RegisterMethod<MouseDevice>(table, "EnterRelativeMode", &MouseDevice::EnterRelativeMode);
    LUA::RegisterMethod<MouseDevice>(table, "ExitRelativeMode", &MouseDevice::ExitRelativeMode);
    LUA::RegisterMethod<MouseDevice>(table, "ShowMouse", &MouseDevice::ShowMouse);
    LUA::RegisterMethod<MouseDevice>(table, "HideMouse", &MouseDevice::HideMouse);
}

int MouseDevice::GetPos(lua_State* state)
{
    lua_pushinteger(state, GetX());
    lua_pushinteger(state, GetY());
    // Lua receives two integers: x, then y.
    return 2;
}

int MouseDevice::GetDeltaPos(lua_State* state)
{
    lua_pushinteger(state, GetDeltaX());
    lua_pushinteger(state, GetDeltaY());
    return 2;
}

void MouseDevice::SetRelativeMode(bool relative)
{
    // Lets Lua switch modes with one boolean, where the subclass exposes a separate method for
    // each direction.
    if (relative)
        EnterRelativeMode();
    else
        ExitRelativeMode();
}
} // namespace IPT

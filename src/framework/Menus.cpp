/*
 * Publishes the registry and its four menu methods into a script table, and takes it off the Lua
 * live-object list when it is destroyed.
 */
#include "framework/Menus.h"

#include "core/LUA/Binding.h"

namespace GAF
{
Menus::~Menus()
{
    // Runs on destruction, so the published table is no longer listed with a live object.
    LUA::LiveObjects::Remove(this);
}

void Menus::RegisterLuaMethods(const LuaPlus::LuaObject& table)
{
    LUA::PublishObject<Menus>(table, this);
    LUA::RegisterMethod<Menus>(table, "PushMenu", &Menus::PushMenu);
    LUA::RegisterMethod<Menus>(table, "ToggleMenu", &Menus::ToggleMenu);
    LUA::RegisterMethod<Menus>(table, "SetMenu", &Menus::SetMenu);
    LUA::RegisterMethod<Menus>(table, "PopMenu", &Menus::PopMenu);
}
} // namespace GAF

/*
 * Publishes states to Lua, gives the base state an empty bug report and ties the menu state to the
 * menus. A modal state draws in two layers: each simulate and render pass runs on the state
 * underneath first and then on the modal one, so the modal one ends up on top.
 */
#include "framework/State.h"

#include "core/LUA/Binding.h"
#include "core/SYS/Clock.h"
#include "framework/GameEngine.h"
#include "framework/Menus.h"

namespace GAF
{
State::~State()
{
    LUA::LiveObjects::Remove(this);
}

void State::RegisterLuaMethods(const LuaPlus::LuaObject& table)
{
    LUA::PublishObject<State>(table, this);
}

int State::GetBugReport(lua_State* lua)
{
    lua_pushnil(lua);
    return 1;
}

void MenuState::Enter()
{
    menus_->OpenCurrentMenu();
}

void MenuState::Leave()
{
    menus_->PopMenu();
}

uint32_t MenuState::GetDeltaTime()
{
    return static_cast<uint32_t>(SYS::GameClock.scaledStep);
}

void ModalGameState::Close()
{
    // This only asks the engine for the switch, which happens later; until then this state keeps
    // running.
    engine_.SetNextState(underneath_);
}

void ModalGameState::Simulate()
{
    underneath_.Simulate();
    modal_.Simulate();
}

void ModalGameState::PreRender()
{
    underneath_.PreRender();
    modal_.PreRender();
}

void ModalGameState::Render()
{
    underneath_.Render();
    modal_.Render();
}

void ModalGameState::PostRender()
{
    underneath_.PostRender();
    modal_.PostRender();
}

void ModalGameState::RenderInterface()
{
    underneath_.RenderInterface();
    modal_.RenderInterface();
}
} // namespace GAF

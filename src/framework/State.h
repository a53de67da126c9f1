#pragma once

#include <cstdint>

struct lua_State;

namespace LuaPlus
{
class LuaObject;
}

namespace IPT
{
class CommandParser;
}

namespace GAF
{
class Menus;
class GameEngine;

// What the engine updates and draws each frame. The engine switches between states
// at the end of a frame's step: the new state's TransitionFrom, then the old state's
// TransitionTo, so that by default the old state is left before the new one is entered.
class State
{
public:
    virtual ~State();

    virtual void Enter() {}
    virtual void Leave() {}
    // Called on the new state with the one being replaced.
    virtual void TransitionFrom(State& previous) { previous.Leave(); }
    // Called on the old state with the one that replaced it.
    virtual void TransitionTo(State& next) { next.Enter(); }
    virtual void Close() {}
    virtual void Restart()
    {
        Leave();
        Enter();
    }
    virtual uint32_t GetDeltaTime() = 0;
    virtual void Update() {}
    virtual void Simulate() {}
    virtual void PreRender() {}
    virtual void Render() {}
    virtual void PostRender() {}
    virtual void RenderInterface() {}
    // Sets "__object" = the state in the table.
    virtual void RegisterLuaMethods(const LuaPlus::LuaObject& table);
    virtual bool IsInPause() { return false; }
    virtual bool IsInGameState() = 0;
    virtual void ExtraHook() {}
    // A Lua C function: pushes the state's bug report and returns the number of results.
    virtual int GetBugReport(lua_State* lua);
};

// A state in which the game runs: it binds its own command groups from the engine's command
// file, and hears once that the engine's start-up is over.
class GameState : public State
{
public:
    virtual void RegisterCommands(IPT::CommandParser& parser) = 0;
    virtual void UnregisterCommands() = 0;
    virtual void PostInitialize() {}
};

// The pause shown over the game, with its own command groups.
class PauseState : public State
{
public:
    virtual void RegisterCommands(IPT::CommandParser& parser) = 0;
    virtual void UnregisterCommands() = 0;
};

// The engine's initial state: nothing happens while it is current.
class NullGameState : public State
{
public:
    uint32_t GetDeltaTime() override { return 0; }
    bool IsInGameState() override { return false; }
};

// The menus: entering opens the current menu, leaving pops it.
class MenuState : public State
{
public:
    explicit MenuState(Menus* menus) : menus_(menus) {}

    void Enter() override;
    void Leave() override;
    uint32_t GetDeltaTime() override;
    bool IsInGameState() override { return false; }

private:
    Menus* menus_;
};

// A state shown over another one (the pause over the game). Only the modal state is
// updated and told about transitions; the state underneath keeps simulating and
// drawing below it.
class ModalGameState : public State
{
public:
    ModalGameState(GameEngine& engine, State& modal, State& underneath)
        : engine_(engine), modal_(modal), underneath_(underneath)
    {
    }

    void Enter() override { modal_.Enter(); }
    void Leave() override { modal_.Leave(); }
    void TransitionFrom(State& previous) override { modal_.TransitionFrom(previous); }
    void TransitionTo(State& next) override { modal_.TransitionTo(next); }
    // Returns to the state underneath at the next frame.
    void Close() override;
    uint32_t GetDeltaTime() override { return modal_.GetDeltaTime(); }
    void Update() override { modal_.Update(); }
    void Simulate() override;
    void PreRender() override;
    void Render() override;
    void PostRender() override;
    void RenderInterface() override;
    bool IsInPause() override { return modal_.IsInPause(); }
    bool IsInGameState() override { return modal_.IsInGameState() || underneath_.IsInGameState(); }
    void ExtraHook() override { modal_.ExtraHook(); }
    int GetBugReport(lua_State* lua) override { return modal_.GetBugReport(lua); }

    State& Modal() const { return modal_; }
    State& Underneath() const { return underneath_; }

private:
    GameEngine& engine_;
    State& modal_;
    State& underneath_;
};
} // namespace GAF

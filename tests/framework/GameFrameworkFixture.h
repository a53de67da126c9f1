/*
 * Test doubles for the game framework: a state, a menu set and an engine that each append every
 * call they receive to one shared Journal, so a test can compare the exact order of calls with an
 * expected list. RecordingEngine's Render logs itself and then forwards to the current state's
 * Render, so one frame writes Engine.Render before the state's entry. The recorders hold the
 * journal by reference, so it must outlive them. EvalLua turns any Lua expression into text.
 */
#pragma once

#include "framework/GameEngine.h"
#include "framework/GameInitializer.h"
#include "framework/Menus.h"
#include "platform/lua/LuaObject.h"
#include "support/LuaStateFixture.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace GafTest
{
// Records what happens to it, in one journal shared by every recorder of a test.
using Journal = std::vector<std::string>;

class RecordingState : public GAF::State
{
public:
    RecordingState(Journal& journal, std::string name, bool inGame = false)
        : journal_(journal), name_(std::move(name)), inGame_(inGame)
    {
    }

    void Enter() override { journal_.push_back(name_ + ".Enter"); }
    void Leave() override { journal_.push_back(name_ + ".Leave"); }
    uint32_t GetDeltaTime() override { return delta; }
    void Update() override { journal_.push_back(name_ + ".Update"); }
    void Render() override
    {
        journal_.push_back(name_ + ".Render");
        // std::exchange clears onRender before calling it, so the callback runs only once, and a
        // callback that sets onRender again schedules a new one for the next Render instead of
        // having it erased afterwards.
        if (onRender)
            std::exchange(onRender, nullptr)();
    }
    bool IsInPause() override { return pause; }
    bool IsInGameState() override { return inGame_; }

    // GetDeltaTime returns this unchanged, so a test picks the frame length here.
    uint32_t delta = 0;
    bool pause = false;
    // Runs once, at the next Render: what a script does while the frame draws.
    std::function<void()> onRender;

private:
    Journal& journal_;
    std::string name_;
    bool inGame_;
};

class RecordingMenus : public GAF::Menus
{
public:
    explicit RecordingMenus(Journal& journal) : journal_(journal) {}

    bool PushMenu(const std::string& name) override { return Record("Push " + name); }
    bool ToggleMenu(const std::string& name) override { return Record("Toggle " + name); }
    bool SetMenu(const std::string& name) override { return Record("Set " + name); }
    void PopMenu() override { Record("Pop"); }
    // The entry holds the name CurrentMenuName gives at the moment of the call.
    void OpenCurrentMenu() override { Record("Open " + CurrentMenuName()); }

private:
    bool Record(const std::string& entry)
    {
        journal_.push_back("Menus." + entry);
        // Every recorded menu call reports success, which is why Lua sees true from PushMenu.
        return true;
    }

    Journal& journal_;
};

class RecordingEngine : public GAF::GameEngine
{
public:
    RecordingEngine(GAF::GameInitializer& initializer, GAF::Menus* menus, Journal& journal)
        : GameEngine(initializer, menus), journal_(journal)
    {
    }

    void PostUpdate() override {}
    void Present() override { journal_.push_back("Engine.Present"); }
    void Render() override
    {
        journal_.push_back("Engine.Render");
        CurrentState().Render();
    }
    GAF::State* GetPauseState() override { return pauseState; }

    GAF::State* pauseState = nullptr;

private:
    Journal& journal_;
};

class TestInitializer : public GAF::GameInitializer
{
public:
    // Creates no engine; tests build a RecordingEngine themselves and pass it this initializer.
    GAF::GameEngine* CreateGameEngine() override { return nullptr; }
};

using ZephTest::RunLua;

// Evaluates a Lua expression to text (tostring).
inline std::string EvalLua(LuaPlus::LuaState* state, const std::string& expression)
{
    // The expression is pasted into the chunk as text, so it must be one Lua expression; the value
    // passes through the global __result, which each call overwrites.
    const std::string error = RunLua(state, "__result = tostring(" + expression + ")");
    if (!error.empty())
        return "error: " + error;
    return state->GetGlobal("__result").GetString();
}
} // namespace GafTest

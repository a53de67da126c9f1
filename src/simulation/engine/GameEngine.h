#pragma once

#include "framework/GameEngine.h"
#include "simulation/Traits.h"
#include "simulation/animation/Keywords.h"
#include "simulation/engine/PauseState.h"

#include <cstdint>
#include <memory>
#include <string>

namespace IPT
{
class MouseCursor;
}

namespace LSD
{
class Parameters;

// The simulation's engine: it embeds the in-game and pause states, creates the traits' menus
// and world, presents the previous frame after the simulation step and renders the world, the
// shadow map and the interface; scripts reach it through the table "GameEngine".
template <class Traits> class GameEngine : public GAF::GameEngine
{
public:
    using GameState = typename Traits::GameEngineGameState;

    explicit GameEngine(GAF::GameInitializer& initializer);
    ~GameEngine() override;

    // The loading screen, the menus, the clear colour, the world, the configuration, the
    // keyword definitions, the random seed and the shadows.
    void Initialize() override;
    // The menus, a loading run, the shadow techniques, the report that start-up is over, the end
    // of preloading and the in-game state's own hook.
    void PostInitialize() override;
    void SwitchTechniques(const std::string& suffix) override;
    void PostUpdate() override {}
    // The current state's simulation, then the previous frame shown.
    void Present() override;
    // Visibility, the state's shadow pass, the scene with shadows received, the interface.
    void Render() override;
    // "COMMON", the in-game and pause states' groups, the world's "RENDER".
    void BindCommands(IPT::CommandParser& parser) override;
    void UnbindCommands() override;
    // The engine's command manager; the user's "Commands.xml", when there is one, merged in.
    void SetupCommandParser(IPT::CommandParser& parser) override;
    // "message", "execute_quietly" and "LUA_PATH" besides the framework's globals.
    void RegisterLuaGlobals(const LuaPlus::LuaObject& globals) override;
    GAF::State* GetPauseState() override { return &pauseState_; }
    GAF::State* GetPauseState2() override { return &pauseState_; }

    // The simulation's functions of the table "GameEngine" and the table "Menus"; the game's
    // engine calls it from its own registration.
    virtual void RegisterLuaMethods(const LuaPlus::LuaObject& table);
    // Shadows on when "RenderShadows" is and the display can, off otherwise.
    virtual void InitShadows();
    // "General", the game paths, "Highlight", the world's sections, "Shadows" and "Camera".
    virtual void ReadConfiguration();
    // Back to the menus, the current menu kept.
    virtual void EnterMenuState() { SetMenuState(""); }
    // Draws the shadow map; nothing until there is a shadow engine.
    virtual void UpdateShadows() {}

    // The shadow map drawn, with the in-shadow-pass flag set meanwhile, when shadows are on.
    void RenderShadowPass();
    // "FastMode" in fast mode, else the game music.
    void PlayGameMusic();
    // Toggles "ConfirmExit" unless the Lua global "ToggleExit" is false.
    void OpenExitMenu();
    void ApplyDefaultCursor();
    // Played from the next entry of the in-game state on.
    void SetGameMusic(const std::string& name) { gameMusic_ = name; }
    void SetGameState() { SetNextState(inGameState_); }

    GameState& InGameState() { return inGameState_; }
    PauseState<Traits>& GetSimulationPauseState() { return pauseState_; }
    typename Traits::Menus& GetSimulationMenus() const { return *menus_; }
    Parameters& GetParameters() const { return *parameters_; }
    const KeywordDefinitions& GetKeywordDefinitions() const { return keywordDefinitions_; }
    // Shadows are drawn and received: "RenderShadows" on and a sampler stage of 0 or more.
    bool ShadowsActive() const;

    std::string firstLevel = "Level1";
    // The loading run's steps, "General"/"LoadingSteps".
    uint32_t loadingSteps = 100;
    // Set by the player's pointing step; the picking pass runs only while it is.
    bool pointingActive = false;

private:
    // The models' texture folder, under the external root first, for the texture search.
    void AddTextureFolders();
    // "Normal.cur" of the interface's cursor folder, else the mouse's arrow.
    void LoadDefaultCursor();
    void EnableShadows();
    void DisableShadows();
    void SetUpShadowTechniques();
    // The loading screen shown and filled while the level engine starts.
    void RunLoading();
    // Alpha-blended, without alpha test or depth: the engine's interface, then the dialog stack.
    void RenderInterfacePass();
    // "anims.xml", then "keywords.xml", of the models' folder, over cleared definitions.
    void LoadKeywordConfiguration();
    // Lua "AddKeywords": a keywords file inside the data and home folders, merged in.
    void AddKeywords(const std::string& path);

    // Made before the framework's part, which holds them.
    std::unique_ptr<typename Traits::Menus> menus_;
    Parameters* parameters_;
    PauseState<Traits> pauseState_;
    GameState inGameState_;
    std::unique_ptr<IPT::MouseCursor> defaultCursor_;
    KeywordDefinitions keywordDefinitions_;
    std::string gameMusic_ = "Main";
    bool loadingScreenAcquired_ = false;
};
} // namespace LSD

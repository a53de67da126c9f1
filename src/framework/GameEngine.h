#pragma once

#include "display/Rect.h"
#include "framework/State.h"
#include "gui/GUI/Root.h"
#include "input/CommandManager.h"
#include "input/CommonCommands.h"

#include <cstdint>
#include <memory>
#include <string>

struct lua_State;

namespace LuaPlus
{
class LuaObject;
}

class DPY_RenderTarget;
class DPY_ShadowMap;
class SYS_Option;

namespace SND
{
class SoundEmitter;
}

namespace SYS
{
class Date;
}

namespace IPT
{
class CommandCategory;
class CommandParser;
} // namespace IPT

namespace GAF
{
class GameInitializer;
class Menus;

// Something drawn over the scene without depth: a value and the object that draws it.
class LayerDrawer
{
public:
    virtual ~LayerDrawer() = default;
    virtual void Prepare(int32_t value, const GUI::Rect& screen) = 0;
    virtual void Draw(int32_t value, const GUI::Rect& screen) = 0;
};

struct Layer
{
    int32_t value = 0;
    LayerDrawer* drawer = nullptr;
};

// Base of the game's engine: the per-frame step, the game-state machine and the
// services scripts reach through the Lua table "GameEngine", and the engine's
// commands ("COMMON" from the command file, "Debug" built in). The derived
// engines supply PostUpdate, Present and Render.
class GameEngine : public IPTXML::CommonCommands
{
public:
    // Scripts reach every engine through the table "GameEngine" published as this class.
    using LuaPublishedClass = GameEngine;

    GameEngine(GameInitializer& initializer, Menus* menus);
    virtual ~GameEngine();
    GameEngine(const GameEngine&) = delete;
    GameEngine& operator=(const GameEngine&) = delete;

    virtual void OpenMenus() { SetMenuState(""); }
    // One frame: the step, then either rendering or the pending state switch.
    virtual void Update();
    virtual void Initialize() {}
    virtual void PostInitialize() {}
    virtual uint32_t GetDeltaTime() { return current_->GetDeltaTime(); }
    virtual uint32_t UpdateTime();
    // Every effect to the technique family of the suffix.
    virtual void SwitchTechniques(const std::string& /*suffix*/) {}
    virtual void ReloadSounds();
    virtual void PostUpdate() = 0;
    virtual void Present() = 0;
    virtual void Render() = 0;
    // The current state's interface, then the main GUI root.
    virtual void RenderInterface();
    // The derived engines bind and unbind their own command groups too.
    virtual void BindCommands(IPT::CommandParser& parser) { Bind(parser); }
    virtual void UnbindCommands() { Unbind(); }
    virtual void SetupCommandParser(IPT::CommandParser& parser);
    // The derived engines add their functions to the table "GameEngine".
    virtual void RegisterLua(const LuaPlus::LuaObject&) {}
    // The framework's Lua globals: "gettext", "print", "dumpString", "gccollect", "__release".
    virtual void RegisterLuaGlobals(const LuaPlus::LuaObject& globals);
    virtual State* GetPauseState() { return nullptr; }
    virtual State* GetPauseState2() { return nullptr; }

    // Once, right after construction: Lua table and globals, Initialize, commands, PostInitialize.
    void SetUp();
    // The frame without the state switch; the loading screen draws with it too.
    void Step();

    // A non-empty name becomes the menus' current menu; the menu state becomes the next state.
    void SetMenuState(const std::string& menuName);
    // Shows the modal state over the current one from the next frame on.
    void OpenModalState(State& modal);
    // Takes effect at the next Update; setting the current state cancels a pending switch.
    void SetNextState(State& state) { next_ = &state; }
    State& CurrentState() const { return *current_; }
    State& NextState() const { return *next_; }
    NullGameState& GetNullState() { return nullState_; }
    MenuState& GetMenuState() { return menuState_; }
    Menus* GetMenus() const { return menus_; }

    // Reads "GameCommands.xml" from the commands folder again and binds its commands.
    void ReloadCommands();
    IPT::CommandManager& GetCommandManager() { return commandManager_; }
    IPT::CommandCategory* GetDebugCategory() const { return debugCategory_; }
    // Begins the main render target once per frame and clears it; true while the scene is open.
    bool BeginScene();
    void EndScene();
    // Clears the main render target, then presents.
    void ClearAndPresent();
    // Shows the back buffer; a lost device is tested for a reset.
    void PresentDevice();
    DPY_RenderTarget& RenderTarget() const { return *renderTarget_; }
    // The engine's own interface root, "Main" in the global Lua state.
    GUI::Root& MainInterface() { return mainRoot_; }

    // The section "Shadows" of the configuration, for the derived engines' shadow pass.
    void ReadShadowOptions(SYS_Option& configuration);
    // Creates the shadow map once ("DepthShadow", at most the device's texture size), then hands it the
    // biases and sets the shadow macros; the models' texture folder is searched meanwhile.
    void InitShadows();
    // Lua "ClearShadowMap".
    void ClearShadowMap();
    DPY_ShadowMap& ShadowMap() const { return *shadowMap_; }
    bool IsShadowMapCreated() const { return shadowMapCreated_; }

    // Script services.
    void Pause();
    void Unpause();
    void SwitchPause();
    void PlayMusic(const std::string& name);
    void LoadSoundConfiguration();
    std::string GetScreenshotDirectory();
    std::string GenerateScreenshotFilename();
    void TakeScreenshot(const std::string& fileName);
    const std::string& LastScreenshotName() const { return lastScreenshotName_; }

    // Functions of the table "GameEngine" beyond the operations above.
    float GetDeltaTimeR32() { return static_cast<float>(GetDeltaTime()); }
    std::string GetUserPath();
    void PlaySound(const std::string& name);
    void StopMusic();
    int GetMusicSource(lua_State* lua);
    int AddMessage(lua_State* lua);
    bool IsInPause() { return current_->IsInPause(); }
    void SetNbrMaxFxPasses(int count);
    void IncreaseNbrMaxFxPasses();
    void DecreaseNbrMaxFxPasses();
    int GetCommands(lua_State* lua);
    int GetBugReport(lua_State* lua) { return current_->GetBugReport(lua); }
    // For the derived engines' Lua tables.
    void RenderCurrentState() { current_->Render(); }
    bool IsInGameState() { return current_->IsInGameState(); }
    void SetWindowTitleSuffix(const std::string& text);

    uint32_t AccumulatedTime() const { return accumulatedTime_; }
    bool MustExit() const { return mustExit_; }
    // Set while the shadow map is drawn: states and the world draw only what casts shadows.
    bool InShadowPass() const { return inShadowPass_; }
    void SetInShadowPass(bool inShadowPass) { inShadowPass_ = inShadowPass; }
    // Frames are simulated and drawn but not shown.
    bool NoPresent() const { return noPresent_; }
    void SetNoPresent(bool noPresent) { noPresent_ = noPresent; }
    void SetMustExit() { mustExit_ = true; }
    GameInitializer& Initializer() const { return initializer_; }

    struct ShadowOptions
    {
        float slopeBias = 0.0f;
        float constantBias = 0.0f;
        int samplerStage = 5;
        bool pcf = false;
    };
    const ShadowOptions& GetShadowOptions() const { return shadows_; }

private:
    void RegisterLuaTable();
    // "ScreenShot" (print screen, any modifier) and "SwitchBugReport" (CTRL+Tab).
    void CreateDebugCategory();
    void UpdateCommands();
    // The top dialog's animation, the GUI's commands, the dialog stack, then the main root.
    void UpdateInterface(float seconds);
    // Entries 0 and 1 of the surface list are the main colour and depth surfaces.
    void UseInitializerSurfaces();

    GameInitializer& initializer_;
    std::unique_ptr<DPY_RenderTarget> renderTarget_;
    std::unique_ptr<DPY_ShadowMap> shadowMap_;
    bool shadowMapCreated_ = false;
    uint32_t accumulatedTime_ = 0;
    std::string lastScreenshotName_;
    ShadowOptions shadows_;
    IPT::CommandManager commandManager_;
    IPT::CommandCategory* debugCategory_ = nullptr;
    // A reload asked for by a command's own callback waits until the categories
    // are no longer being walked: it deletes them.
    bool updatingCommands_ = false;
    bool reloadPending_ = false;
    bool reloadingCommands_ = false;
    std::string musicSourceName_ = "BackMusicSource";
    std::string soundSourceName_ = "Generic2DSource";
    // Taken from the music group on first use; forgotten when the groups are rebuilt.
    SND::SoundEmitter* musicEmitter_ = nullptr;
    NullGameState nullState_;
    MenuState menuState_;
    Menus* menus_;
    State* current_;
    State* next_;
    bool mustExit_ = false;
    bool sceneOpen_ = false;
    bool inShadowPass_ = false;
    bool noPresent_ = false;
    GUI::Root mainRoot_;
};

// Draws the layer, when there is one, with depth test and depth writes off.
void RenderWithoutDepth(const Layer* layer);

// The screenshot file of that date in the folder: prefix, then YYMMDD_hhmm_ss and ".png".
std::string FormatScreenshotFilename(const std::string& folder, const std::string& prefix, const SYS::Date& date);

// The display's limit on effect passes that scripts set; 0 means no limit.
uint32_t MaxEffectPasses();
} // namespace GAF

/*
 * Implements the engine base. Construction wires the render target and shadow map to the
 * initializer's surfaces, applies the sound settings, builds the debug commands and registers the
 * Lua tables of physics, sound and GUI. Each Update runs Step (time, commands, interface, current
 * state, then the derived PostUpdate and Present) and then either renders or performs the pending
 * state switch, so a new state first renders a frame later. State changes only set next_. Commands
 * reload from the command file, deferred while the categories are walked and refused inside a
 * reload.
 */
#include "framework/GameEngine.h"

#include "PHY/PhysicManager.h"
#include "core/LUA/Binding.h"
#include "core/SYS/GlobalSignals.h"
#include "core/SYS/Option.h"
#include "core/SYS/Report.h"
#include "display/Api.h"
#include "display/Driver.h"
#include "display/RenderTarget.h"
#include "display/Screen.h"
#include "display/ShadowMap.h"
#include "display/TextureHandler.h"
#include "framework/GameInitializer.h"
#include "framework/Menus.h"
#include "gui/GUI/Dialog.h"
#include "gui/GUI/DialogStack.h"
#include "gui/GUI/WindowHandler.h"
#include "input/CommandCategory.h"
#include "input/CommandParser.h"
#include "input/DeviceManager.h"
#include "platform/lua/LuaState.h"
#include "sound/SoundManager.h"

#include <algorithm>
#include <filesystem>
#include <gc/gc_cpp.h>
#include <utility>

namespace GAF
{
namespace
{
// Key codes of the debug commands: print screen and tab.
constexpr int kPrintScreenKey = 183;
constexpr int kTabKey = 15;

// A modal wrapper is left to the collector once nothing points to it.
class CollectedModalState : public ModalGameState, public gc_cleanup
{
public:
    using ModalGameState::ModalGameState;
};

// Set while it lives, however the scope is left (a Lua error unwinds it).
class FlagWhileInScope
{
public:
    explicit FlagWhileInScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~FlagWhileInScope() { flag_ = false; }
    FlagWhileInScope(const FlagWhileInScope&) = delete;
    FlagWhileInScope& operator=(const FlagWhileInScope&) = delete;

private:
    bool& flag_;
};
} // namespace

// Both current and next start at the null state, so Update renders it until another state is set.
GameEngine::GameEngine(GameInitializer& initializer, Menus* menus)
    : initializer_(initializer),
      renderTarget_(std::make_unique<DPY_RenderTarget>(DPY_RenderTarget::kCreateCamera, initializer.DisplayWindow(),
                                                       uint32_t(DPY::Screen.width), uint32_t(DPY::Screen.height))),
      shadowMap_(std::make_unique<DPY_ShadowMap>()), menuState_(menus), menus_(menus), current_(&nullState_),
      next_(&nullState_)
{
    UseInitializerSurfaces();
    SND::SoundManager* sound = SND::SoundManager::InstancePointer();
    if (sound)
    {
        const StartSettings& settings = initializer_.Settings();
        sound->EnableMusic(settings.musicOn);
        sound->EnableSound(settings.soundOn);
    }
    CreateDebugCategory();
    LoadSoundConfiguration();
    // The physics singleton taken here is released in the destructor.
    SYS::Singleton<PHY::PhysicManager>::Instance().RegisterLuaTable(initializer_.LuaState());
    if (sound && initializer_.LuaState())
        sound->RegisterLuaTable(initializer_.LuaState());
    // The GUI takes the initializer's Lua state; the destructor clears it again when it is still
    // this one.
    if (GUI::WindowHandler* gui = GUI::WindowHandler::InstancePointer(); gui && initializer_.LuaState())
    {
        gui->LuaState = initializer_.LuaState();
        gui->RegisterLuaTable(gui->LuaState);
        mainRoot_.InitLuaState(gui->LuaState, "Main");
    }
    ClearAndPresent();
}

void GameEngine::UseInitializerSurfaces()
{
    const std::vector<SurfaceDescription>& surfaces = initializer_.Settings().surfaces;
    // An empty list keeps the target's own surfaces; a single entry sets only the colour surface.
    if (!surfaces.empty())
        renderTarget_->SetColorSurface(surfaces[0].surface);
    if (surfaces.size() >= 2)
        renderTarget_->SetDepthSurface(surfaces[1].surface);
    // Only the first surface named "shadows" is used; it shares the main depth surface when it
    // asks to and one exists.
    for (const SurfaceDescription& surface : surfaces)
        if (surface.name == "shadows")
        {
            shadowMap_->UseColorSurface(surface.surface);
            if (surfaces.size() >= 2 && surface.shareDepth)
                shadowMap_->UseDepthSurface(surfaces[1].surface);
            break;
        }
}

GameEngine::~GameEngine()
{
    // Roots made after the engine must not register in a state that goes with it.
    if (GUI::WindowHandler* gui = GUI::WindowHandler::InstancePointer();
        gui && gui->LuaState == initializer_.LuaState())
        gui->LuaState = nullptr;
    // The physics singleton is released and the common commands are unbound before the debug
    // category is deleted.
    SYS::Singleton<PHY::PhysicManager>::Release();
    LUA::LiveObjects::Remove(this);
    Unbind();
    delete debugCategory_;
    current_ = nullptr;
    next_ = nullptr;
}

void GameEngine::SetUp()
{
    // The Lua table and globals exist before the derived Initialize runs, and the commands are
    // bound before PostInitialize.
    RegisterLuaTable();
    RegisterLuaGlobals(initializer_.LuaState()->GetGlobals());
    Initialize();
    ReloadCommands();
    PostInitialize();
}

void GameEngine::Update()
{
    // While suspended nothing steps, unless the loading screen is drawing.
    if (SYS::IsSuspended() && !SYS::LoadingScreenDrawing)
        return;
    Step();
    if (next_ == current_)
    {
        Render();
        return;
    }
    // The new state learns of the old one before it becomes current, then the old one learns of
    // its successor.
    State& old = *current_;
    next_->TransitionFrom(old);
    current_ = next_;
    old.TransitionTo(*current_);
}

void GameEngine::Step()
{
    UpdateTime();
    UpdateCommands();
    // Example: a 16 ms state delta animates the interface by 0.016 s.
    UpdateInterface(static_cast<float>(current_->GetDeltaTime()) * 0.001f);
    current_->Update();
    PostUpdate();
    Present();
}

void GameEngine::UpdateInterface(float seconds)
{
    if (GUI::WindowHandler* gui = GUI::WindowHandler::InstancePointer(); gui && gui->Dialogs)
    {
        if (GUI::Dialog* top = gui->Dialogs->Top())
            top->Container.Animate(seconds);
        if (gui->Commands)
            gui->Commands->Update();
        gui->Dialogs->Update();
    }
    mainRoot_.Container.Animate(seconds);
    mainRoot_.Update();
}

void GameEngine::RenderInterface()
{
    current_->RenderInterface();
    mainRoot_.Render();
}

uint32_t GameEngine::UpdateTime()
{
    // Sums each step's delta, which UpdateInterface treats as milliseconds.
    accumulatedTime_ += GetDeltaTime();
    return accumulatedTime_;
}

void GameEngine::SetMenuState(const std::string& menuName)
{
    // An empty name keeps the menus' current menu; the switch to the menu state happens even
    // without menus.
    if (!menuName.empty() && menus_)
        menus_->SetCurrentMenuName(menuName);
    next_ = &menuState_;
}

void GameEngine::OpenModalState(State& modal)
{
    // Allocated before next_ changes: a failed allocation leaves the pending state as it was.
    State* wrapper = new CollectedModalState(*this, modal, *current_);
    next_ = wrapper;
}

void GameEngine::Pause()
{
    // Without a pause state, both Pause and Unpause do nothing.
    if (State* pause = GetPauseState())
        OpenModalState(*pause);
}

void GameEngine::Unpause()
{
    // Closes whatever state is current; once a Pause has taken effect, that is the modal wrapper.
    if (GetPauseState())
        current_->Close();
}

void GameEngine::SwitchPause()
{
    if (current_->IsInPause())
        Unpause();
    else
        Pause();
}

void GameEngine::ReadShadowOptions(SYS_Option& configuration)
{
    // A missing section keeps the previous shadow options; a missing key takes the default given.
    if (!configuration.SetSection("Shadows"))
        return;
    shadows_.pcf = configuration.GetBool("PCF", false);
    shadows_.samplerStage = configuration.GetInt("Stage", 5);
    shadows_.slopeBias = configuration.GetFloat("SlopeBias", 0.0f);
    shadows_.constantBias = configuration.GetFloat("ConstantBias", 0.0f);
}

void GameEngine::InitShadows()
{
    DPY::TextureHandler* textures = DPY::TextureHandler::InstancePointer();
    const std::string modelTextures = initializer_.GamePath("ModelsTextures");
    if (textures)
        textures->AddDirectory(modelTextures);
    // The map is created at most once per engine; a failed creation is tried again on the next
    // call.
    if (!shadowMapCreated_)
    {
        const uint32_t size = initializer_.GetShadowMapSize();
        const DPY_Api* api = DPY_Api::InstancePointer();
        // Example: a 4096 request on a device capped at 2048 wide and high makes a 2048 by 2048
        // map; without an API the requested size stands.
        const uint32_t width = api ? std::min(api->Caps().MaxTextureWidth, size) : size;
        const uint32_t height = api ? std::min(api->Caps().MaxTextureHeight, size) : size;
        shadowMapCreated_ = shadowMap_->Create("DepthShadow", width, height);
    }
    shadowMap_->constantBias = shadows_.constantBias;
    shadowMap_->slopeBias = shadows_.slopeBias;
    DPY_ShadowMap::EnableShadows(true);
    DPY_ShadowMap::EnablePCF(shadows_.pcf);
    DPY_ShadowMap::SetSamplerRegister(shadows_.samplerStage);
    // The model texture folder is searched only during this call.
    if (textures)
        textures->RemoveDirectory(modelTextures);
}

void GameEngine::ClearShadowMap()
{
    shadowMap_->Clear();
}

void GameEngine::CreateDebugCategory()
{
    // Commands read the devices: without a device manager there are none.
    if (!IPT::DeviceManager::Get())
        return;
    // Owned by the engine and deleted in its destructor.
    debugCategory_ = new IPT::CommandCategory("Debug");
    debugCategory_->CreateKeyCodeCmdPressed("ScreenShot", kPrintScreenKey, "ANY");
    debugCategory_->CreateKeyCodeCmdPressed("SwitchBugReport", kTabKey, "CTRL");
}

void GameEngine::UpdateCommands()
{
    updatingCommands_ = true;
    if (commonCategory)
        commonCategory->Update();
    if (debugCategory_)
        debugCategory_->Update();
    // The flag is cleared before the deferred reload runs, so that reload is not deferred again.
    updatingCommands_ = false;
    if (std::exchange(reloadPending_, false))
        ReloadCommands();
}

void GameEngine::SetupCommandParser(IPT::CommandParser& parser)
{
    parser.SetCommandManager(&commandManager_);
}

void GameEngine::ReloadCommands()
{
    if (updatingCommands_)
    {
        reloadPending_ = true;
        return;
    }
    // A program without input devices (a tool, a test) has no commands to bind.
    if (!IPT::DeviceManager::Get())
    {
        SYS::Report(SYS::Message, 0, "Commands are not loaded: there are no input devices");
        return;
    }
    // The commands' own scripts run during a reload: one asking for another
    // would reload inside it, again and again.
    if (reloadingCommands_)
    {
        SYS::Report(SYS::Error, 0, "ReloadCommands: a reload asked during the reload of the commands is refused");
        return;
    }
    const FlagWhileInScope reloading(reloadingCommands_);
    commandManager_.luaState = initializer_.LuaState();
    commandManager_.RegisterLuaTable();
    std::string error;
    // The command manager's script runs first in the engine's Lua state. A non-zero result hands
    // the error text to OnError, and the reload still goes on.
    if (!commandManager_.script.empty() && commandManager_.luaState &&
        commandManager_.luaState->DoString(commandManager_.script.c_str(), &error) != 0)
        commandManager_.OnError(error);
    // Example: a commands path of "data/Commands" gives "data/Commands/GameCommands.xml".
    const std::string file = (std::filesystem::path(initializer_.GamePath("Commands")) / "GameCommands.xml").string();
    IPT::CommandParser parser;
    SetupCommandParser(parser);
    parser.Parse(file);
    // The old bindings go only after the new file is parsed; then the parser's commands are bound.
    UnbindCommands();
    BindCommands(parser);
}

bool GameEngine::BeginScene()
{
    // Later calls in the same scene return true without beginning or clearing again.
    if (sceneOpen_)
        return true;
    sceneOpen_ = renderTarget_->Begin();
    if (renderTarget_->ColorSurface())
        renderTarget_->Clear(uint32_t(renderTarget_->ClearFlags()) & 7u);
    return sceneOpen_;
}

void GameEngine::EndScene()
{
    if (!sceneOpen_)
        return;
    renderTarget_->End();
    sceneOpen_ = false;
}

void GameEngine::ClearAndPresent()
{
    // Unlike BeginScene, all clear flags are used here.
    if (renderTarget_->ColorSurface())
        renderTarget_->Clear(uint32_t(renderTarget_->ClearFlags()));
    PresentDevice();
}

void GameEngine::PresentDevice()
{
    DPY_Api* api = DPY_Api::InstancePointer();
    if (!api || !api->Device())
        return;
    // A lost device asks the API to test whether it can be reset.
    if (api->Device()->Present() == GPU::ERR_DEVICELOST)
        api->TestCooperativeLevel();
}

void RenderWithoutDepth(const Layer* layer)
{
    if (!layer)
        return;
    DPY::Driver& driver = DPY::Driver::Instance();
    // Depth test and depth write are saved here and restored after the draw, in reverse order of
    // setting.
    const bool depthTest = driver.GetZEnable();
    const bool depthWrite = driver.GetZWriteEnable();
    driver.SetZEnable(false);
    driver.SetZWriteEnable(false);
    // A zero value or no drawer draws nothing, but the depth states are still turned off and
    // restored.
    if (layer->value != 0 && layer->drawer)
    {
        const GUI::Rect screen{0, 0, DPY::Screen.width, DPY::Screen.height};
        layer->drawer->Prepare(layer->value, screen);
        layer->drawer->Draw(layer->value, screen);
    }
    driver.SetZWriteEnable(depthWrite);
    driver.SetZEnable(depthTest);
    // Each call takes the driver instance and releases it at the end.
    DPY::Driver::Release();
}
} // namespace GAF

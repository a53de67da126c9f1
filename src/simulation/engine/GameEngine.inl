#pragma once

#include "core/LUA/Binding.h"
#include "core/SYS/AsynchronousResourceLoader.h"
#include "core/SYS/Date.h"
#include "core/SYS/File.h"
#include "core/SYS/MemFileSystem.h"
#include "core/SYS/Option.h"
#include "core/SYS/Paths.h"
#include "core/SYS/Random.h"
#include "core/SYS/Report.h"
#include "core/XML/StyleSheetParameter.h"
#include "display/Api.h"
#include "display/Color.h"
#include "display/Driver.h"
#include "display/Immediate2dQuad.h"
#include "display/RenderTarget.h"
#include "display/ShaderHandler.h"
#include "display/ShadowMap.h"
#include "display/TextureHandler.h"
#include "framework/GameInitializer.h"
#include "framework/LoadingScreen.h"
#include "gui/GUI/DialogStack.h"
#include "gui/GUI/WindowHandler.h"
#include "input/CommandParser.h"
#include "input/DeviceManager.h"
#include "input/MouseCursor.h"
#include "input/MouseDevice.h"
#include "platform/lua/LuaState.h"
#include "simulation/control/GlobalLua.h"
#include "simulation/control/Parameters.h"
#include "simulation/control/QuietShell.h"
#include "simulation/engine/GameEngine.h"
#include "simulation/engine/GameEngineGameState.inl"
#include "simulation/engine/Menus.inl"
#include "simulation/engine/PauseState.inl"
#include "simulation/level/World.inl"
#include "simulation/models/ModelDefs.h"

#include <filesystem>

namespace LSD
{
namespace Detail
{
inline constexpr const char kLuaPath[] =
    "Scripts/?.lua;Scripts/Tools/?.lua;Scripts/Common/?.lua;Scripts/Demos/?.lua;../debug/Scripts/Tests/?.lua";
// The folders of "LUA_PATH" that lie inside the data folder.
inline constexpr const char kScriptSearchPath[] =
    "Scripts/?.lua;Scripts/Tools/?.lua;Scripts/Common/?.lua;Scripts/Demos/?.lua";
} // namespace Detail

template <class Traits>
GameEngine<Traits>::GameEngine(GAF::GameInitializer& initializer)
    : GAF::GameEngine(initializer, new typename Traits::Menus(initializer)),
      menus_(static_cast<typename Traits::Menus*>(GetMenus())), parameters_(&Parameters::Instance()),
      pauseState_(*this), inGameState_(*this)
{
    KeywordDefinitions::SetCurrent(&keywordDefinitions_);
    AddTextureFolders();
    LoadDefaultCursor();
    ApplyDefaultCursor();
}

template <class Traits> GameEngine<Traits>::~GameEngine()
{
    if (KeywordDefinitions::Current() == &keywordDefinitions_)
        KeywordDefinitions::SetCurrent(nullptr);
    delete World<Traits>::Current;
    World<Traits>::Current = nullptr;
    if (loadingScreenAcquired_)
        GAF::LoadingScreen::Release();
    Parameters::Release();
}

template <class Traits> void GameEngine<Traits>::AddTextureFolders()
{
    DPY::TextureHandler* textures = DPY::TextureHandler::InstancePointer();
    if (!textures)
        return;
    const std::filesystem::path folder = Initializer().GetModelsTexturesPath();
    const std::string root = Initializer().GamePath("ExternalRoot");
    std::error_code error;
    if (!root.empty())
    {
        const std::string external = (std::filesystem::path(root) / folder).generic_string();
        if (std::filesystem::is_directory(SYS::ResolvePath(external), error))
            textures->AddDirectory(external);
    }
    if (!folder.empty() && std::filesystem::is_directory(SYS::ResolvePath(folder.generic_string()), error))
        textures->AddDirectory(folder.generic_string());
}

template <class Traits> void GameEngine<Traits>::LoadDefaultCursor()
{
    IPT::DeviceManager* devices = IPT::DeviceManager::Get();
    IPT::MouseDevice* mouse = devices ? devices->GetMouse() : nullptr;
    if (!mouse)
        return;
    const std::string file =
        (std::filesystem::path(Initializer().GamePath("Interface")) / "Cursors" / "Normal.cur").generic_string();
    std::error_code error;
    if (std::filesystem::is_regular_file(SYS::ResolvePath(file), error))
        defaultCursor_.reset(mouse->LoadCursor(file));
    if (!defaultCursor_)
        defaultCursor_.reset(mouse->LoadDefaultCursor());
}

template <class Traits> void GameEngine<Traits>::ApplyDefaultCursor()
{
    if (defaultCursor_)
        defaultCursor_->Apply();
}

template <class Traits> void GameEngine<Traits>::Initialize()
{
    GAF::LoadingScreen& loadingScreen = GAF::LoadingScreen::Instance();
    loadingScreenAcquired_ = true;
    loadingScreen.Load((std::filesystem::path(Initializer().GamePath("Interface")) / "LoadingBar.ui").generic_string());
    menus_->Initialize();
    RenderTarget().clearColor = 0xFFBCE6EDu;
    delete World<Traits>::Current;
    World<Traits>::Current = nullptr;
    World<Traits>::Current = new typename Traits::World(*this);
    if (DPY::TextureHandler* textures = DPY::TextureHandler::InstancePointer())
        textures->defaultFilter = DPY::kFilterMinAniso | DPY::kFilterMagLinear | DPY::kFilterMipLinear;
    ReadConfiguration();
    LoadKeywordConfiguration();
    SYS::SeedRandom(SYS::Date().milliseconds);
    InitShadows();
}

template <class Traits> void GameEngine<Traits>::LoadKeywordConfiguration()
{
    keywordDefinitions_.Clear();
    LuaPlus::LuaState* lua = GlobalLuaState();
    if (!lua)
        return;
    const std::filesystem::path models = Initializer().GamePath("Models");
    ModelPaths::Current() = {models.generic_string(), Initializer().GetModelsTexturesPath()};
    const std::string root = Initializer().GamePath("ExternalRoot");
    for (const char* file : {"anims.xml", "keywords.xml"})
        LoadKeywords(keywordDefinitions_, (models / file).generic_string(), root, *lua);
}

template <class Traits> void GameEngine<Traits>::AddKeywords(const std::string& path)
{
    std::string resolved;
    LuaPlus::LuaState* lua = GlobalLuaState();
    if (lua && SYS::ResolveDataPath(path, resolved))
        LoadKeywords(keywordDefinitions_, path, Initializer().GamePath("ExternalRoot"), *lua);
}

template <class Traits> void GameEngine<Traits>::ReadConfiguration()
{
    SYS_Option& option = Initializer().Configuration();
    if (option.SetSection("General"))
    {
        firstLevel = option.GetString("FirstLevel", firstLevel);
        RenderTarget().clearColor = DPY::StringToColor(option.GetString("BackgroundColor", "188 230 237"));
        loadingSteps = static_cast<uint32_t>(option.GetInt("LoadingSteps", static_cast<int32_t>(loadingSteps)));
    }
    Initializer().ReadGamePaths();
    typename Traits::World& world = *World<Traits>::Current;
    if (option.SetSection("Highlight"))
    {
        const uint32_t color = DPY::StringToColor(option.GetString("Color", "white"));
        world.highlightColor = color;
        // Every component takes the red channel, as the data written for it expects.
        const float red = static_cast<float>((color >> 16) & 0xFFu) / 255.0f;
        world.highlightConstantColor = DPY::Color(red, red, red, red);
    }
    world.ReadWorldConfiguration(option);
    ReadShadowOptions(option);
    world.ReadCameraConfiguration(option);
}

template <class Traits> void GameEngine<Traits>::PostInitialize()
{
    OpenMenus();
    PlayMusic("Loading");
    RunLoading();
    if (parameters_->renderShadows.IsTrue())
        SetUpShadowTechniques();
    SYS::ReportMessage("Application initialized", SYS::Verbose, 0);
    if (Initializer().Settings().preloading && SYS::CurrentFileSystem)
        if (SYS_MemFileSystem* memory = SYS::CurrentFileSystem->GetMemFileSystem())
            memory->Stop();
    inGameState_.PostInitialize();
}

template <class Traits> void GameEngine<Traits>::RunLoading()
{
    GAF::LoadingScreen& loadingScreen = *GAF::LoadingScreen::InstancePointer();
    loadingScreen.SetMaximum(loadingSteps);
    loadingScreen.Show();
    if (loadingScreen.progress != loadingScreen.Maximum())
    {
        loadingScreen.progress = loadingScreen.Maximum();
        loadingScreen.Update();
    }
    loadingScreen.Dialog().Close();
}

template <class Traits> void GameEngine<Traits>::SwitchTechniques(const std::string& suffix)
{
    if (DPY_ShaderHandler* shaders = DPY_ShaderHandler::InstancePointer())
        shaders->SwitchTechniques(suffix);
}

template <class Traits> void GameEngine<Traits>::Present()
{
    CurrentState().Simulate();
    if (!NoPresent())
        PresentDevice();
}

template <class Traits> void GameEngine<Traits>::Render()
{
    if (typename Traits::World* world = World<Traits>::Current)
        world->ComputeVisibility(*RenderTarget().Camera());
    CurrentState().PreRender();
    if (BeginScene())
    {
        const bool receive = ShadowsActive();
        if (receive)
            ShadowMap().BeginReceive(GetShadowOptions().samplerStage);
        CurrentState().Render();
        if (receive)
            ShadowMap().EndReceive();
        RenderInterfacePass();
        if (DPY::Immediate2dQuad* quads = DPY::Immediate2dQuad::InstancePointer())
            quads->Flush();
        EndScene();
    }
    CurrentState().PostRender();
}

template <class Traits> bool GameEngine<Traits>::ShadowsActive() const
{
    return parameters_->renderShadows.IsTrue() && GetShadowOptions().samplerStage >= 0;
}

template <class Traits> void GameEngine<Traits>::RenderInterfacePass()
{
    DPY::Driver* driver = DPY::Driver::InstancePointer();
    if (!driver)
        return;
    const int32_t alphaTest = driver->GetAlphaTestReference();
    const bool depthTest = driver->GetZEnable();
    const bool depthWrite = driver->GetZWriteEnable();
    driver->SetAlphaTestReference(0);
    driver->SetZEnable(false);
    driver->SetZWriteEnable(false);
    {
        // Restores the saved factors when they are valid and differ.
        const DPY::ScopedBlend blend(DPY::kBlendSrcAlpha, DPY::kBlendInvSrcAlpha);
        RenderInterface();
        if (GUI::WindowHandler* gui = GUI::WindowHandler::InstancePointer(); gui && gui->Dialogs)
            for (size_t i = static_cast<size_t>(gui->Dialogs->TopModalIndex); i < gui->Dialogs->Items.size(); ++i)
                gui->Dialogs->Items[i]->Render();
        driver->SetZWriteEnable(depthWrite);
        driver->SetZEnable(depthTest);
    }
    driver->SetAlphaTestReference(alphaTest);
}

template <class Traits> void GameEngine<Traits>::RenderShadowPass()
{
    if (!ShadowsActive())
        return;
    SetInShadowPass(true);
    UpdateShadows();
    SetInShadowPass(false);
}

template <class Traits> void GameEngine<Traits>::InitShadows()
{
    if (parameters_->renderShadows.IsTrue())
        EnableShadows();
    else
        DisableShadows();
}

template <class Traits> void GameEngine<Traits>::EnableShadows()
{
    const DPY_Api* api = DPY_Api::InstancePointer();
    // Shadow maps need pixel shader 2.0 or better.
    if (!api || api->PixelShaderLevel() < 5)
    {
        parameters_->renderShadows.Set(false);
        return;
    }
    GAF::GameEngine::InitShadows();
    SetUpShadowTechniques();
}

template <class Traits> void GameEngine<Traits>::DisableShadows()
{
    DPY_ShadowMap::EnableShadows(false);
    SwitchTechniques("");
}

template <class Traits> void GameEngine<Traits>::SetUpShadowTechniques()
{
    DPY::TextureHandler* textures = DPY::TextureHandler::InstancePointer();
    const std::string modelTextures = Initializer().GamePath("ModelsTextures");
    if (textures)
        textures->AddDirectory(modelTextures);
    SwitchTechniques("Shadows");
    if (DPY_ShaderHandler* shaders = DPY_ShaderHandler::InstancePointer())
        shaders->ReloadEffect("DepthShadow", "DepthShadow");
    if (textures)
        textures->RemoveDirectory(modelTextures);
}

template <class Traits> void GameEngine<Traits>::PlayGameMusic()
{
    PlayMusic(parameters_->fastMode.IsTrue() ? "FastMode" : gameMusic_);
}

template <class Traits> void GameEngine<Traits>::OpenExitMenu()
{
    const LuaPlus::LuaObject toggle = GlobalLuaState()->GetGlobal("ToggleExit");
    if (!toggle.IsBoolean() || toggle.GetBoolean())
        menus_->ToggleMenu("ConfirmExit");
}

template <class Traits> void GameEngine<Traits>::BindCommands(IPT::CommandParser& parser)
{
    GAF::GameEngine::BindCommands(parser);
    inGameState_.RegisterCommands(parser);
    pauseState_.RegisterCommands(parser);
    if (typename Traits::World* world = World<Traits>::Current)
        world->Bind(parser);
}

template <class Traits> void GameEngine<Traits>::UnbindCommands()
{
    inGameState_.UnregisterCommands();
    pauseState_.UnregisterCommands();
    if (typename Traits::World* world = World<Traits>::Current)
        world->Unbind();
    GAF::GameEngine::UnbindCommands();
}

template <class Traits> void GameEngine<Traits>::SetupCommandParser(IPT::CommandParser& parser)
{
    GAF::GameEngine::SetupCommandParser(parser);
    const std::string home = Initializer().Settings().userPath;
    if (home.empty())
        return;
    const std::filesystem::path file = std::filesystem::absolute(std::filesystem::path(home) / "Commands.xml");
    std::error_code error;
    if (std::filesystem::is_regular_file(file, error))
        parser.styleSheetParameters["externalFile"] = XML::XPathStringLiteral(XML::FileUrl(file.generic_string()));
}

template <class Traits> void GameEngine<Traits>::RegisterLuaMethods(const LuaPlus::LuaObject& table)
{
    using T = GameEngine;
    LUA::RegisterMethod<T>(table, "IsInGameState", &T::IsInGameState);
    LUA::RegisterMethod<T>(table, "SetGameState", &T::SetGameState);
    LUA::RegisterMethod<T>(table, "SetGameMusic", &T::SetGameMusic);
    LUA::RegisterMethod<T>(table, "OpenExitMenu", &T::OpenExitMenu);
    LUA::RegisterMethod<T>(table, "SetMenuState", &T::SetMenuState);
    LUA::RegisterMethod<T>(table, "InitShadows", &T::InitShadows);
    LUA::RegisterMethod<T>(table, "AddKeywords", &T::AddKeywords);
    const LuaPlus::LuaObject menus = GlobalLuaState()->GetGlobals().CreateTable("Menus");
    menus_->RegisterLuaMethods(menus);
}

template <class Traits> void GameEngine<Traits>::RegisterLuaGlobals(const LuaPlus::LuaObject& globals)
{
    GAF::GameEngine::RegisterLuaGlobals(globals);
    LUA::RegisterFunction(
        globals, "message", +[](const char*) {});
    LUA::RegisterFunction(globals, "execute_quietly", ExecuteQuietly);
    globals.SetString("LUA_PATH", Detail::kLuaPath);
    // Lua 5.1 searches package.path: only the script folders inside the data folder.
    if (LuaPlus::LuaObject package = globals.GetByName("package"); package.IsTable())
        package.SetString("path", Detail::kScriptSearchPath);
}
} // namespace LSD

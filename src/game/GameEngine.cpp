#include "game/GameEngine.h"

#include "display/Driver.h"
#include "framework/GameInitializer.h"
#include "gui/GUI/Dialog.h"
#include "gui/GUI/DialogStack.h"
#include "gui/GUI/WindowHandler.h"
#include "platform/lua/LuaObject.h"

namespace Orvane
{
GameEngine::GameEngine(GAF::GameInitializer& initializer) : GAF::GameEngine(initializer, &menus_), menus_(initializer)
{
}

void GameEngine::PostInitialize()
{
    menus_.PushMenu("MainMenu");
    for (const char* name : {"MainMenu", "ConfirmExit"})
        if (GUI::Dialog* dialog = menus_.FindMenu(name))
            dialog->EscapeSignal.connect([this] { OpenExitMenu(); });
}

void GameEngine::OpenExitMenu()
{
    const LuaPlus::LuaObject toggle = Initializer().LuaState()->GetGlobal("ToggleExit");
    if (!toggle.IsBoolean() || toggle.GetBoolean())
        menus_.ToggleMenu("ConfirmExit");
}

void GameEngine::Render()
{
    if (!BeginScene())
        return;
    RenderInterfacePass();
    EndScene();
}

void GameEngine::RenderInterfacePass()
{
    DPY::Driver* driver = DPY::Driver::InstancePointer();
    if (!driver)
        return;
    const DPY::ScopedBlend blend(DPY::kBlendSrcAlpha, DPY::kBlendInvSrcAlpha);
    const bool depthTest = driver->GetZEnable();
    const bool depthWrite = driver->GetZWriteEnable();
    const int32_t fog = driver->GetFogMode();
    driver->SetZEnable(false);
    driver->SetZWriteEnable(false);
    driver->SetFogMode(DPY::kFogOff);
    RenderInterface();
    if (GUI::WindowHandler* gui = GUI::WindowHandler::InstancePointer(); gui && gui->Dialogs)
        for (size_t i = static_cast<size_t>(gui->Dialogs->TopModalIndex); i < gui->Dialogs->Items.size(); ++i)
            gui->Dialogs->Items[i]->Render();
    driver->SetFogMode(fog);
    driver->SetZWriteEnable(depthWrite);
    driver->SetZEnable(depthTest);
}
} // namespace Orvane

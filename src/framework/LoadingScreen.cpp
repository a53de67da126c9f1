#include "framework/LoadingScreen.h"

#include "core/SYS/GlobalSignals.h"
#include "core/SYS/MessagePump.h"
#include "framework/Application.h"
#include "framework/GameEngine.h"
#include "gui/GUI/DialogStack.h"
#include "gui/GUI/Label.h"
#include "gui/GUI/Translate.h"
#include "gui/GUI/WindowHandler.h"

namespace GAF
{
void LoadingScreen::Load(const std::string& fileName)
{
    dialog_.LoadWidgetFromFile("LoadingScreenDialog", fileName);
    dialog_.Modal = true;
    dialog_.EscapeSignal.connect([] {});
    label_ = dynamic_cast<GUI::Label*>(GUI::FindFirstWidgetIf(
        [](GUI::Widget* widget) { return widget->Name == "Label" && dynamic_cast<GUI::Label*>(widget); },
        &dialog_.Container));
}

void LoadingScreen::Show()
{
    progress = 0;
    if (GUI::WindowHandler* gui = GUI::WindowHandler::InstancePointer(); gui && gui->Dialogs)
        gui->Dialogs->Push(&dialog_);
    SetText("Loading...");
}

void LoadingScreen::SetText(const std::string& text)
{
    if (!label_ || label_->Text == text)
        return;
    label_->SetText(GUI::Translate(text));
    Update();
}

void LoadingScreen::Update()
{
    // While set, a suspended window stops neither the engine, the message pump nor the clock.
    const bool wasDrawing = SYS::LoadingScreenDrawing;
    SYS::LoadingScreenDrawing = true;
    struct Restore
    {
        bool value;
        ~Restore() { SYS::LoadingScreenDrawing = value; }
    } restore{wasDrawing};

    SYS::PumpMessages();
    if (progressBar_ && static_cast<float>(progress) != progressBar_->Value())
        progressBar_->SetValue(static_cast<float>(progress));
    if (GameEngine* engine = Application.engine)
    {
        engine->Step();
        engine->Render();
    }
}
} // namespace GAF

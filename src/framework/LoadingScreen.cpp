#include "framework/LoadingScreen.h"

#include "core/SYS/GlobalSignals.h"
#include "core/SYS/MessagePump.h"
#include "framework/Application.h"
#include "framework/GameEngine.h"
#include "gui/GUI/Translate.h"


namespace GAF
{
// The dialog comes with the GUI toolkit; until then there is no label and no bar.
void LoadingScreen::Load(const std::string&) {}

void LoadingScreen::Show()
{
    progress = 0;
    SetText("Loading...");
}

void LoadingScreen::SetText(const std::string& text)
{
    if (!label_ || label_->Text() == text)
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

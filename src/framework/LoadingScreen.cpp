/*
 * Builds the loading dialog from a UI file, puts it on the GUI dialog stack and then draws frames
 * itself. Each text change or Update pumps messages, moves the bar to progress, and steps and
 * renders the engine. Load must run first so that the label and the bar are found. Without them,
 * text and bar changes are skipped.
 */
#include "framework/LoadingScreen.h"

#include "core/SYS/GlobalSignals.h"
#include "core/SYS/MessagePump.h"
#include "framework/Application.h"
#include "framework/GameEngine.h"
#include "gui/GUI/DialogStack.h"
#include "gui/GUI/Label.h"
#include "gui/GUI/ProgressBar.h"
#include "gui/GUI/Translate.h"
#include "gui/GUI/WindowHandler.h"

namespace GAF
{
namespace
{
// The dialog's widget of that name and class, null when it has none.
template <class W> W* FindChild(GUI::Dialog& dialog, const char* name)
{
    // The predicate has already checked the class with dynamic_cast, so the static_cast only
    // changes the pointer's type, and null stays null.
    return static_cast<W*>(GUI::FindFirstWidgetIf(
        [name](GUI::Widget* widget) { return widget->Name == name && dynamic_cast<W*>(widget); }, &dialog.Container));
}
} // namespace

void LoadingScreen::Load(const std::string& fileName)
{
    dialog_.LoadWidgetFromFile("LoadingScreenDialog", fileName);
    dialog_.Modal = true;
    dialog_.EscapeSignal.connect([] {});
    label_ = FindChild<GUI::Label>(dialog_, "Label");
    progressBar_ = FindChild<GUI::ProgressBar>(dialog_, "ProgressBar");
}

void LoadingScreen::Show()
{
    progress = 0;
    // With no window handler or no dialog stack, the dialog is not pushed, but progress and text
    // are still set.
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

void LoadingScreen::SetMaximum(uint32_t maximum)
{
    maximum_ = maximum;
    if (progressBar_)
        progressBar_->SetMaximum(static_cast<float>(maximum));
}

void LoadingScreen::Update()
{
    // While set, a suspended window stops neither the engine, the message pump nor the clock.
    const bool wasDrawing = SYS::LoadingScreenDrawing;
    SYS::LoadingScreenDrawing = true;
    // The guard's destructor puts the previous flag back on every way out of Update. A nested
    // Update therefore leaves the flag set until the outermost one returns.
    struct Restore
    {
        bool value;
        ~Restore() { SYS::LoadingScreenDrawing = value; }
    } restore{wasDrawing};

    SYS::PumpMessages();
    if (progressBar_)
        progressBar_->SetValue(static_cast<float>(progress));
    // Before an engine exists, messages are still pumped and the bar set, but no frame is drawn.
    if (GameEngine* engine = Application.engine)
    {
        engine->Step();
        engine->Render();
    }
}
} // namespace GAF

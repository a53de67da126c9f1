#pragma once

#include "core/SYS/Singleton.h"
#include "gui/GUI/Dialog.h"

#include <cstdint>
#include <string>

namespace GUI
{
class Label;
class ProgressBar;
} // namespace GUI

namespace GAF
{
// A modal dialog with a text and a progress bar that draws whole frames by itself while
// a level loads and the main loop is blocked.
class LoadingScreen : public SYS::Singleton<LoadingScreen>
{
public:
    // Loads "LoadingScreenDialog" from the ".ui" document into the modal dialog, which
    // Escape leaves open; its label is the child named "Label", its bar the one named "ProgressBar".
    void Load(const std::string& fileName);
    // Progress 0, the dialog on top of the dialog stack, "Loading...".
    void Show();
    // A different text is translated, shown, and a frame is drawn.
    void SetText(const std::string& text);
    // Draws one frame at the current progress, even while the window is suspended.
    void Update();

    GUI::Dialog& Dialog() { return dialog_; }
    GUI::Label* Label() const { return label_; }
    GUI::ProgressBar* ProgressBar() const { return progressBar_; }

    uint32_t Maximum() const { return maximum_; }
    // Also the bar's maximum, so that the bar shows the progress as a part of it.
    void SetMaximum(uint32_t maximum);

    uint32_t progress = 0;

private:
    GUI::Dialog dialog_;
    uint32_t maximum_ = 100;
    GUI::Label* label_ = nullptr;
    GUI::ProgressBar* progressBar_ = nullptr;
};
} // namespace GAF

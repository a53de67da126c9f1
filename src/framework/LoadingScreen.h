#pragma once

#include "core/SYS/Singleton.h"

#include <cstdint>
#include <string>

namespace GAF
{
// A dialog with a text and a progress bar that draws whole frames by itself while a
// level loads and the main loop is blocked.
class LoadingScreen : public SYS::Singleton<LoadingScreen>
{
public:
    // The dialog's text label as the loading screen uses it.
    class TextWidget
    {
    public:
        virtual ~TextWidget() = default;
        virtual const std::string& Text() const = 0;
        virtual void SetText(const std::string& text) = 0;
    };
    // The dialog's progress bar: SetValue recomputes the fill and emits "changed()".
    class ProgressWidget
    {
    public:
        virtual ~ProgressWidget() = default;
        virtual float Value() const = 0;
        virtual void SetValue(float value) = 0;
    };

    // Loads "LoadingScreenDialog" from the ".ui" document; its label and bar are found by name.
    void Load(const std::string& fileName);
    // Progress 0, the dialog on top of the dialog stack, "Loading...".
    void Show();
    // A different text is translated, shown, and a frame is drawn.
    void SetText(const std::string& text);
    // Draws one frame at the current progress, even while the window is suspended.
    void Update();

    void SetWidgets(TextWidget* label, ProgressWidget* progressBar)
    {
        label_ = label;
        progressBar_ = progressBar;
    }

    uint32_t maximum = 100;
    uint32_t progress = 0;

private:
    TextWidget* label_ = nullptr;
    ProgressWidget* progressBar_ = nullptr;
};
} // namespace GAF

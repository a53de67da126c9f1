#pragma once

#include "gui/GUI/Frame.h"

#include <string>

namespace GUI
{
class LineEdit;
class ToolButton;

// A frame holding a float value in a range, snapped to a step, shown as a handle (the slider
// texture) along a track: vertical sliders grow downward, horizontal ones rightward. Presses on
// the track move a page, dragging moves the handle, the GUI scroll command moves steps. The value
// model of the scroll bar and the spin box, which add step buttons and a line edit.
class Slider : public Frame
{
public:
    // Vertical, pressable and scrollable.
    Slider();
    ~Slider() override;

    // (0, amount) from the root's scroll command.
    void Scroll(float dx, float dy) override;
    void Draw() override;
    void UpdateWidth() override;
    void UpdateHeight() override;
    // The colour, then the handle.
    void Refresh() override;
    void RegisterLuaMethods(const LuaPlus::LuaObject& table) override;

    // Snapped and clamped; a change moves the handle and emits "changed()".
    void SetValue(float value);
    // The value is set again against the new bounds.
    void SetMinimum(float minimum);
    void SetMaximum(float maximum);
    // At least 0.001; the value is set again.
    void SetStep(float step);
    // At least the step.
    void SetPageStep(float pageStep);
    void SetWrapping(bool wrapping) { Wrapping = wrapping; }
    bool IsWrapping() const { return Wrapping; }
    void SetFormat(const std::string& format);
    const std::string& GetFormat() const { return Format; }
    float GetValue() const { return Value; }
    float GetMinimum() const { return Minimum; }
    float GetMaximum() const { return Maximum; }
    float GetStep() const { return Step; }
    float GetPageStep() const { return PageStep; }
    // 1 horizontal, anything else vertical; the slider stretches along its axis only.
    void SetOrientation(int32_t orientation);
    // A nine-patch handle follows the page size; any other keeps the texture's length.
    void SetSliderTexture(GUI::Texture* texture);

    // Stepping past an end lands on the other end when wrapping.
    void Increment();
    void Decrement();
    void PageUp();
    void PageDown();
    // The handle's length along the axis.
    int32_t GetButtonSize() const;
    void UpdateHandle();
    // The value as the spin box's line edit shows it: through Format, or seven significant digits.
    std::string FormatValue();
    // The spin box's two directions: the line edit's committed text shows the value; a committed
    // number sets the value (snapped, and shown again), other text is replaced by the value.
    void UpdateLineEdit(LineEdit* edit);
    void UpdateFromLineEdit(LineEdit* edit);

    // Not focusable; placed beside the slider by the scroll bar and spin box factories.
    ToolButton* DecrementButton = nullptr;
    ToolButton* IncrementButton = nullptr;
    // Shared, not owned.
    GUI::Texture* SliderTexture = nullptr;
    // In the coordinates of the widget's own rectangle.
    GUI::Rect HandleRect;
    float Step = 1.0f;
    float PageStep = 10.0f;
    float Minimum = 0.0f;
    float Maximum = 100.0f;
    float Value = 0.0f;
    // A format string of boost's format library, applied to the value; empty for the plain text.
    std::string Format;
    int32_t Orientation = 0;
    // Steps per unit of the scroll command.
    float ScrollFactor = 3.0f;
    bool Wrapping = false;
    bool FixedHandle = true;

private:
    void SetBound(float Slider::*bound, float value);
    // x, y from the widget's corner: a press beside the handle moves a page towards it.
    void OnPressed(int x, int y);
    // The handle's centre follows the mouse.
    void OnDragged();

    // A format the library refused is reported once.
    bool formatReported_ = false;
};

// "GUI::Slider": the slider's properties, entered in no class-name map; the scroll bar and spin
// box factories chain to it.
using SliderFactory = XMLFactory<Slider, FrameFactory>;
template <> SliderFactory& SliderFactory::Instance();
} // namespace GUI

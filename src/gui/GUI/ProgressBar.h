#pragma once

#include "gui/GUI/Frame.h"

namespace GUI
{
class OffsetDecoratorTextureProperties;

// A frame that shows a value between two bounds as a filled part of its rectangle, from the left
// (horizontal) or from the bottom (vertical): the bar texture cut to the filled fraction, a
// nine-patch bar stretched over it, or without bar texture a rectangle of the widget's colour.
class ProgressBar : public Frame
{
public:
    // Stretches in width only.
    ProgressBar();
    ~ProgressBar() override;

    void Draw() override;
    void RegisterLuaMethods(const LuaPlus::LuaObject& table) override;

    // Ratio from the bounds and the value; code that writes them directly calls it after.
    void UpdateRatio();
    // A different value emits "changed()".
    void SetValue(float value);
    void SetMinimum(float minimum);
    void SetMaximum(float maximum);
    float GetValue() const { return Value; }
    float GetMinimum() const { return Minimum; }
    float GetMaximum() const { return Maximum; }
    // 1 horizontal, anything else vertical.
    void SetOrientation(int32_t orientation);
    int32_t GetOrientation() const { return Orientation; }
    // Null for none.
    void SetBarTexture(GUI::Texture* texture);
    GUI::Texture* GetBarTexture() const { return BarTexture; }

    // Shared, not owned.
    GUI::Texture* BarTexture = nullptr;
    // Owned: the part of the bar texture under the filled part; exists exactly with BarTexture.
    OffsetDecoratorTextureProperties* BarDecorator = nullptr;
    float Minimum = 0.0f;
    float Maximum = 100.0f;
    // Not clamped to the bounds.
    float Value = 0.0f;
    // In [0, 1].
    float Ratio = 0.0f;
    int32_t Orientation = 1;
};

// "QProgressBar".
using ProgressBarFactory = XMLFactory<ProgressBar, FrameFactory>;
template <> ProgressBarFactory& ProgressBarFactory::Instance();

// How far value lies from minimum towards maximum, as a part of the range (not clamped).
float RangeFraction(float value, float minimum, float maximum);
} // namespace GUI

/*
 * Keeps a float value between Minimum and Maximum, snapped to Step, and places a handle rectangle
 * for it along the widget's axis. Every setter and every input path ends in SetValue, which stores
 * a changed value, recomputes HandleRect through UpdateHandle and emits the changed signal. Bound
 * and texture changes call UpdateHandle themselves, because the handle's place depends on them
 * even when the value stays. Track presses move a page, drags follow the mouse and scroll commands
 * move steps. A line edit can show and set the value through FormatValue and UpdateFromLineEdit,
 * and the factory instance maps XML properties, including both step buttons, onto these setters.
 */
#include "gui/GUI/Slider.h"

#include "core/LUA/Binding.h"
#include "core/SYS/Report.h"
#include "gui/GUI/Button.h"
#include "gui/GUI/Container.h"
#include "gui/GUI/LineEdit.h"
#include "gui/GUI/ParsedXML.h"
#include "gui/GUI/ProgressBar.h"
#include "gui/GUI/Texture.h"
#include "gui/GUI/TextureProperties.h"
#include "gui/GUI/WidgetProperties.h"
#include "input/DeviceManager.h"
#include "input/MouseDevice.h"

#include <algorithm>
#include <boost/format.hpp>
#include <cmath>
#include <locale>
#include <sstream>

namespace GUI
{
namespace
{
// The smallest step SetStep accepts; smaller or negative steps are raised to it.
constexpr float kSmallestStep = 0.001f;
const char kSliderClass[] = "GUI::Slider";

// A whole text that is a number, surrounding blanks allowed.
bool ParseFloat(const std::string& text, float& value)
{
    std::istringstream in(text);
    // The classic locale makes the decimal point a '.' whatever the global locale is.
    in.imbue(std::locale::classic());
    in >> value;
    // The extraction skips leading blanks and ws skips trailing ones; any other leftover, as in
    // "1.5x", leaves eof unset and the parse fails.
    return !in.fail() && (in >> std::ws).eof();
}

// A step button made from the property's "widget" element; a widget of another kind is dropped.
template <ToolButton* Slider::*Slot>
bool ReadStepButton(ParsedXML* document, Slider* slider, const xercesc::DOMElement* value)
{
    // Any other tag returns false and leaves the slot as it was.
    if (XML::GetTagName(value) != Vocabulary[kWidgetTag])
        return false;
    Widget* widget = document->CreateWidgetFromElement(value);
    auto* button = dynamic_cast<ToolButton*>(widget);
    if (!button)
    {
        // The created widget is not a ToolButton, so it is deleted here and nothing keeps it.
        delete widget;
        return false;
    }
    button->SetFocusable(false);
    // Slot names which button member receives the widget, so one function serves both step-button
    // properties.
    slider->*Slot = button;
    return true;
}
} // namespace

Slider::Slider()
{
    // Vertical, which also sets the stretch flags to match.
    SetOrientation(0);
    Pressable = true;
    Scrollable = true;
    // The pressed signal's coordinates go to OnPressed; the drag handler ignores its coordinates
    // and reads the mouse device itself.
    ConnectXYSignal(SYS::Symbol(Vocabulary[kPressedSignal]), [this](Widget*, int x, int y) { OnPressed(x, y); });
    ConnectXYSignal(SYS::Symbol(Vocabulary[kDragSignal]), [this](Widget*, int, int) { OnDragged(); });
}

Slider::~Slider()
{
    SliderTexture = nullptr;
    DecrementButton = IncrementButton = nullptr;
}

void Slider::SetValue(float value)
{
    // The nearest multiple of the step from the minimum, halves up; a step beyond the range
    // leaves only the two ends, a range of zero only the minimum.
    const float range = Maximum - Minimum;
    const float step = Step <= range ? Step : range;
    // With Minimum 0, Step 3 and value 10: floor(10 / 3 + 0.5) = 3, giving 9. Value 100 gives
    // floor(33.83) = 33, so 99, which is below Maximum and kept.
    const float snapped = std::floor((value - Minimum) / step + 0.5f) * step + Minimum;
    // With a zero step the product is NaN, which fails this comparison and the next, so the result
    // falls to Minimum.
    const float low = snapped > Minimum ? snapped : Minimum;
    const float result = Maximum > low ? low : Maximum;
    // An unchanged result neither moves the handle nor emits, so repeated sets are silent.
    if (result == Value)
        return;
    Value = result;
    UpdateHandle();
    Call(Vocabulary[kChangedSignal]);
}

void Slider::SetMinimum(float minimum)
{
    SetBound(&Slider::Minimum, minimum);
}

void Slider::SetMaximum(float maximum)
{
    SetBound(&Slider::Maximum, maximum);
}

void Slider::SetBound(float Slider::*bound, float value)
{
    // SetValue updates the handle only when the value changes, but a moved bound shifts the
    // value's place on the track, so the change is recorded before storing and acted on after.
    const bool changed = value != this->*bound;
    this->*bound = value;
    SetValue(Value);
    if (changed)
        UpdateHandle();
}

void Slider::SetStep(float step)
{
    Step = step > kSmallestStep ? step : kSmallestStep;
    SetValue(Value);
}

void Slider::SetPageStep(float pageStep)
{
    // With Step 1 and pageStep 0.5, PageStep becomes 1; an unchanged page size skips the handle
    // update.
    const float page = pageStep > Step ? pageStep : Step;
    if (page == PageStep)
        return;
    PageStep = page;
    UpdateHandle();
}

void Slider::SetFormat(const std::string& format)
{
    Format = format;
    // A new format gets its own one-time error report.
    formatReported_ = false;
}

void Slider::SetOrientation(int32_t orientation)
{
    Orientation = orientation == 1 ? 1 : 0;
    HorizontalStretch = Orientation == 1 ? 1 : 0;
    VerticalStretch = Orientation == 1 ? 0 : 1;
}

void Slider::SetSliderTexture(GUI::Texture* texture)
{
    SliderTexture = texture;
    // No texture also counts as fixed, so UpdateHandle never scales a missing handle.
    FixedHandle = !texture || (texture->Properties->GetBlockWidth() == 0 && texture->Properties->GetBlockHeight() == 0);
    UpdateHandle();
}

void Slider::Increment()
{
    // Wrapping needs the value exactly on the end. Without it, Maximum 100, Step 1 and Value 100
    // give 101, which SetValue clamps back to 100 without emitting.
    SetValue(Wrapping && Value == Maximum ? Minimum : Value + Step);
}

void Slider::Decrement()
{
    SetValue(Wrapping && Value == Minimum ? Maximum : Value - Step);
}

void Slider::PageUp()
{
    // Pages never wrap; SetValue clamps a page past either end.
    SetValue(Value + PageStep);
}

void Slider::PageDown()
{
    SetValue(Value - PageStep);
}

int32_t Slider::GetButtonSize() const
{
    return Orientation == 1 ? HandleRect.width : HandleRect.height;
}

void Slider::UpdateHandle()
{
    const float range = Maximum - Minimum;
    const float fraction = RangeFraction(Value, Minimum, Maximum);
    const GUI::Rect& r = GetRect();
    const bool horizontal = Orientation == 1;
    // Without a slider texture both lengths stay 0, so the handle has no length and sits at the
    // rectangle's start.
    float handle = 0.0f, track = 0.0f;
    if (SliderTexture)
    {
        handle = float(horizontal ? SliderTexture->Width : SliderTexture->Height);
        track = float(horizontal ? r.width : r.height);
    }
    if (!FixedHandle)
        handle = std::max(handle, track * PageStep / (PageStep + range));
    // Half-way offsets go to the even neighbour, as the floating-point unit rounds.
    const int32_t offset = int32_t(std::nearbyint((track - handle) * fraction + 0.5f));
    // With that handle and a fraction of 0.5 from RangeFraction, the offset is (200 - 18.2) × 0.5
    // + 0.5 ≈ 91.4, rounded to 91, and the length is 18.
    const int32_t length = int32_t(std::nearbyint(handle));
    // Across the axis the handle spans the full rectangle.
    if (horizontal)
        HandleRect = GUI::Rect{r.x + offset, r.y, length, r.height};
    else
        HandleRect = GUI::Rect{r.x, r.y + offset, r.width, length};
}

std::string Slider::FormatValue()
{
    if (!Format.empty())
    {
        try
        {
            // A format the library rejects throws, and the code falls through to the plain text
            // below.
            return (boost::format(Format) % Value).str();
        }
        catch (const boost::io::format_error& error)
        {
            if (!formatReported_)
                SYS::Report(SYS::Error, 0,
                            "GUI: the format \"%s\" of %s cannot write a value (%s); plain numbers shown",
                            Format.c_str(), Name.c_str(), error.what());
            formatReported_ = true;
        }
    }
    return FloatToText(Value);
}

void Slider::UpdateLineEdit(LineEdit* edit)
{
    edit->SetCommittedText(FormatValue());
}

void Slider::UpdateFromLineEdit(LineEdit* edit)
{
    // A read-only edit neither sets the value nor has its text replaced.
    if (edit->ReadOnly)
        return;
    float value;
    if (ParseFloat(edit->CommittedText, value))
        SetValue(value);
    // Always rewritten, because SetValue emits nothing when the snapped value equals the current
    // one; without this, an unparsed or merely snapped entry would stay as typed.
    UpdateLineEdit(edit);
}

void Slider::Scroll(float dx, float dy)
{
    // With Step 1 and the default ScrollFactor 3, one unit of dy adds 3; the spin box's factor of
    // -1 makes each unit subtract one step.
    SetValue((dx + dy) * Step * ScrollFactor + Value);
}

void Slider::OnPressed(int x, int y)
{
    const GUI::Rect& r = GetRect();
    const bool horizontal = Orientation == 1;
    // The press point is relative to the widget's corner; adding r's position puts it in the same
    // coordinates as HandleRect.
    const int32_t point = horizontal ? x + r.x : y + r.y;
    const int32_t start = horizontal ? HandleRect.x : HandleRect.y;
    const int32_t length = horizontal ? HandleRect.width : HandleRect.height;
    // A press on the handle itself, its ends included, changes nothing and leaves the move to
    // dragging.
    if (point < start)
        PageDown();
    else if (point > start + length)
        PageUp();
}

void Slider::OnDragged()
{
    IPT::DeviceManager* devices = IPT::DeviceManager::Get();
    IPT::MouseDevice* mouse = devices ? devices->GetMouse() : nullptr;
    // Without a device manager or a mouse, the drag is ignored.
    if (!mouse)
        return;
    const SPM::V2d position = mouse->GetPosition();
    const GUI::Rect& r = GetRect();
    const bool horizontal = Orientation == 1;
    // The track's start, offset by the parent's child origin so that it can be compared with the
    // mouse position.
    const float origin = float(horizontal ? r.x : r.y) +
                         float(Parent ? (horizontal ? Parent->ChildOriginX() : Parent->ChildOriginY()) : 0);
    const int32_t handle = horizontal ? HandleRect.width : HandleRect.height;
    const int32_t length = horizontal ? r.width : r.height;
    // Half the handle is taken off (integer half, so 21 gives 10) so that the handle's centre
    // follows the pointer.
    const float along = (horizontal ? position.x : position.y) - origin - float(handle / 2);
    // Track 200, handle 20 and pointer 110 past the origin give along 100 and fraction 100 / 180 ≈
    // 0.56, so 55.6 in 0..100, snapped to 56 with step 1. A handle filling the track gives
    // Minimum, and SetValue clamps fractions outside 0..1.
    const float fraction = handle < length ? along / float(length - handle) : 0.0f;
    SetValue(Minimum + (Maximum - Minimum) * fraction);
}

void Slider::Draw()
{
    // The frame draws first, so the handle draws over it.
    Frame::Draw();
    if (SliderTexture)
        SliderTexture->Draw(Color, HandleRect);
}

void Slider::UpdateWidth()
{
    // The larger of the two textures' minimum widths, with 0 for a missing texture.
    ClampWidth(std::max(SliderTexture ? SliderTexture->MinimumWidth() : 0u, Texture ? Texture->MinimumWidth() : 0u));
}

void Slider::UpdateHeight()
{
    ClampHeight(std::max(SliderTexture ? SliderTexture->MinimumHeight() : 0u, Texture ? Texture->MinimumHeight() : 0u));
}

void Slider::Refresh()
{
    UpdateColor();
    UpdateHandle();
}

void Slider::RegisterLuaMethods(const LuaPlus::LuaObject& table)
{
    LUA::RegisterMethod<Slider>(table, "SetValue", &Slider::SetValue);
    LUA::RegisterMethod<Slider>(table, "GetValue", &Slider::GetValue);
    // Value is a second name for GetValue.
    LUA::RegisterMethod<Slider>(table, "Value", &Slider::GetValue);
    LUA::RegisterMethod<Slider>(table, "SetMinimum", &Slider::SetMinimum);
    LUA::RegisterMethod<Slider>(table, "GetMinimum", &Slider::GetMinimum);
    LUA::RegisterMethod<Slider>(table, "SetMaximum", &Slider::SetMaximum);
    LUA::RegisterMethod<Slider>(table, "GetMaximum", &Slider::GetMaximum);
    LUA::RegisterMethod<Slider>(table, "SetStep", &Slider::SetStep);
    LUA::RegisterMethod<Slider>(table, "GetStep", &Slider::GetStep);
    LUA::RegisterMethod<Slider>(table, "SetPageStep", &Slider::SetPageStep);
    LUA::RegisterMethod<Slider>(table, "GetPageStep", &Slider::GetPageStep);
    LUA::RegisterMethod<Slider>(table, "SetWrapping", &Slider::SetWrapping);
    LUA::RegisterMethod<Slider>(table, "IsWrapping", &Slider::IsWrapping);
    LUA::RegisterObjectFunction<Slider>(table, "SetFormat",
                                        [](Slider& self, std::string format) { self.SetFormat(format); });
    LUA::RegisterObjectFunction<Slider>(table, "GetFormat", [](Slider& self) { return self.Format; });
    LUA::RegisterMethod<Slider>(table, "GetButtonSize", &Slider::GetButtonSize);
}

template <> SliderFactory& SliderFactory::Instance()
{
    // Built on the first call and kept; the lambda registers every property before any caller sees
    // the factory.
    static SliderFactory* instance = []
    {
        auto* factory = new SliderFactory(kSliderClass);
        factory->RegisterProperty(Vocabulary[kButtonTextureProperty], &ReadTextureProperty<&Slider::SetSliderTexture>,
                                  &WriteTextureProperty<&Slider::SliderTexture>);
        factory->RegisterProperty(Vocabulary[kMinimumProperty], &ReadFloatProperty<&Slider::SetMinimum>,
                                  &WriteFloatProperty<&Slider::Minimum>);
        factory->RegisterProperty(Vocabulary[kMaximumProperty], &ReadFloatProperty<&Slider::SetMaximum>,
                                  &WriteFloatProperty<&Slider::Maximum>);
        factory->RegisterProperty(Vocabulary[kValueProperty], &ReadFloatProperty<&Slider::SetValue>,
                                  &WriteFloatProperty<&Slider::Value>);
        factory->RegisterProperty(Vocabulary[kSingleStepProperty], &ReadFloatProperty<&Slider::SetStep>,
                                  &WriteFloatProperty<&Slider::Step>);
        factory->RegisterProperty(Vocabulary[kPageStepProperty], &ReadFloatProperty<&Slider::SetPageStep>,
                                  &WriteFloatProperty<&Slider::PageStep>);
        factory->RegisterProperty(Vocabulary[kWrappingProperty], &ReadBoolProperty<&Slider::SetWrapping>,
                                  &WriteBoolProperty<&Slider::Wrapping>);
        factory->RegisterProperty(Vocabulary[kFormatProperty], &ReadStringProperty<&Slider::SetFormat>,
                                  &WriteStringProperty<&Slider::Format>);
        factory->RegisterProperty(Vocabulary[kOrientationProperty], &ReadOrientationProperty<&Slider::SetOrientation>,
                                  &WriteOrientationProperty<&Slider::Orientation>);
        // The step buttons have only a reader: they are created from XML but never written back.
        factory->RegisterProperty(Vocabulary[kSliderDecrButtonProperty], &ReadStepButton<&Slider::DecrementButton>,
                                  nullptr);
        factory->RegisterProperty(Vocabulary[kSliderIncrButtonProperty], &ReadStepButton<&Slider::IncrementButton>,
                                  nullptr);
        return factory;
    }();
    return *instance;
}
} // namespace GUI

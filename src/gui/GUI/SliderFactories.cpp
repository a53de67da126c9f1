/*
 * Builds scroll bars and spin boxes around a Slider whose properties the SliderFactory reads. A
 * scroll bar is the bare slider unless step buttons were given. With buttons, it becomes a wrapper
 * container whose tight box lines up the decrement button, the slider and the increment button
 * along the slider's axis. A spin box puts a textureless slider behind a row holding a line edit
 * and a column of step buttons, and changed-signal handlers on each side update the other.
 * Register enters the factories in the window handler under their class names.
 */
#include "gui/GUI/SliderFactories.h"

#include "gui/GUI/Button.h"
#include "gui/GUI/Container.h"
#include "gui/GUI/LayoutBox.h"
#include "gui/GUI/LineEdit.h"
#include "gui/GUI/WindowHandler.h"

#include <functional>

namespace GUI
{
namespace
{
// The button's press runs the step; the pressed point does not matter.
void OnPress(ToolButton* button, std::function<void()> step)
{
    // The step is copied into the handler, so the caller's function object may go away afterwards.
    button->ConnectXYSignal(SYS::Symbol(Vocabulary[kPressedSignal]), [step](Widget*, int, int) { step(); });
}

// The container's layout, recomputed.
void Install(Container* container, Layout* box)
{
    container->InstallLayout(box);
    container->RecomputeLayout();
}
} // namespace

void ScrollbarFactory::Register(WindowHandler& handler)
{
    // Static, so repeated registration enters the same instance.
    static ScrollbarFactory* const factory = new ScrollbarFactory(Vocabulary[kQScrollBar]);
    handler.WidgetFactories[factory->ClassName] = factory;
}

Widget* ScrollbarFactory::Create(ParsedXML* document, const xercesc::DOMElement* element)
{
    auto* slider = new Slider;
    Read(slider, document, element);
    // Without step buttons no wrapper is made.
    if (!slider->DecrementButton && !slider->IncrementButton)
        return slider;
    Container* container = ContainerFactory::CreateWrapper(document, slider);
    LayoutBox* box;
    if (slider->Orientation == 1)
    {
        // The wrapper stretches along the slider's axis, as the slider does.
        container->HorizontalStretch = 1;
        box = CreateTightBox<LayoutHBox>(document);
    }
    else
    {
        container->VerticalStretch = 1;
        box = CreateTightBox<LayoutVBox>(document);
    }
    Install(container, box);
    // The decrement button goes before the slider and the increment button after it, each press
    // stepping the value once.
    if (ToolButton* button = slider->DecrementButton)
    {
        OnPress(button, [slider] { slider->Decrement(); });
        box->AppendWidget(button);
    }
    box->AppendWidget(slider);
    if (ToolButton* button = slider->IncrementButton)
    {
        OnPress(button, [slider] { slider->Increment(); });
        box->AppendWidget(button);
    }
    return container;
}

void SpinBoxFactory::Register(WindowHandler& handler)
{
    for (const int word : {kQSpinBox, kQDoubleSpinBox})
    {
        auto* factory = new SpinBoxFactory(Vocabulary[word]);
        handler.WidgetFactories[factory->ClassName] = factory;
    }
}

Widget* SpinBoxFactory::Create(ParsedXML* document, const xercesc::DOMElement* element)
{
    auto* slider = new Slider;
    Read(slider, document, element);
    auto* edit = static_cast<LineEdit*>(LineEditFactory::Instance().Create(document, element));
    Container* container = ContainerFactory::CreateWrapper(document, slider);
    // The wrapper takes the slider's stretch. The slider then fills the wrapper with its textures
    // cleared, so it draws no track or handle but still takes the scroll over the whole box.
    container->HorizontalStretch = slider->HorizontalStretch;
    container->VerticalStretch = slider->VerticalStretch;
    container->AddChild(unsigned(container->Children.size()), slider);
    // Each scroll unit moves the value one step against the unit's sign.
    slider->ScrollFactor = -1.0f;
    slider->HorizontalStretch = 1;
    slider->VerticalStretch = 1;
    slider->ClearTextures();
    auto* row = CreateTightBox<LayoutHBox>(document);
    row->HorizontalAlignment = row->VerticalAlignment = 2;
    Install(container, row);
    // Without a line edit the box holds only the textureless slider.
    if (!edit)
        return container;
    edit->SetPosition(0, 0);
    // Right-aligned text, with Dirty set so that the next use lays it out again.
    edit->TextBlock.HorizontalAlignment = 3;
    edit->StoredAlignment.Horizontal = 3;
    edit->TextBlock.Dirty = true;
    // From edit to slider: a committed number sets the value, and anything else is replaced by the
    // current value.
    edit->ConnectSignal(SYS::Symbol(Vocabulary[kChangedSignal]),
                        [slider, edit](Widget*) { slider->UpdateFromLineEdit(edit); });
    row->AppendWidget(edit);
    // From slider to edit: each value change rewrites the committed text; the call after shows the
    // value read from XML.
    slider->ConnectSignal(SYS::Symbol(Vocabulary[kChangedSignal]),
                          [slider, edit](Widget*) { slider->UpdateLineEdit(edit); });
    slider->UpdateLineEdit(edit);
    if (!slider->IncrementButton && !slider->DecrementButton)
        return container;
    auto* column = CreateTightBox<LayoutVBox>(document);
    column->HorizontalAlignment = column->VerticalAlignment = 2;
    row->AddItem(column);
    // In the column after the edit, increment sits above decrement; each press leaves the edit's
    // text mode and steps the value.
    if (ToolButton* button = slider->IncrementButton)
    {
        OnPress(button, [edit] { edit->LeaveTextModeAndFocus(); });
        OnPress(button, [slider] { slider->Increment(); });
        column->AppendWidget(button);
    }
    if (ToolButton* button = slider->DecrementButton)
    {
        OnPress(button, [edit] { edit->LeaveTextModeAndFocus(); });
        OnPress(button, [slider] { slider->Decrement(); });
        column->AppendWidget(button);
    }
    return container;
}
} // namespace GUI

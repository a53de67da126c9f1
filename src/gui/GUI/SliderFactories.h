#pragma once

#include "gui/GUI/Slider.h"

namespace GUI
{
// "QScrollBar": the slider alone, or a box of its decrement button, the slider and its increment
// button, each button stepping the value.
class ScrollbarFactory : public XMLFactory<Slider, SliderFactory>
{
public:
    // Enters the one instance in the handler's widget factories.
    static void Register(WindowHandler& handler);

    Widget* Create(ParsedXML* document, const xercesc::DOMElement* element) override;

private:
    using XMLFactory::XMLFactory;
};

// "QSpinBox" and "QDoubleSpinBox", both float-valued: a line edit showing and editing the value of a
// bare slider beside the layout, with the increment button above the decrement button after it. The
// slider takes the wheel over the whole box, one step a unit downward.
class SpinBoxFactory : public XMLFactory<Slider, SliderFactory>
{
public:
    // Enters an instance under each class name in the handler's widget factories.
    static void Register(WindowHandler& handler);

    Widget* Create(ParsedXML* document, const xercesc::DOMElement* element) override;

private:
    using XMLFactory::XMLFactory;
};
} // namespace GUI

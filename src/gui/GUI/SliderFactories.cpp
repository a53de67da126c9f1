#include "gui/GUI/SliderFactories.h"

#include "gui/GUI/WindowHandler.h"

namespace GUI
{
void ScrollbarFactory::Register(WindowHandler& handler)
{
    static ScrollbarFactory* const factory = new ScrollbarFactory(Vocabulary[kQScrollBar]);
    handler.WidgetFactories[factory->ClassName] = factory;
}

Widget* ScrollbarFactory::Create(ParsedXML* document, const xercesc::DOMElement* element)
{
    auto* slider = new Slider;
    Read(slider, document, element);
    return slider;
}
} // namespace GUI

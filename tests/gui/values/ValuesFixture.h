#pragma once

#include "gui/textures/GuiWidgetFixture.h"
#include "support/XmlText.h"

#include <string>

namespace ZephTest
{
using RecordedQuad = DPY::Immediate2dQuad::RecordedQuad;

// "x,y,width,height", for comparisons that name what differs.
inline std::string RectText(const GUI::Rect& r)
{
    return std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.width) + "," +
           std::to_string(r.height);
}

// Value and 3D widgets over the recording display, with the ".ui" text of their properties.
class ValuesTest : public GuiWidgetTest
{
protected:
    // "tag:text" of the value element the register writes for the property.
    template <class Register, class W> static std::string Written(Register& level, W* widget, const std::string& name)
    {
        XmlText property("<property/>");
        auto* element = const_cast<xercesc::DOMElement*>(property.Root());
        level.Properties.at(name)->Write(widget, element);
        const xercesc::DOMElement* value = XML::FirstChildElement(element);
        std::string text;
        XML::GetText(value, text);
        return XML::GetTagName(value) + ":" + text;
    }

    // What the widget queues when drawn on its own.
    static std::vector<RecordedQuad> Drawn(GUI::Widget* widget)
    {
        Quads().ClearRecording();
        widget->Draw();
        return Recorded();
    }
};
} // namespace ZephTest

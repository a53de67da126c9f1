#include "gui/GUI/Translate.h"

#include "core/XML/Dom.h"
#include "platform/window/TextEncoding.h"

#include <libintl.h>
#include <xercesc/dom/DOMElement.hpp>

namespace GUI
{
std::string Translate(const std::string& text)
{
    return Win::Latin1FromUtf8(gettext(text.c_str()));
}

bool GetLatin1Text(const xercesc::DOMElement* element, std::string& text)
{
    std::string utf8;
    if (!XML::GetText(element, utf8))
        return false;
    text = Win::Latin1FromUtf8(utf8);
    return true;
}
} // namespace GUI

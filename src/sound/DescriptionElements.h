#pragma once

#include "core/XML/Dom.h"

#include <string>
#include <xercesc/dom/DOMElement.hpp>

// Walking the elements of sound description files.
namespace SND
{
// Calls visit on every child element of that tag, in document order.
template <class Visit> void ForEachChild(const xercesc::DOMElement* parent, const char* tag, Visit visit)
{
    for (const xercesc::DOMElement* child = XML::FindChildElement(parent, tag); child;
         child = XML::FindNextSiblingElement(child, tag))
        visit(child);
}

// The attribute's value, empty when absent.
inline std::string GetAttributeText(const xercesc::DOMElement* element, const char* name)
{
    std::string value;
    XML::GetAttribute(element, name, value);
    return value;
}

// The element's text, empty when it has none.
inline std::string GetElementText(const xercesc::DOMElement* element)
{
    std::string text;
    XML::GetText(element, text);
    return text;
}
} // namespace SND

/*
 * Reads a V3d from an XML element's x, y and z child elements, and returns true whatever was
 * found.
 */
#include "math/SPM/V3d.h"

#include "core/XML/Dom.h"

#include <xercesc/dom/DOMElement.hpp>

namespace SPM
{

bool V3d::ReadXml(V3d& v, const xercesc::DOMElement* element)
{
    XML::GetTextAsFloat(XML::FindChildElement(element, "x"), v.x);
    XML::GetTextAsFloat(XML::FindChildElement(element, "y"), v.y);
    XML::GetTextAsFloat(XML::FindChildElement(element, "z"), v.z);
    return true;
}

} // namespace SPM

#pragma once

#include <xercesc/util/XercesDefs.hpp>

XERCES_CPP_NAMESPACE_BEGIN
class DOMElement;
XERCES_CPP_NAMESPACE_END

namespace SPM
{

using XmlElement = XERCES_CPP_NAMESPACE::DOMElement;

// The first child element of element with that tag (case-sensitive), or null.
const XmlElement* FindChildXmlElement(const XmlElement* element, const char* tag);
// The child's trimmed text read whole as a float in the C locale; out is kept when it does not convert.
bool ReadChildXmlFloat(const XmlElement* element, const char* tag, float& out);

} // namespace SPM

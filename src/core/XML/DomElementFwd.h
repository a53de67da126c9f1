#pragma once

// The DOM element type, for value-type headers whose readers take one without
// pulling Xerces' headers into every file that includes them. Xerces' own alias
// names the same namespace, so including both is fine.
namespace xercesc_3_2
{
class DOMElement;
} // namespace xercesc_3_2
namespace xercesc = xercesc_3_2;

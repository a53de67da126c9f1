#pragma once

#include "core/XML/DomElementFwd.h"

#include <cstdint>

namespace GUI
{
// The stretch of one direction of a "sizepolicy" value: its stretch child, or 1
// for an expanding or ignored size type (Qt's flags 2 and 8) without one; -1 when
// neither child gives a number, which leaves the stretch as it is.
int32_t ReadStretch(const xercesc::DOMElement* element, int sizeTypeTag, int stretchTag);
// Both directions of a "sizepolicy" element; -1 for both from any other element.
void ReadSizePolicy(const xercesc::DOMElement* element, int32_t& horizontal, int32_t& vertical);
// Appends "horstretch" and "verstretch" to a "sizepolicy" element; the size types are not written.
void WriteSizePolicy(uint32_t horizontal, uint32_t vertical, xercesc::DOMElement* element);
} // namespace GUI

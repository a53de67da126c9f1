/*
 * Converts between a "sizepolicy" element and one stretch value per direction. Reading derives
 * each stretch from the size type and stretch children; writing emits only stretch children.
 */
#include "gui/GUI/SizePolicy.h"

#include "core/XML/Dom.h"
#include "gui/GUI/Vocabulary.h"

#include <string>
#include <xercesc/dom/DOMElement.hpp>

namespace GUI
{
int32_t ReadStretch(const xercesc::DOMElement* element, int sizeTypeTag, int stretchTag)
{
    unsigned type = 0, stretch = 0;
    const bool typeRead = XML::GetTextAsUnsigned(XML::FindChildElement(element, Vocabulary[sizeTypeTag]), type);
    const bool stretchRead = XML::GetTextAsUnsigned(XML::FindChildElement(element, Vocabulary[stretchTag]), stretch);
    // A direction with neither child gives -1; one with only a size type reads its stretch as 0.
    if (!typeRead && !stretchRead)
        return -1;
    // Type 2 with no stretch child: 2 & 0x0A is nonzero, so 1. Type 1 gives 0.
    if (stretch == 0 && (type & 0x0Au) != 0)
        return 1;
    return static_cast<int32_t>(stretch);
}

void ReadSizePolicy(const xercesc::DOMElement* element, int32_t& horizontal, int32_t& vertical)
{
    horizontal = -1;
    vertical = -1;
    // Both values stay -1 for any element that is not "sizepolicy".
    if (XML::GetTagName(element) != Vocabulary[kSizepolicyTag])
        return;
    horizontal = ReadStretch(element, kHsizetypeChild, kHorstretchChild);
    vertical = ReadStretch(element, kVsizetypeChild, kVerstretchChild);
}

void WriteSizePolicy(uint32_t horizontal, uint32_t vertical, xercesc::DOMElement* element)
{
    // Non-"sizepolicy" elements are left untouched; otherwise new children are added on each call,
    // with no check for existing ones.
    if (XML::GetTagName(element) != Vocabulary[kSizepolicyTag])
        return;
    XML::SetText(std::to_string(horizontal), XML::AddChildElement(element, Vocabulary[kHorstretchChild]));
    XML::SetText(std::to_string(vertical), XML::AddChildElement(element, Vocabulary[kVerstretchChild]));
}
} // namespace GUI

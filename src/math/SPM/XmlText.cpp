/*
 * Reads simple values from Xerces DOM elements. The child lookup compares each child's tag name
 * after transcoding it to a narrow string. The float reader finds the child, transcodes its text
 * content, trims the whitespace and parses everything that remains with from_chars.
 */
#include "math/SPM/XmlText.h"

#include <cctype>
#include <charconv>
#include <string>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/util/XMLString.hpp>

namespace SPM
{

namespace
{
std::string ToNarrow(const XMLCh* text)
{
    // A null Xerces string gives an empty result without calling transcode.
    if (!text)
        return {};
    char* narrow = XERCES_CPP_NAMESPACE::XMLString::transcode(text);
    std::string result = narrow ? narrow : "";
    // The caller owns the transcoded buffer and must release it through Xerces, after it has been
    // copied into result.
    XERCES_CPP_NAMESPACE::XMLString::release(&narrow);
    return result;
}
} // namespace

const XmlElement* FindChildXmlElement(const XmlElement* element, const char* tag)
{
    if (!element)
        return nullptr;
    for (const XmlElement* child = element->getFirstElementChild(); child; child = child->getNextElementSibling())
        if (ToNarrow(child->getTagName()) == tag)
            return child;
    return nullptr;
}

bool ReadChildXmlFloat(const XmlElement* element, const char* tag, float& out)
{
    const XmlElement* child = FindChildXmlElement(element, tag);
    if (!child)
        return false;
    const std::string text = ToNarrow(child->getTextContent());
    const char* first = text.data();
    const char* last = first + text.size();
    // Leading and trailing whitespace is trimmed so that text such as " 1.5 " still converts;
    // isspace gets an unsigned char so that bytes above 127 stay defined.
    while (first < last && std::isspace(static_cast<unsigned char>(*first)))
        ++first;
    while (last > first && std::isspace(static_cast<unsigned char>(last[-1])))
        --last;
    // from_chars ignores the locale, as data files need.
    float value;
    const auto [end, error] = std::from_chars(first, last, value);
    // Rejects a parse error, trailing characters ("1.5x" stops at x) and text that was empty or
    // held only whitespace.
    if (error != std::errc() || end != last || first == last)
        return false;
    out = value;
    return true;
}

} // namespace SPM

#pragma once

#include "core/SYS/Symbol.h"

#include <cstddef>
#include <functional>
#include <string>
#include <xercesc/util/XercesDefs.hpp>

XERCES_CPP_NAMESPACE_BEGIN
class DOMNode;
class DOMElement;
XERCES_CPP_NAMESPACE_END

// Navigation, typed readers and writers over a DOM tree. Every function takes a
// null node and then finds nothing. Readers answer true and write their output
// only on success; they never report.
namespace XML
{
xercesc::DOMElement* FirstChildElement(const xercesc::DOMNode* node);
xercesc::DOMElement* NextSiblingElement(const xercesc::DOMNode* node);
// Tags compare exactly, case-sensitively; comments and text are skipped.
xercesc::DOMElement* FindNextSiblingElement(const xercesc::DOMNode* node, const std::string& tag);
xercesc::DOMElement* FindChildElement(const xercesc::DOMNode* node, const std::string& tag);
std::string GetTagName(const xercesc::DOMElement* element);

// Visits the descendants of node in document order, each with its depth below
// node (children at 1). Iterative: any depth walks in constant stack.
void ForEachDescendant(const xercesc::DOMNode* node,
                       const std::function<void(const xercesc::DOMNode*, size_t depth)>& visit);

// The text content (all descendant text); fails when empty.
bool GetText(const xercesc::DOMNode* node, std::string& text);
// The text only when the element's tag is tag.
bool GetTextOfTag(const xercesc::DOMElement* element, const std::string& tag, std::string& text);
// Exactly "true" or "false".
bool GetTextAsBool(const xercesc::DOMNode* node, bool& value);
// The text without surrounding white space, converted whole in the C locale.
bool GetTextAsInt(const xercesc::DOMNode* node, int& value);
bool GetTextAsUnsigned(const xercesc::DOMNode* node, unsigned int& value);
bool GetTextAsFloat(const xercesc::DOMNode* node, float& value);
// The text of the first child element with that tag; the default when there is
// none or its text is empty.
std::string GetChildText(const xercesc::DOMNode* node, const std::string& tag, const std::string& defaultText);

// A present, empty attribute succeeds with an empty string.
bool GetAttribute(const xercesc::DOMElement* element, const std::string& name, std::string& value);
bool GetAttributeAsBool(const xercesc::DOMElement* element, const std::string& name, bool& value);
// The whole value converted in the C locale, white space not removed.
bool GetAttributeAsInt(const xercesc::DOMElement* element, const std::string& name, int& value);
bool GetAttributeAsUnsigned(const xercesc::DOMElement* element, const std::string& name, unsigned int& value);
bool GetAttributeAsFloat(const xercesc::DOMElement* element, const std::string& name, float& value);
bool GetAttributeAsSymbol(const xercesc::DOMElement* element, const std::string& name, SYS::Symbol& value);

void SetText(const std::string& text, xercesc::DOMNode* node);
// A new element of that tag appended to node; null for a node without document.
xercesc::DOMElement* AddChildElement(xercesc::DOMNode* node, const std::string& tag);
} // namespace XML
